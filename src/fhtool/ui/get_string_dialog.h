#pragma once

#include "services/serial_table.h"
#include "services/ui/dialog.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QListWidget;

namespace quillet {

/// One entry that the user can choose: what the list shows and the caller's value for it.
struct TGetStrData {
    std::string text;
    int32_t value = 0;

    bool operator==(const TGetStrData&) const = default;
};

using TGetStrList = std::vector<TGetStrData>;

/// Lets the user choose one entry of a list, or several.
class GetStringDlg : public TDialog {
    Q_OBJECT

public:
    GetStringDlg(QWidget* parent, const TGetStrList& choices, TGetStrList& chosen, bool multiSelect);

    QListWidget& GetList() const { return multiSelect_ ? *multiList_ : *singleList_; }
    /// Takes the chosen entries and closes with OK.
    void accept() override;

protected:
    void SetupWindow() override;

private:
    bool multiSelect_;
    const TGetStrList& choices_;
    TGetStrList& chosen_;
    QListWidget* singleList_;
    QListWidget* multiList_;
};

/// The index of the entry chosen in the last single-choice dialog that ended with OK, else -1.
int GetChosenIndex();

/// Runs the dialog over the active window and gives the focus back where it was: `IdOk` or `IdCancel`.
int RunGetStringDialog(std::string_view caption, const TGetStrList& choices, TGetStrList& chosen, bool multiSelect);
/// The index chosen, -1 after Cancel or when nothing was chosen.
int ChooseStringListItem(std::string_view caption, const std::vector<std::string>& strings, int index = -1);
/// After OK `chosen` holds the chosen strings in list order; after Cancel both are as they were.
int EditStringLists(std::string_view caption, std::vector<std::string>& choices, std::vector<std::string>& chosen,
                    bool multiSelect);
/// After OK `ids` holds the ids of the chosen records, in list order.
int ChooseRecords(std::string_view caption, const TSerialStreamTable& table, std::vector<int32_t>& ids,
                  bool multiSelect);
/// The chosen record's id; 0 after OK without a choice; -1 after Cancel.
int32_t ChooseListEntry(std::string_view caption, const TSerialStreamTable& table);
/// The chosen record's id after OK with a choice, else -1.
int32_t ChooseTableEntry(std::string_view caption, const std::vector<const TSerialStreamRecord*>& records);
int ChooseFromText(std::string_view caption, std::string_view text, TGetStrList& chosen, bool multiSelect,
                   char separator, std::string_view brackets);
/// The chosen pieces joined by the separator; empty after Cancel.
std::string ChooseFromTextJoined(std::string_view caption, std::string_view text, bool multiSelect, char separator,
                                 std::string_view brackets);

/// The pieces of a text between separators. A piece may hold separators inside a pair of `brackets` (an opening
/// and a closing character, which nest) or inside double quotes; carriage returns outside them are dropped and
/// empty pieces are skipped.
void SplitIntoEntries(std::string_view text, TGetStrList& entries, char separator, std::string_view brackets);
void SplitTextToStrings(std::string_view text, char separator, std::string_view brackets,
                        std::vector<std::string>& strings);
void StringsToEntries(const std::vector<std::string>& strings, TGetStrList& entries);
void EntriesToStrings(const TGetStrList& entries, std::vector<std::string>& strings);

} // namespace quillet
