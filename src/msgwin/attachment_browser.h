#pragma once

#include "services/ui/dialog.h"
#include "services/ui/speed_menu.h"
#include "services/ui/window_placement.h"
#include "store/quil_message.h"

#include <QPoint>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QLabel;
class QListWidget;
class QPushButton;

namespace quillet {

class TMMPlayer;

/// The attachments of a received message, and what can be done with their files: launch one in the desktop's
/// program for it, play a sound or a video, view it in a program of the user's choice, and rename, copy, move or
/// delete it. A rename, move or delete is written back into the stored message. One browser exists at a time.
class TAttachBrowseDlg : public TDialog {
    Q_OBJECT

public:
    static constexpr int kLaunchId = 101;
    static constexpr int kViewId = 102;
    static constexpr int kListId = 104;
    static constexpr int kBaseObjectId = 105;
    static constexpr int kRenameId = 110;
    static constexpr int kCopyId = 111;
    static constexpr int kMoveId = 112;
    static constexpr int kDeleteId = 113;
    /// The longest new name that Rename takes: the longest that a file system gives a file.
    static constexpr int kMaxNameLength = 255;

    explicit TAttachBrowseDlg(QWidget* parent);
    ~TAttachBrowseDlg() override;

    /// Shows a copy of the attachments of a record; a record of 0 or less ties them to no stored message.
    void SetAttachments(const TQuilAttachments& attachments, int32_t record);
    const TQuilAttachments& GetAttachments() const { return attachments_; }
    int32_t GetRecord() const { return record_; }
    /// Replaces the line at the index, or only deletes it when the path is empty.
    void UpdateListLine(int index, const std::string& file, const std::string& comment);
    void ShowFileError(std::string_view caption);

    QListWidget& GetList() const { return *list_; }
    /// Null before the window is set up and after it is cleaned up.
    TMMPlayer* GetPlayer() const { return player_.get(); }

    void CmLaunch();
    void CmView();
    void CmRename();
    void CmCopy();
    void CmMove();
    void CmDelete();

protected:
    void SetupWindow() override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    /// Without a caption bar the browser draws its own border.
    void paintEvent(QPaintEvent* event) override;

private:
    /// The index of the selected attachment, -1 when there is none.
    int SelectedIndex() const;
    const TQuilAttachment* Selected() const;
    bool IsMedia() const;
    void AddCommands();
    void UpdateLaunchText();
    /// Moves or copies the selected file to a path from the file dialog.
    void MoveOrCopy(bool copy);
    /// Asks before an existing file is replaced; true when the operation may go on.
    bool MayReplace(const Path& target, std::string_view caption);
    /// Writes the attachment list into the stored message, when it is still the one that was shown.
    void UpdateStoredMessage();
    void CleanupWindow();
    /// Plays a sound or a video with the player; errors show nothing.
    void Play(const Path& file, bool video);

    TWindowPlacement placement_{"Windows", "AttachBrowseDlg"};
    TMixInSpeedMenu speedMenu_;
    TQuilAttachments attachments_;
    int32_t record_ = -1;
    /// The message id of the record, so that a row that now holds another message is never written over.
    std::string messageId_;
    std::unique_ptr<TMMPlayer> player_;
    /// Where a video shows its picture while it plays.
    QPointer<QWidget> screen_;
    QLabel* baseObject_;
    QListWidget* list_;
    QPushButton* launch_;
    QPoint dragOrigin_;
    bool dragging_ = false;
};

/// The one browser, null while there is none.
TAttachBrowseDlg* GetAttachBrowser();
/// Makes the browser over the main window when there is none, gives it the attachments of the record and shows it.
TAttachBrowseDlg& ShowAttachBrowser(const TQuilAttachments& attachments, int32_t record);

} // namespace quillet
