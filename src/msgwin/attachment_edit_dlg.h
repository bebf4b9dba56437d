#pragma once

#include "services/ui/dialog.h"

#include <string>

class QComboBox;
class QListWidget;

namespace quillet {

class TEditBox;
class TMimeEncodingCombo;
struct TQuilAttachment;
class TQuilAttachments;

/// The attachments of a message being written: the user adds, changes and removes them. Every change is made to the
/// caller's list at once, so the dialog has no Cancel.
class TAttachEditDlg : public TDialog {
    Q_OBJECT

public:
    static constexpr int kAddId = 101;
    static constexpr int kEditId = 102;
    static constexpr int kRemoveId = 103;
    static constexpr int kListId = 104;

    TAttachEditDlg(QWidget* parent, TQuilAttachments& attachments);

    QListWidget& GetList() const { return *list_; }
    /// Refills the list box from the attachments.
    void FillList();

    void CmAdd();
    void CmEdit();
    void CmRemove();

protected:
    void SetupWindow() override;

private:
    /// The index of the selected line when it names an attachment, else -1.
    int SelectedIndex() const;

    TQuilAttachments& attachments_;
    QListWidget* list_;
};

/// One attachment: its file, a comment, its media type and subtype, and its transfer encoding. The attachment is
/// written only at OK.
class TAttachAddDlg : public TDialog {
    Q_OBJECT

public:
    static constexpr int kFileId = 101;
    static constexpr int kBrowseId = 102;
    static constexpr int kCommentId = 103;
    static constexpr int kTypeId = 104;
    static constexpr int kSubtypeId = 105;
    static constexpr int kEncodingId = 106;
    static constexpr int kMaxTextLength = 255;

    // The media types, in the order of their entries.
    enum MediaType { kApplication = 0, kImage = 1, kAudio = 2, kVideo = 3 };

    TAttachAddDlg(QWidget* parent, TQuilAttachment& attachment);

    TEditBox& GetFileEdit() const { return *file_; }
    TEditBox& GetCommentEdit() const { return *comment_; }
    QComboBox& GetTypeCombo() const { return *type_; }
    QComboBox& GetSubtypeCombo() const { return *subtype_; }
    TMimeEncodingCombo& GetEncodingCombo() const { return *encoding_; }

    /// Chooses the media type by the file's extension and fills its subtypes.
    void GuessType();
    /// Fills the subtypes of the chosen media type and chooses one by the file's extension.
    void FillSubtypes();
    void CmBrowse();
    /// Whether the file edit names a file that exists.
    bool CeOk() const;
    /// Writes the attachment and closes.
    void accept() override;

protected:
    void SetupWindow() override;

private:
    /// The extension of the file edit's text, upper case and without its dot; empty when it has none.
    std::string FileExtension() const;
    /// Selects the first entry that begins with the text, case ignored; false when none does.
    static bool SelectByPrefix(QComboBox& combo, const std::string& text);

    TQuilAttachment& attachment_;
    TEditBox* file_;
    TEditBox* comment_;
    QComboBox* type_;
    QComboBox* subtype_;
    TMimeEncodingCombo* encoding_;
};

/// Runs the attachment list dialog over a message's attachments.
void EditAttachments(QWidget* parent, TQuilAttachments& attachments);

} // namespace quillet
