/*
 * Edits a group by moving items between two lists, the members and the addresses still on offer,
 * and stores it on OK. The list widgets hold the working state: an item carries a text and a
 * record number, and `known_` leads from that number back to the full `TGroupMember`. `group_`
 * supplies the initial members and the candidates, and its own member vector is rebuilt from the
 * members list before it is asked for candidates and before it is saved. Moves touch the widgets
 * only, so between those points the vector may be out of date.
 */
#include "addrbook/ui/group_dialog.h"

#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog_controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {
namespace {

constexpr std::string_view kHistory = "History";
constexpr std::string_view kLastBook = "AddressGroupBook";
constexpr std::string_view kAllAddresses = "All Addresses";
constexpr int kNameLimit = 255;
constexpr int kBookTextLimit = 64;
constexpr int kGroupHelpTopic = 20;

QListWidget* MakeList(QWidget* parent, int id)
{
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetControlId(*list, id);
    return list;
}

} // namespace

TAddrGroupDlg::TAddrGroupDlg(QWidget* parent, const TAddressBookTable& books, TAddressTables tables,
                             int32_t recordNumber)
    : TDialog(parent, "Address Groups"),
      books_(books),
      group_(std::move(tables), recordNumber),
      name_(new QLineEdit(this)),
      comments_(new QPlainTextEdit(this)),
      members_(MakeList(this, IdMembers)),
      candidates_(MakeList(this, IdCandidates)),
      bookChoice_(new QComboBox(this))
{
    SetHelpTopic(kGroupHelpTopic);
    name_->setMaxLength(kNameLimit);
    SetControlId(*name_, IdName);
    SetControlId(*comments_, IdComments);
    comments_->setTabChangesFocus(true);
    // A few lines of comments; the member lists take the height the dialog gains.
    comments_->setFixedHeight(comments_->fontMetrics().lineSpacing() * 4 + 2 * comments_->frameWidth() + 8);
    SetControlId(*bookChoice_, IdBooks);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid, 1);
    auto label = [this](const char* text, QWidget* buddy) {
        auto* shown = new QLabel(text, this);
        shown->setBuddy(buddy);
        return shown;
    };
    grid->addWidget(label("Group &Name", name_), 0, 0);
    grid->addWidget(name_, 1, 0);
    grid->addWidget(label("C&omments", comments_), 2, 0);
    grid->addWidget(comments_, 3, 0);
    grid->addWidget(label("Address Boo&ks", bookChoice_), 0, 2);
    grid->addWidget(bookChoice_, 1, 2);
    grid->addWidget(label("Group &Members", members_), 4, 0);
    grid->addWidget(members_, 5, 0);
    // Spans rows 2 to 4 and sits at their bottom edge, directly above the candidates in row 5,
    // although the left column has other widgets there.
    grid->addWidget(label("Add&resses", candidates_), 2, 2, 3, 1, Qt::AlignBottom);
    grid->addWidget(candidates_, 5, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    QPushButton* add = MakeDialogButton(this, "<< &Add", IdAdd);
    QPushButton* remove = MakeDialogButton(this, "&Remove >>", IdRemove);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    grid->addLayout(buttons, 5, 1);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));

    connect(add, &QPushButton::clicked, this, [this] { MoveSelected(*candidates_, *members_); });
    connect(remove, &QPushButton::clicked, this, [this] { MoveSelected(*members_, *candidates_); });
    connect(candidates_, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(*candidates_, *members_); });
    connect(members_, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(*members_, *candidates_); });
    connect(candidates_, &QListWidget::itemSelectionChanged, this, &TAddrGroupDlg::UpdateControls);
    connect(members_, &QListWidget::itemSelectionChanged, this, &TAddrGroupDlg::UpdateControls);
    EnableIf(IdAdd, [this] { return !candidates_->selectedItems().isEmpty(); });
    EnableIf(IdRemove, [this] { return !members_->selectedItems().isEmpty(); });
    resize(560, 440);
}

void TAddrGroupDlg::SetupWindow()
{
    SetCaption(group_.IsNew() ? "Add Group" : "Edit Group");
    name_->setText(ToQ(TrimRight(group_.GetName())));
    comments_->setPlainText(ToQ(TrimRight(group_.GetNotes())));
    for (const TGroupMember& member : group_.Members())
        AddItem(*members_, member);
    bookChoice_->addItem(ToQ(kAllAddresses), 0);
    for (const TAddressBookRecord& book : books_)
        bookChoice_->addItem(ToQ(book.GetName()), book.GetID());
    // The book is remembered by its name. One that is gone gives -1, and the choice falls back to
    // row 0, all addresses.
    const int last = bookChoice_->findText(ToQ(TQuilletConfig::GetString(kHistory, kLastBook)), Qt::MatchExactly);
    bookChoice_->setCurrentIndex(std::max(last, 0));
    FillCandidates();
    // Must be connected last: adding the first item already changes the current index, and
    // `FillCandidates` would then store the name of row 0 over the remembered book before it is
    // read. The members must be in their list before the first fill too, or they would be offered
    // as candidates.
    connect(bookChoice_, &QComboBox::currentIndexChanged, this, &TAddrGroupDlg::FillCandidates);
}

void TAddrGroupDlg::AddItem(QListWidget& list, const TGroupMember& member)
{
    // Entries stay here when their item is moved or the candidates are cleared, so a record number
    // found in either list can be resolved.
    known_[member.recordNumber] = member;
    auto* item = new QListWidgetItem(ToQ(member.text), &list);
    item->setData(Qt::UserRole, member.recordNumber);
}

void TAddrGroupDlg::FillCandidates()
{
    candidates_->clear();
    const int32_t bookId = bookChoice_->currentIndex() < 0 ? 0 : bookChoice_->currentData().toInt();
    TQuilletConfig::WriteString(kHistory, kLastBook, FromQ(bookChoice_->currentText().left(kBookTextLimit)));
    // The members as the list shows them now, so that none is offered twice.
    std::vector<TGroupMember>& members = group_.Members();
    members.clear();
    for (int row = 0; row < members_->count(); ++row)
        members.push_back(known_[members_->item(row)->data(Qt::UserRole).toInt()]);
    for (const TGroupMember& candidate : group_.Candidates(bookId))
        AddItem(*candidates_, candidate);
}

void TAddrGroupDlg::MoveSelected(QListWidget& from, QListWidget& to)
{
    // `row` advances only past items that stay, since taking one moves the next into its place.
    // With A and B selected in A, B, C, row 0 is taken twice, then C is passed.
    for (int row = 0; row < from.count();) {
        if (!from.item(row)->isSelected()) {
            ++row;
            continue;
        }
        // `takeItem` hands the item to this function, and `addItem` gives it to the other list, so
        // it must not be deleted here.
        QListWidgetItem* item = from.takeItem(row);
        item->setSelected(false);
        to.addItem(item);
    }
}

void TAddrGroupDlg::accept()
{
    if (!IsOkAvailable())
        return;
    // Moves made since the last `FillCandidates` are only in the widget, so the vector is built
    // anew; its order is that of the list.
    std::vector<TGroupMember>& members = group_.Members();
    members.clear();
    for (int row = 0; row < members_->count(); ++row)
        members.push_back(known_[members_->item(row)->data(Qt::UserRole).toInt()]);
    // A result below 1 means failure. The dialog then stays open with the input intact, so the
    // user can try again or cancel.
    if (group_.Save(FromQ(name_->text()), FromQ(comments_->toPlainText())) < 1) {
        ShowError("The group could not be stored in the address table.", "Address Groups");
        return;
    }
    TDialog::accept();
}

} // namespace quillet
