#pragma once

#include "services/ui/dialog.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace quillet {

/// The character format of the selection: font, size, styles, position and colour, with a sample.
class TTXCharFormatDialog : public TDialog {
    Q_OBJECT

public:
    TTXCharFormatDialog(QWidget* parent, const QTextCharFormat& current, const QFont& base);

    /// What the dialog sets, to be merged into the selection.
    QTextCharFormat Format() const;

private:
    void UpdateSample();
    void ChooseColour();

    QFontComboBox* face_;
    QDoubleSpinBox* size_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QCheckBox* underline_;
    QCheckBox* strikeOut_;
    QComboBox* position_;
    QPushButton* colourButton_;
    QLabel* sample_;
    QColor colour_;
    bool colourSet_ = false;
};

/// The format of the caret's paragraph: alignment, indents in centimetres and line spacing.
class TTXParagraphFormatDialog : public TDialog {
    Q_OBJECT

public:
    TTXParagraphFormatDialog(QWidget* parent, const QTextBlockFormat& current);

    QTextBlockFormat Format() const;

private:
    QComboBox* alignment_;
    QDoubleSpinBox* left_;
    QDoubleSpinBox* right_;
    QDoubleSpinBox* first_;
    QSpinBox* spacing_;
};

} // namespace quillet
