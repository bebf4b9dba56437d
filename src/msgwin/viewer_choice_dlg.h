#pragma once

#include "platform/file.h"
#include "services/ui/dialog.h"

#include <string>

class QComboBox;
class QRadioButton;

namespace quillet {

/// Opens an attachment in a program that the user picks: the desktop's program for its type, the text viewer, or a
/// viewer of the user's own. The choice, the viewers and the last one used are kept in the settings.
class TViewFileDlg : public TDialog {
    Q_OBJECT

public:
    static constexpr int kAssociatedId = 101;
    static constexpr int kNotepadId = 102;
    static constexpr int kViewerId = 103;
    static constexpr int kViewerComboId = 104;
    static constexpr int kBrowseId = 105;
    /// The viewer that stands for Notepad: the program's own text viewer.
    static constexpr char kTextViewer[] = "notepad.exe";

    TViewFileDlg(QWidget* parent, Path file);

    QRadioButton& GetAssociatedButton() const { return *associated_; }
    QRadioButton& GetNotepadButton() const { return *notepad_; }
    QRadioButton& GetViewerButton() const { return *viewer_; }
    QComboBox& GetViewerCombo() const { return *viewers_; }

    /// Opens the file with the chosen program, remembers the choice and closes.
    void CmOk();
    void CmBrowse();
    /// Opens the file, with the program when one is given; true when no error was reported.
    bool Launch(const std::string& program, const Path& file);
    /// OK is the View button.
    void accept() override;

protected:
    void SetupWindow() override;

private:
    void SaveSettings();

    Path file_;
    QRadioButton* associated_;
    QRadioButton* notepad_;
    QRadioButton* viewer_;
    QComboBox* viewers_;
};

} // namespace quillet
