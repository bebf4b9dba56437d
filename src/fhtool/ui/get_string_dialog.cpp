/*
 * Runs a modal list from which the user picks one entry or several, and offers wrappers that feed
 * it from strings, records or separated text. The wrappers turn their source into entries,
 * RunGetStringDialog() builds and executes the dialog, and accept() copies the selected entries
 * into the caller's list. A single choice also leaves its row in chosenIndex, which the dialogs
 * share, so it holds only until the next accept() or ChooseStringListItem() call.
 * SplitIntoEntries() is the parser behind ChooseFromText() and SplitTextToStrings().
 */
#include "fhtool/ui/get_string_dialog.h"

#include "platform/qt_text.h"
#include "services/ui/control_id.h"
#include "services/ui/main_window.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace quillet {
namespace {

constexpr int kSingleList = 101;
constexpr int kMultiList = 102;
constexpr int kGetStringHelpTopic = 21;

int chosenIndex = -1;

// Both lists start hidden; SetupWindow() shows the one that GetList() selects, so the other takes
// no space in the layout.
QListWidget* MakeList(QWidget* parent, int id, QAbstractItemView::SelectionMode mode)
{
    auto* list = new QListWidget(parent);
    SetControlId(*list, id);
    list->setSelectionMode(mode);
    list->setUniformItemSizes(true);
    list->hide();
    return list;
}

TGetStrList RecordsToEntries(const std::vector<const TSerialStreamRecord*>& records)
{
    TGetStrList entries;
    for (const TSerialStreamRecord* record : records)
        entries.push_back({record->GetName(), record->GetID()});
    return entries;
}

std::vector<const TSerialStreamRecord*> RecordsOf(const TSerialStreamTable& table)
{
    std::vector<const TSerialStreamRecord*> records;
    for (const TSerialStreamRecord& record : table)
        records.push_back(&record);
    return records;
}

} // namespace

// Keeps references to choices and chosen rather than copies, so both must outlive the dialog.
GetStringDlg::GetStringDlg(QWidget* parent, const TGetStrList& choices, TGetStrList& chosen, bool multiSelect)
    : TDialog(parent, "Get String"),
      multiSelect_(multiSelect),
      choices_(choices),
      chosen_(chosen),
      singleList_(MakeList(this, kSingleList, QAbstractItemView::SingleSelection)),
      multiList_(MakeList(this, kMultiList, QAbstractItemView::ExtendedSelection))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(singleList_, 1);
    layout->addWidget(multiList_, 1);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
    SetHelpTopic(kGetStringHelpTopic);
    for (QListWidget* list : {singleList_, multiList_}) {
        AddResizeRule(*list, kGrowWidth | kGrowHeight);
        connect(list, &QListWidget::itemDoubleClicked, this, &GetStringDlg::accept);
    }
}

void GetStringDlg::SetupWindow()
{
    // Clearing first lets the setup run again without doubling the rows, and keeps row numbers
    // equal to indexes into choices_, which accept() relies on.
    singleList_->clear();
    multiList_->clear();
    QListWidget& list = GetList();
    list.show();
    for (const TGetStrData& choice : choices_)
        list.addItem(ToQ(choice.text));
    if (list.count() > 0) {
        list.setCurrentRow(0);
        list.item(0)->setSelected(true);
    }
    list.setFocus(Qt::OtherFocusReason);
    // The minimum height makes room for 4 to 16 rows: 2 choices reserve 4 rows, 10 reserve 10 and
    // 40 reserve 16.
    const int rows = std::clamp(list.count(), 4, 16);
    list.setMinimumHeight(list.sizeHintForRow(0) * rows + 2 * list.frameWidth());
    list.setMinimumWidth(std::max(list.sizeHintForColumn(0) + 40, 240));
}

// Also runs on a double click. The dialog touches chosen_ only here, so a Cancel leaves the
// caller's list as it was.
void GetStringDlg::accept()
{
    chosenIndex = -1;
    chosen_.clear();
    const QListWidget& list = GetList();
    const int count = static_cast<int>(choices_.size());
    for (int row = 0; row < list.count(); ++row) {
        if (!list.item(row)->isSelected() || row >= count)
            continue;
        if (!multiSelect_) {
            chosenIndex = row;
            chosen_ = {choices_[static_cast<size_t>(row)]};
            break;
        }
        chosen_.push_back(choices_[static_cast<size_t>(row)]);
    }
    TDialog::accept();
}

int GetChosenIndex()
{
    return chosenIndex;
}

int RunGetStringDialog(std::string_view caption, const TGetStrList& choices, TGetStrList& chosen, bool multiSelect)
{
    // A QPointer turns null if the widget is destroyed while the dialog runs, so the focus is not
    // given to a dead widget.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    GetStringDlg dialog(GetDialogParent(), choices, chosen, multiSelect);
    dialog.SetCaption(caption);
    const int result = dialog.exec() == QDialog::Accepted ? IdOk : IdCancel;
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    return result;
}

int ChooseStringListItem(std::string_view caption, const std::vector<std::string>& strings, int index)
{
    chosenIndex = index;
    TGetStrList choices;
    StringsToEntries(strings, choices);
    TGetStrList chosen;
    if (RunGetStringDialog(caption, choices, chosen, false) != IdOk)
        return -1;
    return chosenIndex;
}

