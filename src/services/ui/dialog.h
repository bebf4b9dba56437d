#pragma once

#include "services/ui/command_table.h"
#include "services/ui/transfer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QTimer;

namespace quillet {

/// What a dialog adds to its controls: fields that must be filled in, texts that explain a control, and how controls
/// grow with the dialog.
class TMixInEnableDialog {
public:
    // Resize anchors: the control takes the width or the height that the dialog gains.
    static constexpr int kGrowWidth = 4;
    static constexpr int kGrowHeight = 8;

    explicit TMixInEnableDialog(QWidget& dialog) : dialog_(dialog) {}

    /// An input control that must not be empty at OK, or a control whose tool tip gives the message while it is
    /// disabled.
    void AddRequiredField(int controlId, std::string_view message);
    void AddResizeRule(QWidget& control, int anchors);
    /// Shown as the control's tool tip and in the status bar.
    void SetControlHelpText(QWidget& control, std::string_view text);

    /// Shows the message of the first empty required field, gives that field the focus and answers false.
    bool CheckRequiredFields();
    /// Gives disabled required controls their message as tool tip, and enabled ones their help text.
    void UpdateUnavailableTexts();

private:
    struct TRequired {
        int controlId;
        std::string message;
    };

    QWidget& dialog_;
    std::vector<TRequired> required_;
};

/// The base of the program's dialogs. Values move through its transfer array, or through the one that its creator
/// set. While it is shown it asks its enablers, a few times a second, whether each control is available.
class TDialog : public QDialog, public TCommandTarget, public TMixInEnableDialog {
    Q_OBJECT

public:
    explicit TDialog(QWidget* parent = nullptr, std::string_view caption = {});

    void SetCaption(std::string_view caption);
    /// The standard buttons, each with its control id, wired to OK, Cancel and Help.
    QDialogButtonBox* MakeButtonBox(QDialogButtonBox::StandardButtons buttons);
    /// A help topic makes the Help button show it.
    void SetHelpTopic(int topic) { helpTopic_ = topic; }
    /// The control of that id is enabled while the enabler answers true.
    void EnableIf(int controlId, std::function<bool()> enabler);

    void InitTransferPointer() { transferPointer_ = nullptr; }
    TTransferArray* GetTransferPointer() const { return transferPointer_; }
    void SetTransferPointer(TTransferArray* array) { transferPointer_ = array; }
    TTransferArray& GetTransferArray() { return transfer_; }
    /// Moves values through the array that the transfer pointer names, else through the dialog's own.
    virtual void TransferData(TransferDirection direction);

    /// Checks the required fields, takes the values from the controls and closes with OK.
    void accept() override;

protected:
    /// False while the OK button is disabled: Enter then does nothing.
    bool IsOkAvailable() const;
    /// Runs once, before the dialog is first shown and before the values go into the controls.
    virtual void SetupWindow() {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    /// Runs the enablers of the controls.
    void UpdateControls();

private:
    void ShowHelp();

    TTransferArray transfer_;
    TTransferArray* transferPointer_ = nullptr;
    std::vector<std::pair<int, std::function<bool()>>> enablers_;
    int helpTopic_ = 0;
    bool setUp_ = false;
    QTimer* idle_;
};

/// Lays a dialog out as a list with a column of buttons on its right, and the button box below both.
void LayOutListWithButtons(QWidget& dialog, QWidget* list, std::initializer_list<QWidget*> buttons, QWidget* buttonBox);

} // namespace quillet
