#pragma once

#include "services/ui/dialog.h"

#include <QPointer>

class QCheckBox;
class QPushButton;

namespace quillet {

class TEditBox;
class TMessListWin;
class TMessRule;
class TVDragListBox2;
class TVListBox2;

/// What Find looked for last; Find Next looks for it again. At start it matches every message.
TMessRule& GetFindCriterion();

/// Searches the list's view, in its order, from the row on (-1: from the current record) for the next message that
/// matches the last criterion. A match is selected and its window raised once the event loop runs again; without
/// one the user is told, unless the search was cancelled.
bool FindNextMatch(TMessListWin& listWindow, TVListBox2& list, int startRow);

/// Collects every message of the list's view that matches the last criterion into a new "Search Results" window;
/// without a match the user is told. The number of matches.
int FindAllMatches(TMessListWin& listWindow, TVListBox2& list);

/// The modeless "Find Message" dialog of a message list: the text, where to look for it, and whether to step from
/// match to match or collect them all.
class TMessFindDialog : public TDialog {
    Q_OBJECT

public:
    enum : int {
        IdFrom = 102,
        IdOtherFieldNames = 103,
        IdSubject = 104,
        IdTo = 105,
        IdBatchMode = 106,
        IdBody = 107,
        IdText = 108,
        IdContainedIn = 109,
        IdFindNext = 110,
        IdAll = 111,
        IdOtherFields = 112,
    };

    TMessFindDialog(TMessListWin& listWindow, TVDragListBox2& list);
    ~TMessFindDialog() override;

    /// Builds the criterion from the controls and searches, step by step or in batch mode.
    void CmFind();
    void CmFindNext();

    TEditBox& GetTextEdit() const { return *text_; }
    TEditBox& GetOtherFieldsEdit() const { return *otherFields_; }
    QCheckBox& GetCheck(int id) const;
    QPushButton& GetFindButton() const { return *find_; }
    QPushButton& GetFindNextButton() const { return *findNext_; }

protected:
    void SetupWindow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildCriterion() const;
    void BatchModeChanged();
    void SaveSettings() const;

    QPointer<TMessListWin> listWindow_;
    QPointer<TVDragListBox2> list_;
    TEditBox* text_;
    TEditBox* otherFields_;
    QPushButton* find_;
    QPushButton* findNext_;
    bool saved_ = false;
};

} // namespace quillet
