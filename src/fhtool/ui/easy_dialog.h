#pragma once

#include "services/ui/dialog.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// A dialog whose controls are filled from, and read back into, a list of actions by control id: a text, a check
/// state or the items of a list. Its builder gives each control its id.
class TEasyDialog : public TDialog {
    Q_OBJECT

public:
    enum Kind : int16_t { Text = 1, Check = 2, ListItem = 3 };

    struct TCtlAction {
        int16_t action = Text;
        uint16_t controlId = 0xFFFF;
        /// The text; a check state in decimal; a list item as its selection flag, a blank and its text.
        std::string value;
    };

    explicit TEasyDialog(QWidget* parent = nullptr, std::string_view caption = {});

    void SetText(int controlId, std::string_view text);
    void SetCheck(int controlId, int state);
    /// Adds to the items of that list; the items of one list keep the order in which they were added.
    void AddListItem(int controlId, std::string_view text, bool selected);
    /// Empty when the control has no action.
    std::string GetText(int controlId) const;
    /// 0 when the control has no action.
    int GetCheck(int controlId) const;
    const std::vector<TCtlAction>& GetActions() const { return actions_; }

    /// Fills the controls (Set) when the dialog is set up, and reads texts and check states back (Get) at OK.
    void TransferData(TransferDirection direction) override;

private:
    void RemoveActions(int controlId);
    void Insert(TCtlAction action);
    const TCtlAction* Find(int controlId) const;

    std::vector<TCtlAction> actions_;
};

/// Sets the text of a window's control with that id; nothing when it has none.
void SetDialogItemText(QWidget& window, int controlId, std::string_view text);
/// Empty when the window has no such control.
std::string GetDialogItemText(const QWidget& window, int controlId);

} // namespace quillet
