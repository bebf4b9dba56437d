#pragma once

#include "services/ui/command_table.h"
#include "services/ui/dialog.h"

#include <QWidget>

#include <string_view>
#include <vector>

class QTabWidget;
class QVBoxLayout;

namespace quillet {

/// One page of a property dialog.
class TPropertyPageImp : public QWidget, public TCommandTarget {
    Q_OBJECT

public:
    explicit TPropertyPageImp(QWidget* parent = nullptr) : QWidget(parent) {}

    /// Takes the values of the controls at OK; false keeps the dialog open on this page.
    virtual bool Apply() { return true; }
    /// Whether the page's state lets the dialog go on; `question` is the caller's, -1 for the general one.
    virtual bool PageStateQuery(int /*question*/) const { return true; }
    /// Called when the page comes to the front.
    virtual void PageShown() {}
};

/// A dialog of pages on tabs, above its own controls and its buttons.
class TPropertyDialog : public TDialog {
    Q_OBJECT

public:
    explicit TPropertyDialog(QWidget* parent = nullptr, std::string_view caption = {});

    /// The dialog takes the page.
    void AddPage(TPropertyPageImp* page, std::string_view title);
    int GetPageCount() const;
    TPropertyPageImp* GetPage(int index) const;
    TPropertyPageImp* GetCurrentPage() const;
    void SelectPage(int index);
    QTabWidget& GetTabs() { return *tabs_; }
    /// The box beside the pages where a dialog puts controls of its own.
    QVBoxLayout& GetBody() { return *body_; }

    /// Every page applies its values, in order; one that refuses comes to the front and OK is not taken.
    void accept() override;
    /// Commands go to the page in front before the dialog's own table.
    const TCommandEntry* FindCommand(Command id) const override;

private:
    QTabWidget* tabs_;
    QVBoxLayout* body_;
};

} // namespace quillet
