#pragma once

#include "services/ui/dialog.h"

#include <string>
#include <string_view>
#include <vector>

class QListWidget;

namespace quillet {

class TMessTemplate;
class TMessTemplateList;

/// One template's description, subject and body. The caller sets the caption and the texts, runs it, and reads the
/// texts back after OK.
class TTemplateDlg : public TDialog {
    Q_OBJECT

public:
    static constexpr int kDescriptionId = 101;
    static constexpr int kSubjectId = 102;
    static constexpr int kBodyId = 103;
    static constexpr int kMaxLineLength = 255;

    explicit TTemplateDlg(QWidget* parent);
    ~TTemplateDlg() override;

    void SetTexts(std::string_view description, std::string_view subject, std::string_view body);
    std::string GetDescription();
    std::string GetSubject();
    std::string GetBody();

protected:
    void SetupWindow() override;

private:
    std::string GetText(int controlId);
};

/// The templates in a list: the user adds, edits and deletes them, and in choose mode picks one. What the list
/// dialog changes becomes real only at OK; Cancel leaves every template file as it was.
class TTemplateListDlg : public TDialog {
    Q_OBJECT

public:
    static constexpr int kChooseMode = 0;
    static constexpr int kManageMode = 1;
    static constexpr int kAddId = 101;
    static constexpr int kEditId = 102;
    static constexpr int kDeleteId = 103;
    static constexpr int kListId = 104;

    /// The list stays the caller's.
    TTemplateListDlg(QWidget* parent, TMessTemplateList& templates, int mode);
    ~TTemplateListDlg() override;

    QListWidget& GetList() const { return *list_; }

    void CmAdd();
    void CmEdit();
    void CmDelete();
    /// Deletes the files of the deleted templates, writes all the others, takes the chosen name and closes.
    void accept() override;

protected:
    void SetupWindow() override;

private:
    bool HasSelection() const;
    void CmDoubleClick();
    void SelectRow(int row);

    TMessTemplateList& templates_;
    int mode_;
    std::vector<std::string> filesToDelete_;
    QListWidget* list_;
};

/// The file name of the template that the last list dialog ended with; empty when none was chosen.
const std::string& GetChosenTemplateName();

/// Lets the user choose a template, and manage them on the way: the file name of the chosen one, empty when the user
/// cancelled or chose none.
std::string ChooseMessageTemplate(QWidget* parent);
/// The templates of the data directory, to be added, changed and deleted.
void ManageMessageTemplates(QWidget* parent);

} // namespace quillet
