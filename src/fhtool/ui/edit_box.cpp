#include "fhtool/ui/edit_box.h"

#include "platform/qt_text.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <QKeyEvent>

namespace quillet {
namespace {

/// The leading characters in which the number is looked for.
constexpr size_t kNumberCharacters = 31;

int NumberAtStart(std::string_view text)
{
    return ParseInt(CutToCharacters(text, kNumberCharacters));
}

} // namespace

TEditBox::TEditBox(QWidget* parent, int textLimit) : QLineEdit(parent)
{
    if (textLimit > 0)
        setMaxLength(textLimit);
}

void TEditBox::SetText(std::string_view text)
{
    setText(ToQ(TrimRight(text)));
}

void TEditBox::SetText(int number)
{
    setText(QString::number(number));
}

std::string TEditBox::GetText() const
{
    return std::string(TrimRight(FromQ(text())));
}

int TEditBox::GetInt() const
{
    return NumberAtStart(FromQ(text()));
}

bool TEditBox::event(QEvent* event)
{
    if (wantTab_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            insert(QStringLiteral("\t"));
            return true;
        }
    }
    return QLineEdit::event(event);
}

TStaticBox::TStaticBox(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void TStaticBox::SetText(std::string_view text)
{
    setText(ToQ(TrimRight(text)));
}

void TStaticBox::SetText(int number)
{
    setText(QString::number(number));
}

std::string TStaticBox::GetText() const
{
    return std::string(TrimRight(FromQ(text())));
}

int TStaticBox::GetInt() const
{
    return NumberAtStart(FromQ(text()));
}

} // namespace quillet
