#pragma once

#include "rules/rules.h"
#include "services/mess_header_list.h"
#include "services/ui/command_table.h"
#include "services/ui/speed_menu.h"

#include <QListWidget>
#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

namespace quillet {

/// The disposition column of a pending line: the mark padded to six, the size in kilobytes with one tenth.
std::string FormatPendingMark(THeaderDisposition disposition, int32_t size);

/// The list of pending headers: one line per entry, ordered by the message's number on the server. Each line keeps
/// the index of its entry as item data.
class TSMListBox : public QListWidget {
    Q_OBJECT

public:
    static constexpr int kControlId = 100;
    static constexpr int kEntryRole = Qt::UserRole + 1;

    explicit TSMListBox(QWidget* parent);
    /// The entry indexes of the selected lines, in line order.
    std::vector<int> SelectedEntries() const;
};

/// The window in which the user marks the headers of messages left on the server to download, hold or delete, and
/// then has a receive session act on the marks. At most one is open; closing it always saves the marks.
class TViewHeaderList : public QMainWindow, public TCommandTarget {
    Q_OBJECT

public:
    static constexpr std::string_view kTitle = "Pending Mail Headers";

    explicit TViewHeaderList(QWidget* parent = nullptr, std::string_view title = kTitle);
    ~TViewHeaderList() override;

    /// The open window, or null.
    static TViewHeaderList* GetOpen();

    TSMListBox& List() { return *list_; }
    const TMessHeaderList& Headers() const { return headers_; }
    /// What a line shows after its disposition column: the prefix of a highlight rule, then the header's subject,
    /// sender and recipients.
    const std::string& LineText(int entry) const { return lines_[size_t(entry)].text; }
    const TMessAction& LineAction(int entry) const { return lines_[size_t(entry)].action; }
    const TMixInSpeedMenu& SpeedMenu() const { return *speedMenu_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct TLine {
        std::string text;
        TMessAction action;
    };

    void BuildMenus();
    void AddCommands();
    void LoadLines();
    void Mark(THeaderDisposition disposition);
    bool IsMarked(THeaderDisposition disposition) const;
    void DoActions();
    void Cleanup();

    TMessHeaderList headers_;
    TMessClassManager highlightRules_;
    std::vector<TLine> lines_;
    TSMListBox* list_;
    std::unique_ptr<TMixInSpeedMenu> speedMenu_;
    bool doActions_ = false;
    bool cleanedUp_ = false;
};

} // namespace quillet