// Strings become entries and then strings again. Both lists are rewritten even after Cancel, but
// then from unchanged entries, so their contents stay equal.
int EditStringLists(std::string_view caption, std::vector<std::string>& choices, std::vector<std::string>& chosen,
                    bool multiSelect)
{
    TGetStrList choiceEntries;
    TGetStrList chosenEntries;
    StringsToEntries(choices, choiceEntries);
    StringsToEntries(chosen, chosenEntries);
    const int result = RunGetStringDialog(caption, choiceEntries, chosenEntries, multiSelect);
    EntriesToStrings(choiceEntries, choices);
    EntriesToStrings(chosenEntries, chosen);
    return result;
}

int ChooseRecords(std::string_view caption, const TSerialStreamTable& table, std::vector<int32_t>& ids,
                  bool multiSelect)
{
    const TGetStrList choices = RecordsToEntries(RecordsOf(table));
    TGetStrList chosen;
    const int result = RunGetStringDialog(caption, choices, chosen, multiSelect);
    // The caller's ids are replaced only after OK; an OK with nothing selected leaves them empty.
    if (result == IdOk) {
        ids.clear();
        for (const TGetStrData& entry : chosen)
            ids.push_back(entry.value);
    }
    return result;
}

int32_t ChooseListEntry(std::string_view caption, const TSerialStreamTable& table)
{
    std::vector<int32_t> ids;
    if (ChooseRecords(caption, table, ids, false) != IdOk)
        return -1;
    return ids.empty() ? 0 : ids.front();
}

int32_t ChooseTableEntry(std::string_view caption, const std::vector<const TSerialStreamRecord*>& records)
{
    const TGetStrList choices = RecordsToEntries(records);
    TGetStrList chosen;
    if (RunGetStringDialog(caption, choices, chosen, false) != IdOk || chosen.empty())
        return -1;
    return chosen.front().value;
}

int ChooseFromText(std::string_view caption, std::string_view text, TGetStrList& chosen, bool multiSelect,
                   char separator, std::string_view brackets)
{
    TGetStrList choices;
    SplitIntoEntries(text, choices, separator, brackets);
    return RunGetStringDialog(caption, choices, chosen, multiSelect);
}

// With ';' the choices "a" and "c" give "a;c". An empty result can mean Cancel or OK without a
// selection.
std::string ChooseFromTextJoined(std::string_view caption, std::string_view text, bool multiSelect, char separator,
                                 std::string_view brackets)
{
    TGetStrList chosen;
    if (ChooseFromText(caption, text, chosen, multiSelect, separator, brackets) != IdOk)
        return {};
    std::string joined;
    for (const TGetStrData& entry : chosen) {
        if (!joined.empty())
            joined += separator;
        joined += entry.text;
    }
    return joined;
}

// Walks the text once, collecting a piece until a separator ends it. With ',' and "()" the text
// a,(b,c),"d,e",,f gives a, then (b,c), then "d,e", then f: brackets and quotes stay in the
// pieces, and the empty piece between the two commas is dropped. Each entry gets the value 0.
void SplitIntoEntries(std::string_view text, TGetStrList& entries, char separator, std::string_view brackets)
{
    const bool bracketed = brackets.size() == 2;
    std::string piece;
    const auto endPiece = [&] {
        if (!piece.empty())
            entries.push_back({std::move(piece), 0});
        piece.clear();
    };
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (bracketed && c == brackets[0]) {
            int depth = 0;
            // Copies up to the bracket that brings depth back to 0, so ((a),b) stays whole. at
            // stops on that bracket and the outer loop steps past it; without a closing bracket
            // the rest of the text joins the piece.
            for (; at < text.size(); ++at) {
                piece += text[at];
                if (text[at] == brackets[0])
                    ++depth;
                else if (text[at] == brackets[1] && --depth == 0)
                    break;
            }
        } else if (c == '"') {
            const size_t close = text.find('"', at + 1);
            // An unclosed quote takes the rest of the text. end is one past the closing quote, and
            // at goes to end - 1 because the loop adds one.
            const size_t end = close == text.npos ? text.size() : close + 1;
            piece.append(text.substr(at, end - at));
            at = end - 1;
        } else if (c == separator) {
            endPiece();
        } else if (c != '\r') {
            piece += c;
        }
    }
    endPiece();
}

void SplitTextToStrings(std::string_view text, char separator, std::string_view brackets,
                        std::vector<std::string>& strings)
{
    TGetStrList entries;
    SplitIntoEntries(text, entries, separator, brackets);
    EntriesToStrings(entries, strings);
}

void StringsToEntries(const std::vector<std::string>& strings, TGetStrList& entries)
{
    entries.clear();
    for (const std::string& text : strings)
        entries.push_back({text, 0});
}

void EntriesToStrings(const TGetStrList& entries, std::vector<std::string>& strings)
{
    strings.clear();
    for (const TGetStrData& entry : entries)
        strings.push_back(entry.text);
}

} // namespace quillet
