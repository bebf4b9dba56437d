#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace quillet {

class TFilingCabinetTable;

/// The answers of the add-or-change dialog.
enum : int { kCabinetEditConfirmed = 1, kCabinetEditCancelled = 2 };

/// Runs the cabinet tree dialog over the table, where the user adds, changes and deletes cabinets and chooses one.
/// A non-empty caption replaces the dialog's own. Gives the chosen cabinet's code, "_SYS" for the top row, and the
/// empty string when the dialog was cancelled; Cancel takes back what was changed in it.
std::string RunFilingCabinetDialog(QWidget* parent, TFilingCabinetTable& cabinets, std::string_view caption = {});

/// Lets the open cabinet tree write its state back first, then runs the cabinet tree dialog over the global cabinet
/// table and the window the user works in. The chosen code, empty when cancelled.
std::string BrowseForFilingCabinet(std::string_view caption);

/// Adds a cabinet (id -1; under the parent id, or at the top for -1) or changes the one with the id.
/// `kCabinetEditConfirmed` or `kCabinetEditCancelled`.
int RunFilingCabinetEditDialog(TFilingCabinetTable& cabinets, QWidget* parent, int32_t id, int32_t parentId);

/// Asks what becomes of the messages of a user cabinet, files them accordingly and deletes the cabinet. False, and
/// nothing changed, for a system cabinet, a cabinet that does not exist, or when the user cancels.
bool RunRemoveFilingCabinetDialog(TFilingCabinetTable& cabinets, QWidget* parent, int32_t id);

/// The id of the cabinet last added or changed through `RunFilingCabinetEditDialog`; -1 before.
int32_t GetLastFilingCabinetId();

/// Has the open cabinet tree write its order, nesting and expanded state into the cabinet records and save the
/// table; does nothing while no tree is open. The window that shows the tree installs the step.
void SaveCabinetTree();
void SetSaveCabinetTreeHook(std::function<void()> save);

} // namespace quillet
