/*
 * Lets the user edit a character or a paragraph format in two dialogs of the same pattern. The
 * constructor fills the fields from the current format, and Format() builds a new one from the
 * fields, leaving the one passed in unchanged. The character dialog also refreshes a sample at
 * each change of font, size, style or colour. The choices in the combo boxes are linked to format
 * values by index alone, so their items and the arrays in Format() must keep the same order.
 */
#include "richtext/ui/tx_format_dialogs.h"

#include "services/ui/control_id.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quillet {
namespace {

constexpr double kPixelsPerCentimetre = 96.0 / 2.54;
constexpr int kSampleHeight = 56;

enum : int {
    kFaceId = 101,
    kSizeId,
    kBoldId,
    kItalicId,
    kUnderlineId,
    kStrikeOutId,
    kPositionId,
    kColourId,
    kAlignmentId = 201,
    kLeftId,
    kRightId,
    kFirstId,
    kSpacingId,
};

// Returns the pointer with its own type, so that a control can be made, numbered and stored in one
// expression.
template <class Control>
Control* Named(Control* control, int id)
{
    SetControlId(*control, id);
    return control;
}

QPixmap Swatch(const QColor& colour, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(colour);
    return pixmap;
}

QDoubleSpinBox* IndentBox(QWidget* parent, int id, double pixels)
{
    auto* box = Named(new QDoubleSpinBox(parent), id);
    // The range and decimals must be set before the value, which is clamped and rounded to them.
    // Negative values allow a first line that hangs out to the left. Rounding shows on the way
    // back: 100 pixels become 2.65 cm, and Format() makes about 100.16 pixels of that.
    box->setRange(-20, 40);
    box->setDecimals(2);
    box->setSingleStep(0.25);
    box->setSuffix(" cm");
    box->setValue(pixels / kPixelsPerCentimetre);
    return box;
}

} // namespace

TTXCharFormatDialog::TTXCharFormatDialog(QWidget* parent, const QTextCharFormat& current, const QFont& base)
    : TDialog(parent, "Character")
{
    // Whatever the current format leaves unset is taken from the base font, so the fields show
    // what the text looks like.
    const QFont font = current.font().resolve(base);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    face_ = Named(new QFontComboBox(this), kFaceId);
    face_->setCurrentFont(font);
    size_ = Named(new QDoubleSpinBox(this), kSizeId);
    size_->setRange(1, 1638);
    size_->setDecimals(1);
    size_->setSuffix(" pt");
    // pointSizeF() is -1 for a font whose size is given in pixels; the base font's size then
    // stands in.
    size_->setValue(font.pointSizeF() > 0 ? font.pointSizeF() : base.pointSizeF());
    form->addRow("&Font:", face_);
    form->addRow("&Size:", size_);

    auto* styles = new QGroupBox("Style", this);
    auto* grid = new QGridLayout(styles);
    bold_ = Named(new QCheckBox("&Bold", styles), kBoldId);
    italic_ = Named(new QCheckBox("&Italic", styles), kItalicId);
    underline_ = Named(new QCheckBox("&Underline", styles), kUnderlineId);
    strikeOut_ = Named(new QCheckBox("S&trikeout", styles), kStrikeOutId);
    // The box knows two states: a weight of 500 leaves it clear, while 600 ticks it, and Format()
    // returns 700 for a ticked box.
    bold_->setChecked(font.weight() >= QFont::DemiBold);
    italic_->setChecked(font.italic());
    underline_->setChecked(font.underline());
    strikeOut_->setChecked(font.strikeOut());
    grid->addWidget(bold_, 0, 0);
    grid->addWidget(italic_, 0, 1);
    grid->addWidget(underline_, 1, 0);
    grid->addWidget(strikeOut_, 1, 1);

    position_ = Named(new QComboBox(this), kPositionId);
    position_->addItems({"Normal", "Superscript", "Subscript"});
    // The indexes match positions[] in Format(); any other vertical alignment shows as Normal.
    position_->setCurrentIndex(current.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                               : current.verticalAlignment() == QTextCharFormat::AlignSubScript ? 2
                                                                                                : 0);
    colourButton_ = Named(new QPushButton("&Colour...", this), kColourId);
    // Remembers whether the text has a colour of its own. If not, colour_ merely holds the
    // palette's for the sample, and Format() leaves the colour out so that the text goes on
    // following the palette.
    colourSet_ = current.foreground().style() != Qt::NoBrush;
    colour_ = colourSet_ ? current.foreground().color() : palette().color(QPalette::Text);
    auto* more = new QFormLayout;
    more->addRow("&Position:", position_);
    more->addRow("Text colour:", colourButton_);

    sample_ = new QLabel("AaBbYyZz 123", this);
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setFrameShape(QFrame::StyledPanel);
    sample_->setMinimumHeight(kSampleHeight);
    sample_->setAutoFillBackground(true);
    sample_->setBackgroundRole(QPalette::Base);

    layout->addLayout(form);
    layout->addWidget(styles);
    layout->addLayout(more);
    layout->addWidget(sample_);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));

    // Connected after the fields are filled, so that no signal reaches UpdateSample while widgets
    // are still missing; one call at the end draws the first sample. The position has no
    // connection because the sample does not show it.
    connect(face_, &QFontComboBox::currentFontChanged, this, &TTXCharFormatDialog::UpdateSample);
    connect(size_, &QDoubleSpinBox::valueChanged, this, &TTXCharFormatDialog::UpdateSample);
    for (QCheckBox* box : {bold_, italic_, underline_, strikeOut_})
        connect(box, &QCheckBox::toggled, this, &TTXCharFormatDialog::UpdateSample);
    connect(colourButton_, &QPushButton::clicked, this, &TTXCharFormatDialog::ChooseColour);
    UpdateSample();
}

