/*
 * Builds a search dialog that works on the text control it belongs to. The buttons lead to
 * FindNext, Replace and ReplaceAll, which read the fields and check boxes anew, pass them to the
 * control and write the outcome to the status line. One dialog serves for both finding and
 * replacing: SetReplacing shows or hides the widgets for the second use.
 */
#include "richtext/ui/tx_find_dialog.h"

#include "richtext/ui/tx_control.h"
#include "services/ui/control_id.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {
namespace {

// The values run on from 101 to 108, so an id inserted in the middle would shift those after it.
enum : int {
    kFindId = 101,
    kReplaceId,
    kMatchCaseId,
    kWholeWordsId,
    kBackwardsId,
    kFindNextId,
    kReplaceOneId,
    kReplaceAllId
};

} // namespace

// The control is also the Qt parent, which deletes the dialog with itself, so the reference in
// control_ does not outlive it.
TTXFindDialog::TTXFindDialog(TTX& control) : QDialog(&control), control_(control)
{
    setWindowTitle("Find");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    find_ = new QLineEdit(this);
    replace_ = new QLineEdit(this);
    replaceLabel_ = new QLabel("Replace &with:", this);
    auto* findLabel = new QLabel("Fi&nd what:", this);
    findLabel->setBuddy(find_);
    replaceLabel_->setBuddy(replace_);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(find_, 0, 1);
    grid->addWidget(replaceLabel_, 1, 0);
    grid->addWidget(replace_, 1, 1);
    matchCase_ = new QCheckBox("Match &case", this);
    wholeWords_ = new QCheckBox("Whole w&ords", this);
    backwards_ = new QCheckBox("Search &backwards", this);
    status_ = new QLabel(this);
    auto* buttons = new QDialogButtonBox(this);
    // Buttons with the action role neither accept nor reject the dialog, so it stays open after a
    // search. Close has the reject role and arrives through the rejected signal below.
    auto* next = buttons->addButton("&Find Next", QDialogButtonBox::ActionRole);
    replaceButton_ = buttons->addButton("&Replace", QDialogButtonBox::ActionRole);
    replaceAllButton_ = buttons->addButton("Replace &All", QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    next->setDefault(true);
    SetControlId(*find_, kFindId);
    SetControlId(*replace_, kReplaceId);
    SetControlId(*matchCase_, kMatchCaseId);
    SetControlId(*wholeWords_, kWholeWordsId);
    SetControlId(*backwards_, kBackwardsId);
    SetControlId(*next, kFindNextId);
    SetControlId(*replaceButton_, kReplaceOneId);
    SetControlId(*replaceAllButton_, kReplaceAllId);
    layout->addLayout(grid);
    layout->addWidget(matchCase_);
    layout->addWidget(wholeWords_);
    layout->addWidget(backwards_);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    connect(next, &QPushButton::clicked, this, &TTXFindDialog::FindNext);
    connect(replaceButton_, &QPushButton::clicked, this, &TTXFindDialog::Replace);
    connect(replaceAllButton_, &QPushButton::clicked, this, &TTXFindDialog::ReplaceAll);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    // Comes last because it touches the replace widgets and fits the size to the finished layout.
    SetReplacing(false);
}

void TTXFindDialog::SetReplacing(bool replacing)
{
    setWindowTitle(replacing ? "Replace" : "Find");
    // The casts give the list one element type; it could not be deduced from four different
    // pointers.
    for (QWidget* widget : {static_cast<QWidget*>(replace_), static_cast<QWidget*>(replaceLabel_),
                            static_cast<QWidget*>(replaceButton_), static_cast<QWidget*>(replaceAllButton_)})
        widget->setVisible(replacing);
    adjustSize();
}

void TTXFindDialog::SetFindText(const QString& text)
{
    find_->setText(text);
    // With the text selected, the first key typed replaces it.
    find_->selectAll();
    find_->setFocus();
}

// Combines the check boxes into one int, which the callers turn back into FindFlags: match case
// (2) with whole words (4) gives 6.
int TTXFindDialog::Flags() const
{
    QTextDocument::FindFlags flags;
    if (matchCase_->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords_->isChecked())
        flags |= QTextDocument::FindWholeWords;
    if (backwards_->isChecked())
        flags |= QTextDocument::FindBackward;
    return flags.toInt();
}

bool TTXFindDialog::FindNext()
{
    const bool found = control_.FindText(find_->text(), QTextDocument::FindFlags(Flags()));
    status_->setText(found ? QString() : QString("\"%1\" was not found.").arg(find_->text()));
    return found;
}

// When the selection is not the searched text, this just finds the next match, so a first press
// may replace nothing. With "cat" searched and "Cat" selected, the word is replaced if case is
// ignored and passed over if it counts. The result tells whether another match was found, not
// whether something was replaced.
bool TTXFindDialog::Replace()
{
    const Qt::CaseSensitivity sensitivity = matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QTextCursor cursor = control_.textCursor();
    if (cursor.hasSelection() && cursor.selectedText().compare(find_->text(), sensitivity) == 0) {
        cursor.insertText(replace_->text());
        // textCursor() returned a copy, so the caret behind the new text is handed back before the
        // next search.
        control_.setTextCursor(cursor);
    }
    return FindNext();
}

int TTXFindDialog::ReplaceAll()
{
    // The direction has no bearing on replacing all matches, so the backwards flag is taken out;
    // case and whole words still apply.
    const int count = control_.ReplaceAllText(find_->text(), replace_->text(),
                                              QTextDocument::FindFlags(Flags()) & ~QTextDocument::FindBackward);
    status_->setText(QString("%1 replaced.").arg(count));
    return count;
}

} // namespace quillet
