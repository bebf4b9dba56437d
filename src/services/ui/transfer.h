#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace quillet {

enum class TransferDirection { Get, Set, Size };

/// The value of one control of a dialog: a text, or a number (check state, selection).
class TfElement {
public:
    explicit TfElement(int controlId = 0) : controlId_(controlId) {}

    int GetControlId() const { return controlId_; }
    /// A null text gives the empty string.
    void SetString(const char* text) { string_ = text ? text : ""; }
    void SetString(std::string_view text) { string_ = text; }
    const char* GetString() const { return string_.c_str(); }
    const std::string& GetText() const { return string_; }
    void SetCheck(int16_t value) { check_ = value; }
    int16_t GetCheck() const { return check_; }

private:
    int controlId_;
    std::string string_;
    int16_t check_ = 0;
};

/// The values of a dialog's controls, by control id. Text controls take the string; check boxes, radio buttons,
/// lists and fixed combo boxes the number (a check box: 0 clear, 1 checked, 2 undetermined; a list: the row, -1
/// for none).
class TTransferArray {
public:
    void Init() { elements_.clear(); }
    /// The element of the control, made when there is none.
    TfElement& Add(int controlId);
    TfElement* Find(int controlId);
    const std::vector<TfElement>& GetElements() const { return elements_; }

    /// Moves the values into the dialog's controls (Set) or out of them (Get); Size does nothing.
    void Transfer(QWidget& dialog, TransferDirection direction);

private:
    std::vector<TfElement> elements_;
};

/// Null when the control has no element.
TfElement* FindTransferElement(TTransferArray& array, int controlId);

} // namespace quillet
