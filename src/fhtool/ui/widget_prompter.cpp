/*
 * Puts the program's questions to the user in modal Qt dialogs and turns the outcome back into the
 * prompt interface's own types. Ask maps icon and buttons to Qt's values on the way in and the
 * pressed button to an Answer on the way out. AskText builds a small form around one line edit.
 * ShowActivity keeps busy_ between calls, so that the application's cursor is overridden at most
 * once by it.
 */
#include "fhtool/ui/widget_prompter.h"

#include "fhtool/ui/progress_dialog.h"
#include "fhtool/ui/status_panes.h"
#include "platform/qt_text.h"
#include "services/ui/dialog.h"
#include "services/ui/main_window.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace quillet {
namespace {

QMessageBox::Icon ToIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToButtons(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

// Cancel has no case of its own: for OkCancel and YesNoCancel it reaches the default and gives
// Answer::Cancel.
Answer ToAnswer(int button, PromptButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default:
        // Closing a box that has no Cancel is its negative answer.
        return buttons == PromptButtons::YesNo ? Answer::No
               : buttons == PromptButtons::Ok  ? Answer::Ok
                                               : Answer::Cancel;
    }
}

} // namespace

Answer TWidgetPrompter::Ask(const TPrompt& prompt)
{
    QMessageBox box(ToIcon(prompt.icon), ToQ(prompt.caption), ToQ(prompt.text), ToButtons(prompt.buttons),
                    GetDialogParent());
    // Without this Qt guesses the format, and a text containing tags could be rendered as markup
    // instead of being shown literally.
    box.setTextFormat(Qt::PlainText);
    return ToAnswer(box.exec(), prompt.buttons);
}

// No value means that the dialog was dismissed; an empty string means that the user accepted an
// empty field.
std::optional<std::string> TWidgetPrompter::AskText(const TTextPrompt& prompt)
{
    TDialog dialog(GetDialogParent(), prompt.caption);
    auto* edit = new QLineEdit(ToQ(prompt.initial), &dialog);
    edit->setObjectName(QStringLiteral("text"));
    // A limit of 0 or less keeps the line edit's own. A longer initial text is cut at once:
    // "abcdef" with a limit of 4 becomes "abcd".
    if (prompt.maxLength > 0)
        edit->setMaxLength(prompt.maxLength);
    if (prompt.secret)
        edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
    auto* form = new QFormLayout;
    auto* label = new QLabel(ToQ(prompt.label), &dialog);
    // A mnemonic in the label's text then moves the focus to the edit.
    label->setBuddy(edit);
    form->addRow(label, edit);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(dialog.MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    edit->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return FromQ(edit->text());
}

std::unique_ptr<TProgressDisplay> TWidgetPrompter::OpenProgress(std::string_view title, int64_t total)
{
    return std::make_unique<TProgressDlg>(title, total, GetMainWindow());
}

void TWidgetPrompter::ShowActivity(std::string_view text)
{
    SetStatusPane0Text(text);
    // Qt stacks override cursors, so each one set needs one restore. Texts "A", "B" and "" in turn
    // set the cursor at "A", leave it at "B" and restore it at the empty text.
    if (!text.empty() && !busy_)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else if (text.empty() && busy_)
        QApplication::restoreOverrideCursor();
    busy_ = !text.empty();
}

} // namespace quillet
