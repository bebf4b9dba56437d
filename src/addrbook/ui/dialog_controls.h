#pragma once

class QPushButton;
class QWidget;

namespace quillet {

/// A push button of the address book's dialogs with its control id. It is never the default button, so that Enter
/// in a list or an edit line means OK.
QPushButton* MakeDialogButton(QWidget* parent, const char* text, int id);

} // namespace quillet
