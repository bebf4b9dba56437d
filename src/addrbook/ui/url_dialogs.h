#pragma once

#include "addrbook/www_book.h"
#include "platform/file.h"
#include "services/ui/dialog.h"

#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;

namespace quillet {

/// The list of web addresses: add, edit and delete entries, and choose one.
class TURLListDlg : public TDialog {
    Q_OBJECT

public:
    enum : int { IdAdd = 101, IdDelete = 102, IdDescription = 103, IdAddress = 104, IdList = 105 };

    /// OK copies the chosen entry's description and address into `chosen`.
    TURLListDlg(QWidget* parent, TURLTable& table, TURLRecord& chosen);

    void AddEntry();
    void DeleteEntry();
    void accept() override;

protected:
    void SetupWindow() override;

private:
    TURLRecord* SelectedRecord() const;
    void FillEdits();
    void UpdateItemText();

    TURLTable& table_;
    TURLRecord& chosen_;
    QListWidget* list_;
    QLineEdit* description_;
    QLineEdit* address_;
    /// Off while the dialog itself fills the edits, so that their changes are not taken as the user's.
    bool takeEdits_ = true;
};

/// Asks for one web address and its text, offering the addresses typed before and the list to choose from.
class TEditURLDlg : public TDialog {
    Q_OBJECT

public:
    enum : int { IdAddress = 101, IdBrowse = 102, IdText = 103 };

    TEditURLDlg(QWidget* parent, Path bookPath, std::string& url, std::string& description);

    void Browse();
    void accept() override;

protected:
    void SetupWindow() override;

private:
    Path bookPath_;
    std::string& url_;
    std::string& description_;
    QComboBox* address_;
    QLineEdit* text_;
};

/// Runs the list over the file and saves it back after OK. 1 after OK.
int RunUrlListDialog(QWidget* parent, const Path& bookPath);
/// Asks for an address and its text; both are changed only after OK. 1 after OK.
int RunEditUrlDialog(const Path& bookPath, QWidget* parent, std::string& url, std::string& description);

} // namespace quillet
