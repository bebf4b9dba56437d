#include "richtext/ui/tx_button_bar.h"

#include "richtext/ui/tx_control.h"
#include "services/ui/command_table.h"
#include "services/ui/icons.h"

#include <QActionGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QIntValidator>
#include <QLineEdit>
#include <QTextBlock>

#include <cmath>

namespace quillet {
namespace {

constexpr int kMinPointSize = 1;
constexpr int kMaxPointSize = 1638;

QIcon IconOr(const char* name, QStyle::StandardPixmap fallback, const QWidget& widget)
{
    const QIcon icon = GetIcon(name);
    return icon.isNull() ? widget.style()->standardIcon(fallback) : icon;
}

} // namespace

TTXButtonBar::TTXButtonBar(TTX& control, QWidget* parent) : QToolBar("Format", parent), control_(&control)
{
    setObjectName("TXButtonBar");
    setIconSize(QSize(16, 16) * 1);
    face_ = new QFontComboBox(this);
    face_->setObjectName("face");
    face_->setToolTip("Font");
    face_->setFocusPolicy(Qt::ClickFocus);
    addWidget(face_);
    size_ = new QComboBox(this);
    size_->setObjectName("size");
    size_->setToolTip("Size");
    size_->setEditable(true);
    size_->lineEdit()->setValidator(new QIntValidator(kMinPointSize, kMaxPointSize, size_));
    for (const int points : QFontDatabase::standardSizes())
        size_->addItem(QString::number(points));
    size_->setFocusPolicy(Qt::ClickFocus);
    addWidget(size_);
    addSeparator();
    bold_ = AddToggle("format-text-bold", "Bold", QKeySequence("Ctrl+B"));
    italic_ = AddToggle("format-text-italic", "Italic", QKeySequence("Ctrl+I"));
    underline_ = AddToggle("format-text-underline", "Underline", QKeySequence("Ctrl+U"));
    addSeparator();
    auto* alignments = new QActionGroup(this);
    left_ = AddToggle("format-justify-left", "Align Left", {});
    centre_ = AddToggle("format-justify-center", "Centre", {});
    right_ = AddToggle("format-justify-right", "Align Right", {});
    justify_ = AddToggle("format-justify-fill", "Justify", {});
    for (QAction* action : {left_, centre_, right_, justify_})
        alignments->addAction(action);
    addSeparator();
    colour_ = addAction(IconOr("format-text-color", QStyle::SP_DialogResetButton, *this), "Text Colour");
    bullet_ = addAction(IconOr("format-list-unordered", QStyle::SP_ArrowRight, *this), "Bullet");
    link_ = addAction(IconOr("insert-link", QStyle::SP_FileLinkIcon, *this), "Web Link");

    connect(face_, &QFontComboBox::textActivated, this, [this](const QString& face) {
        if (control_) {
            control_->SetSelFaceName(face);
            control_->setFocus();
        }
    });
    connect(size_, &QComboBox::textActivated, this, &TTXButtonBar::ApplySize);
    connect(bold_, &QAction::triggered, this, [this](bool on) { control_->SetSelStyle(kStyleBold, on); });
    connect(italic_, &QAction::triggered, this, [this](bool on) { control_->SetSelStyle(kStyleItalic, on); });
    connect(underline_, &QAction::triggered, this, [this](bool on) { control_->SetSelStyle(kStyleUnderline, on); });
    const std::pair<QAction*, Qt::Alignment> aligns[] = {
        {left_, Qt::AlignLeft}, {centre_, Qt::AlignHCenter}, {right_, Qt::AlignRight}, {justify_, Qt::AlignJustify}};
    for (const auto& [action, align] : aligns)
        connect(action, &QAction::triggered, this,
                [this, alignment = align] { control_->SetParagraphAlignment(alignment); });
    connect(colour_, &QAction::triggered, this, [this] { control_->ChooseTextColor(); });
    connect(bullet_, &QAction::triggered, this, [this] { control_->InsertBullet(); });
    connect(link_, &QAction::triggered, this, [this] { DispatchCommand(Command::WebLink, control_); });
    connect(&control, &QTextEdit::currentCharFormatChanged, this, &TTXButtonBar::UpdateFromControl);
    connect(&control, &QTextEdit::cursorPositionChanged, this, &TTXButtonBar::UpdateFromControl);
    UpdateFromControl();
}

QAction* TTXButtonBar::AddToggle(const char* icon, const QString& text, const QKeySequence& keys)
{
    QAction* action = addAction(GetIcon(icon), text);
    action->setCheckable(true);
    if (!keys.isEmpty())
        action->setToolTip(QString("%1 (%2)").arg(text, keys.toString(QKeySequence::NativeText)));
    return action;
}

QAction* TTXButtonBar::AlignAction(Qt::Alignment alignment) const
{
    if (alignment & Qt::AlignHCenter)
        return centre_;
    if (alignment & Qt::AlignRight)
        return right_;
    if (alignment & Qt::AlignJustify)
        return justify_;
    return left_;
}

void TTXButtonBar::ApplySize()
{
    const int points = size_->currentText().toInt();
    if (control_ && points >= kMinPointSize) {
        control_->SetSelPointSize(points);
        control_->setFocus();
    }
}

void TTXButtonBar::UpdateFromControl()
{
    if (!control_)
        return;
    const QTextCharFormat format = control_->currentCharFormat();
    const QFont font = format.font().resolve(control_->document()->defaultFont());
    const QSignalBlocker blockFace(face_);
    const QSignalBlocker blockSize(size_);
    face_->setCurrentFont(font);
    size_->setEditText(QString::number(static_cast<int>(std::lround(font.pointSizeF()))));
    bold_->setChecked(font.weight() >= QFont::DemiBold);
    italic_->setChecked(font.italic());
    underline_->setChecked(font.underline());
    AlignAction(control_->textCursor().blockFormat().alignment())->setChecked(true);
    const bool editable = !control_->isReadOnly();
    for (QAction* action : actions())
        action->setEnabled(editable);
    face_->setEnabled(editable);
    size_->setEnabled(editable);
}

} // namespace quillet
