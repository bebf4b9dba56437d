/*
 * Fills a combo box with transfer encodings and translates between its rows and their codes. Each
 * row carries its code as item data, and the default code is kept in a property of the widget, so
 * the static methods work through a plain QComboBox reference.
 */
#include "msgwin/attachment_encoding_combo.h"

#include "mime/mime_object.h"
#include "platform/qt_text.h"

namespace quillet {
namespace {

/// The encodings in which an attached file really travels; the others would be sent as Base64 all the same.
constexpr int16_t kFileEncodings[] = {kEncodingBase64, kEncodingQuotedPrintable};

} // namespace

TMimeEncodingCombo::TMimeEncodingCombo(QWidget* parent, int16_t defaultCode, int16_t mask)
    : QComboBox(parent), default_(defaultCode)
{
    // Must be set before SelectEncoding is called below, which reads its fallback from this
    // property.
    setProperty("defaultEncoding", static_cast<int>(defaultCode));
    for (const int16_t code : kFileEncodings) {
        if (code & mask)
            addItem(ToQ(GetEncodingName(code)), static_cast<int>(code));
    }
    SelectEncoding(*this, &default_);
}

void TMimeEncodingCombo::SelectEncoding(QComboBox& combo, const int16_t* code)
{
    const int fallback = combo.property("defaultEncoding").toInt();
    // A null code is treated like one that has no row: both go on to the default.
    int index = code ? combo.findData(static_cast<int>(*code)) : -1;
    if (index < 0)
        index = combo.findData(fallback);
    // If the mask left out the default too, the first row is shown. An empty list keeps -1.
    combo.setCurrentIndex(index < 0 && combo.count() > 0 ? 0 : index);
}

int16_t TMimeEncodingCombo::GetEncoding(const QComboBox& combo)
{
    const QVariant data = combo.currentData();
    return static_cast<int16_t>(data.isValid() ? data.toInt() : combo.property("defaultEncoding").toInt());
}

} // namespace quillet
