/*
 * Puts pages on tabs and runs OK across them: accept asks the pages to apply in tab order and
 * closes only if none refuses. Tab changes reach PageShown through the tab widget's signal, and
 * command lookup tries the front page before the dialog.
 */
#include "services/ui/property_dialog.h"

#include "platform/qt_text.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace quillet {

TPropertyDialog::TPropertyDialog(QWidget* parent, std::string_view caption)
    : TDialog(parent, caption), tabs_(new QTabWidget(this)), body_(new QVBoxLayout)
{
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body_);
    layout->addWidget(tabs_, 1);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
    // Connected before any page exists, so adding the first page already calls its PageShown. With
    // no tab left the index is -1, for which GetPage gives null.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (TPropertyPageImp* page = GetPage(index))
            page->PageShown();
    });
}

void TPropertyDialog::AddPage(TPropertyPageImp* page, std::string_view title)
{
    tabs_->addTab(page, ToQ(title));
}

int TPropertyDialog::GetPageCount() const
{
    return tabs_->count();
}

TPropertyPageImp* TPropertyDialog::GetPage(int index) const
{
    return qobject_cast<TPropertyPageImp*>(tabs_->widget(index));
}

TPropertyPageImp* TPropertyDialog::GetCurrentPage() const
{
    return GetPage(tabs_->currentIndex());
}

void TPropertyDialog::SelectPage(int index)
{
    tabs_->setCurrentIndex(index);
}

void TPropertyDialog::accept()
{
    if (!IsOkAvailable())
        return;
    // Pages before the refusing one have already applied: if page 1 of three refuses, page 0 has
    // applied and page 2 is not asked.
    for (int index = 0; index < GetPageCount(); ++index) {
        if (!GetPage(index)->Apply()) {
            SelectPage(index);
            return;
        }
    }
    TDialog::accept();
}

const TCommandEntry* TPropertyDialog::FindCommand(Command id) const
{
    if (const TPropertyPageImp* page = GetCurrentPage()) {
        if (const TCommandEntry* entry = page->FindCommand(id))
            return entry;
    }
    return TDialog::FindCommand(id);
}

} // namespace quillet
