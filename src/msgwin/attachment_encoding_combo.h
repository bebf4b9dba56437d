#pragma once

#include <QComboBox>

#include <cstdint>

namespace quillet {

/// The transfer encodings that a part can be sent in, as a drop-down list. It offers those of the mask that the
/// program writes for an attached file.
class TMimeEncodingCombo : public QComboBox {
    Q_OBJECT

public:
    /// Every encoding code.
    static constexpr int16_t kAllEncodings = 255;

    TMimeEncodingCombo(QWidget* parent, int16_t defaultCode, int16_t mask = kAllEncodings);

    /// Shows the code's entry, or the default's when the list has none for it.
    static void SelectEncoding(QComboBox& combo, const int16_t* code);
    /// The code of the chosen entry; the default when nothing is chosen.
    static int16_t GetEncoding(const QComboBox& combo);

private:
    int16_t default_;
};

} // namespace quillet