// Sets each property but the colour whether or not the user touched it, so merging the result
// gives a mixed selection one font, size, style and position.
QTextCharFormat TTXCharFormatDialog::Format() const
{
    QTextCharFormat format;
    format.setFontFamilies({face_->currentFont().family()});
    format.setFontPointSize(size_->value());
    format.setFontWeight(bold_->isChecked() ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic_->isChecked());
    format.setFontUnderline(underline_->isChecked());
    format.setFontStrikeOut(strikeOut_->isChecked());
    const QTextCharFormat::VerticalAlignment positions[] = {
        QTextCharFormat::AlignNormal, QTextCharFormat::AlignSuperScript, QTextCharFormat::AlignSubScript};
    // A combo box without a current item has index -1, which max() turns into Normal.
    format.setVerticalAlignment(positions[std::max(0, position_->currentIndex())]);
    if (colourSet_)
        format.setForeground(colour_);
    return format;
}

void TTXCharFormatDialog::UpdateSample()
{
    QFont font = face_->currentFont();
    font.setPointSizeF(size_->value());
    font.setBold(bold_->isChecked());
    font.setItalic(italic_->isChecked());
    font.setUnderline(underline_->isChecked());
    font.setStrikeOut(strikeOut_->isChecked());
    sample_->setFont(font);
    QPalette palette = sample_->palette();
    // A QLabel draws its text in the WindowText colour by default, so the colour goes there and
    // not into the font.
    palette.setColor(QPalette::WindowText, colour_);
    sample_->setPalette(palette);
    colourButton_->setIcon(QIcon(Swatch(colour_, fontMetrics().height())));
}

void TTXCharFormatDialog::ChooseColour()
{
    QColorDialog dialog(colour_, this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Cancelling leaves both colour_ and colourSet_ alone. Accepting even the colour already shown
    // makes it the text's own, which Format() then sets.
    if (dialog.exec() != QDialog::Accepted)
        return;
    colour_ = dialog.selectedColor();
    colourSet_ = true;
    UpdateSample();
}

TTXParagraphFormatDialog::TTXParagraphFormatDialog(QWidget* parent, const QTextBlockFormat& current)
    : TDialog(parent, "Paragraph")
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    alignment_ = Named(new QComboBox(this), kAlignmentId);
    alignment_->addItems({"Left", "Centred", "Right", "Justified"});
    const Qt::Alignment alignment = current.alignment();
    // An alignment is a set of flags that may also hold a vertical part, so single bits are tested
    // instead of comparing the whole. No horizontal flag at all counts as left.
    alignment_->setCurrentIndex(alignment & Qt::AlignHCenter   ? 1
                                : alignment & Qt::AlignRight   ? 2
                                : alignment & Qt::AlignJustify ? 3
                                                               : 0);
    left_ = IndentBox(this, kLeftId, current.leftMargin());
    right_ = IndentBox(this, kRightId, current.rightMargin());
    first_ = IndentBox(this, kFirstId, current.textIndent());
    spacing_ = Named(new QSpinBox(this), kSpacingId);
    spacing_->setRange(50, 300);
    spacing_->setSingleStep(10);
    spacing_->setSuffix(" %");
    // lineHeight() is a percentage only for the proportional type; for other types it may be a
    // length in pixels, so these show as 100.
    spacing_->setValue(current.lineHeightType() == QTextBlockFormat::ProportionalHeight
                           ? static_cast<int>(current.lineHeight())
                           : 100);
    form->addRow("&Alignment:", alignment_);
    form->addRow("&Left indent:", left_);
    form->addRow("&Right indent:", right_);
    form->addRow("&First line:", first_);
    form->addRow("Line &spacing:", spacing_);
    layout->addLayout(form);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
}

QTextBlockFormat TTXParagraphFormatDialog::Format() const
{
    QTextBlockFormat format;
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    format.setAlignment(alignments[std::max(0, alignment_->currentIndex())]);
    format.setLeftMargin(left_->value() * kPixelsPerCentimetre);
    format.setRightMargin(right_->value() * kPixelsPerCentimetre);
    format.setTextIndent(first_->value() * kPixelsPerCentimetre);
    // 100 % is stored as single height, which the constructor reads back as 100 through its other
    // branch; 150 is stored as proportional 150.
    if (spacing_->value() == 100)
        format.setLineHeight(100, QTextBlockFormat::SingleHeight);
    else
        format.setLineHeight(spacing_->value(), QTextBlockFormat::ProportionalHeight);
    return format;
}

} // namespace quillet
