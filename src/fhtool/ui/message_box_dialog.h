#pragma once

#include "services/ui/dialog.h"

#include <string_view>

class QCheckBox;
class QLabel;

namespace quillet {

/// A yes-or-no question that the user can ask not to be shown again.
class TMsgBoxTDialog : public TDialog {
    Q_OBJECT

public:
    static constexpr int kMessageText = 101;
    static constexpr int kDoNotShowAgain = 102;

    explicit TMsgBoxTDialog(QWidget* parent, std::string_view text = {});

    QCheckBox& GetCheckBox() const { return *checkBox_; }
    QLabel& GetMessageText() const { return *messageText_; }

private:
    QLabel* messageText_;
    QCheckBox* checkBox_;
};

/// `IdYes`, `IdNo`, or `IdCancel` when the dialog was closed otherwise. `showAgain` becomes false when the user
/// ticked "Do not show this message again".
int RunMessageBoxDialog(QWidget* parent, std::string_view caption, std::string_view text, bool& showAgain);

} // namespace quillet
