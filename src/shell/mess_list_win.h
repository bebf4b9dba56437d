#pragma once

#include "fhtool/ui/vdraglistbox2.h"
#include "services/ui/command_actions.h"
#include "services/ui/command_table.h"
#include "services/ui/speed_menu.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class TMessFindDialog;
class TSkein;

/// Asks the user for a cabinet to move messages to: the code, empty when none was chosen.
using TCabinetChooser = std::function<std::string(std::string_view caption)>;
/// The cabinet dialog unless another is set; null sets the dialog again.
void SetCabinetChooser(TCabinetChooser chooser);
const TCabinetChooser& GetCabinetChooser();

/// Asks the user for a message template: its file name, empty when none was chosen.
using TTemplateChooser = std::function<std::string(QWidget* parent)>;
/// The template dialog unless another is set; null sets the dialog again.
void SetTemplateChooser(TTemplateChooser chooser);

/// The "Messages" pane: the messages of the chosen cabinet in the chosen order, narrowed by a filter, and the
/// commands that act on the selected ones.
class TMessListWin : public QWidget, public TCommandTarget {
    Q_OBJECT

public:
    /// The orders of the list: as stored, by subject, by sender, by recipient.
    enum Order { Unsorted = 0, BySubject = 1, BySender = 2, ByRecipient = 3 };

    /// With a source of its own the list is frozen: it keeps those rows whatever view is chosen.
    TMessListWin(QWidget* parent, TSkein& skein, std::string cabinetCode = {}, TVDB2* source = nullptr);
    ~TMessListWin() override;

    TVDragListBox2& GetList() const { return *list_; }
    const TMixInSpeedMenu& SpeedMenu() const { return speedMenu_; }
    TSkein& GetSkein() const { return skein_; }
    const std::string& GetCabinetCode() const { return cabinetCode_; }
    Order GetOrder() const { return order_; }
    const std::string& GetFilter() const { return filter_; }
    bool HasSelection() const;
    /// The records of the selected rows, in list order.
    std::vector<int32_t> GetSelectedRecordIds() const;
    /// The newest find dialog opened for this list; null when it is closed.
    TMessFindDialog* GetFindDialog() const;

    /// Lists another cabinet in the same order; an id no cabinet has changes nothing.
    void CabinetChanged(int32_t cabinetId);
    /// Lists the cabinet in that order again from the start.
    void SetView(int order);
    /// Narrows the current order to keys that begin with the text; empty lists all.
    void SetFilter(std::string_view filter);
    /// Moves the selected messages into the cabinet; false, and nothing moved, for an empty code or the listed one.
    bool MoveSelectedTo(std::string_view code);
    /// Prints the selected messages as one document.
    void PrintSelected();
    /// Selects the record and brings the window to the front when this list shows it; false when it does not.
    bool ShowRecord(int32_t record);
    /// Tells the message pane of the caret row's record.
    void NotifyMessagePane();

    // The commands on the selected messages.
    void CmDelete();
    void CmMove();
    void CmExport();
    void CmResend();
    void CmKeepUnread();
    void CmReplyWithTemplate();
    void CmDecodeUUE();
    void CmFind();
    void CmFindNext();
    /// Writes the selected messages to the file, each closed by a line with a single dot and an empty line; false,
    /// after telling the user, when the file cannot be written.
    bool ExportSelectedTo(const std::string& fileName);

Q_SIGNALS:
    /// The message of the caret row, -1 when none.
    void CurrentMessageChanged(int32_t record);
    /// A row was double-clicked.
    void RowActivated(int32_t record);

private:
    void AddCommands();
    void AddMessageCommands();
    void ApplyView(const std::string& prefix, const std::string& tag);
    /// Follows the store's notices for the listed cabinet: those of the trash for the Trash, else those of messages.
    void ListenForCabinetNotices();
    void CmSetFilter();
    /// Makes the first row the current one once the list has it.
    void TakeFirstRow();
    /// Runs the step on each selected record, from the last to the first, and keeps the caret where it was.
    void ForEachSelected(const std::function<void(int32_t record)>& step, std::string_view progressText);

    TSkein& skein_;
    TVDragListBox2* list_;
    TMixInSpeedMenu speedMenu_;
    std::string cabinetCode_;
    std::string previousCode_;
    Order order_ = Unsorted;
    std::string filter_;
    bool firstRowPending_ = false;
    bool listening_ = false;
    bool listeningToTrash_ = false;
    QPointer<TMessFindDialog> findDialog_;
};

} // namespace quillet
