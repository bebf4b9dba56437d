#include "modules/spell/spell_dialog.h"

#include "platform/qt_text.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace quillet {
namespace {

constexpr int kContextWidth = 360;

/// How much of the line the dialog shows on either side of the word, in characters.
constexpr qsizetype kContextCharacters = 80;
const QString kEllipsis = QStringLiteral("\u2026");

/// The word bold in the part of its line around it, as rich text; a long line is cut at blanks.
QString Highlighted(const TSpellContext& context, const std::string& word)
{
    const std::string_view line = context.line;
    QString before = ToQ(line.substr(0, std::min(context.at, line.size())));
    QString after = ToQ(line.substr(std::min(context.at + word.size(), line.size())));
    if (before.size() > kContextCharacters) {
        const qsizetype blank = before.indexOf(' ', before.size() - kContextCharacters);
        before = kEllipsis + before.mid(blank < 0 ? before.size() - kContextCharacters : blank);
    }
    if (after.size() > kContextCharacters) {
        const qsizetype blank = after.lastIndexOf(' ', kContextCharacters);
        after = after.left(blank < 1 ? kContextCharacters : blank) + kEllipsis;
    }
    return before.toHtmlEscaped() + "<b>" + ToQ(word).toHtmlEscaped() + "</b>" + after.toHtmlEscaped();
}

} // namespace

TSpellDialog::TSpellDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("spellDialog");
    setWindowTitle(ToQ(kSpellCaption));
    context_ = new QLabel;
    context_->setObjectName("context");
    context_->setTextFormat(Qt::RichText);
    context_->setWordWrap(true);
    context_->setMinimumWidth(kContextWidth);
    context_->setFrameShape(QFrame::StyledPanel);
    context_->setBackgroundRole(QPalette::Base);
    context_->setAutoFillBackground(true);
    context_->setMargin(6);
    changeTo_ = new QLineEdit;
    changeTo_->setObjectName("changeTo");
    suggestions_ = new QListWidget;
    suggestions_->setObjectName("suggestions");

    auto* fields = new QFormLayout;
    fields->addRow(tr("Not in dictionary:"), context_);
    fields->addRow(tr("C&hange to:"), changeTo_);
    fields->addRow(tr("&Suggestions:"), suggestions_);

    auto* buttons = new QVBoxLayout;
    AddButton(tr("&Ignore"), "ignore", TSpellChoice::Action::Ignore);
    AddButton(tr("I&gnore All"), "ignoreAll", TSpellChoice::Action::IgnoreAll);
    replace_ = AddButton(tr("&Replace"), "replace", TSpellChoice::Action::Replace);
    replaceAll_ = AddButton(tr("Replace A&ll"), "replaceAll", TSpellChoice::Action::ReplaceAll);
    AddButton(tr("&Add"), "add", TSpellChoice::Action::Add);
    for (QPushButton* button : findChildren<QPushButton*>())
        buttons->addWidget(button);
    buttons->addStretch();
    auto* close = new QPushButton(tr("Close"));
    close->setObjectName("close");
    connect(close, &QPushButton::clicked, this, [this] { Choose(TSpellChoice::Action::Stop); });
    buttons->addWidget(close);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    connect(suggestions_, &QListWidget::currentTextChanged, changeTo_, &QLineEdit::setText);
    connect(suggestions_, &QListWidget::itemDoubleClicked, this, [this] { Choose(TSpellChoice::Action::Replace); });
    connect(changeTo_, &QLineEdit::textChanged, this, &TSpellDialog::UpdateButtons);
}

QPushButton* TSpellDialog::AddButton(const QString& text, const char* name, TSpellChoice::Action action)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, action] { Choose(action); });
    return button;
}

void TSpellDialog::Choose(TSpellChoice::Action action)
{
    action_ = action;
    accept();
}

void TSpellDialog::UpdateButtons()
{
    const QString text = changeTo_->text();
    const bool usable = !text.trimmed().isEmpty() && text != word_;
    replace_->setEnabled(usable);
    replaceAll_->setEnabled(usable);
    replace_->setDefault(usable);
}

TSpellChoice TSpellDialog::Ask(const std::string& word, const std::vector<std::string>& suggestions,
                               const TSpellContext& context)
{
    word_ = ToQ(word);
    context_->setText(Highlighted(context, word));
    suggestions_->clear();
    for (const std::string& suggestion : suggestions)
        suggestions_->addItem(ToQ(suggestion));
    if (suggestions_->count() > 0)
        suggestions_->setCurrentRow(0);
    else
        changeTo_->setText(word_);
    UpdateButtons();
    changeTo_->setFocus();
    changeTo_->selectAll();
    action_ = TSpellChoice::Action::Stop;
    exec();
    return TSpellChoice{action_, FromQ(changeTo_->text().trimmed())};
}

} // namespace quillet
