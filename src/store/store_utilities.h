#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class Data4Mess;

/// Whether the rows of a cabinet are drawn with the highlighting rules: the system cabinets by their settings, the
/// others by their record's flag; false for a code that no cabinet has.
bool GetCabinetHighlight(std::string_view code);

/// Deletes the current row of the global message table into the Trash, or restores a deleted one.
int32_t ToggleDeleteCurrentMessage();

/// Moves a row of the global message table into the cabinet with the code; "_SYS" means the InBox, the OutBox or
/// the Sent cabinet by the message's direction and sent state.
void MoveMessageToCabinet(int32_t record, std::string_view code);

/// The record numbers of the rows that name the cabinet, deleted ones included, in table order.
std::vector<int32_t> RowsOfCabinet(Data4Mess& mess, std::string_view code);

/// The current account's Winsock directories; both empty when it loads the library by name.
void GetWinsockDirectories(std::string& directory, std::string& defaultDirectory);

} // namespace quillet
