/*
 * Runs the find dialog and the two searches behind it. The dialog turns its controls into one
 * shared criterion; a search then walks the records in the order of the list's data source and
 * tests them with a scanner that reads as little of a message as the criterion allows. Between
 * records the search lets the event loop run, so windows can close and sources can change under
 * it, and the loops check for that after each pass. A single match is selected in the list, while
 * batch mode hands its matches to a new results window.
 */
#include "shell/find_dialog.h"

#include "fhtool/ui/edit_box.h"
#include "platform/file.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "rules/rules.h"
#include "services/config.h"
#include "services/ui/control_id.h"
#include "shell/browse_child.h"
#include "shell/help_topics.h"
#include "shell/mess_list_source.h"
#include "shell/mess_list_win.h"
#include "store/data4mess.h"
#include "store/mess_cache.h"
#include "store/quil_message.h"
#include "store/skein.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet {

namespace {

constexpr char kSection[] = "Find";
constexpr char kSearching[] = "Searching ...";
constexpr char kNoMatch[] = "No messages match criterion";
constexpr char kCaption[] = "Find Message";
// The source's ScrollPos goes to the gauge without scaling, so these bounds have to fit the range
// it reports.
constexpr int kGaugeFirst = 1;
constexpr int kGaugeLast = 1000;
/// How long a search works between two looks at the user's input.
constexpr int kEventSliceMs = 30;

// One row per check box: its label, its key in the settings and its value when nothing is stored.
struct TFieldCheck {
    int id;
    const char* text;
    const char* key;
    int defaultValue;
};

// The key "Other" holds the tick of the last box; the field names typed beside it are stored under
// "OtherFields". Body is on by default, but shows up as ticked on start only when All is off.
constexpr TFieldCheck kChecks[] = {
    {TMessFindDialog::IdAll, "&All", "All", 1},
    {TMessFindDialog::IdBody, "&Body", "Body", 1},
    {TMessFindDialog::IdSubject, "&Subject", "Subject", 0},
    {TMessFindDialog::IdFrom, "F&rom", "From", 0},
    {TMessFindDialog::IdTo, "&To", "To", 0},
    {TMessFindDialog::IdOtherFields, "&Other Fields", "Other", 0},
};

/// Lets the window show the progress, paint and see its input now and then while a search works.
class TEventSlicer {
public:
    TEventSlicer() { clock_.start(); }
    // Call this once per record. Steps 8, 16, 24 and so on move the gauge; after 30 ms the events
    // run too. Handlers may then destroy the list or replace its source, so a caller must check
    // both again afterwards, and must not touch the source it passed in before doing so.
    void Pass(TVDB2& source)
    {
        if (++steps_ % kStepsPerGauge == 0)
            SetProgressPosition(source.ScrollPos());
        if (clock_.elapsed() < kEventSliceMs)
            return;
        SetProgressPosition(source.ScrollPos());
        QCoreApplication::processEvents();
        // The clock restarts after the events, so a slow repaint does not use up the next slice of
        // searching.
        clock_.restart();
    }

private:
    /// The gauge moves every few records, which is often enough to see and costs little.
    static constexpr int kStepsPerGauge = 8;

    QElapsedTimer clock_;
    int steps_ = 0;
};

/// The record after this one in the source's order. The table stands on the record already unless the search
/// moved it.
int32_t NextRecord(TVDB2& source, Data4Mess& table, int32_t record)
{
    if (table.RecordNumber() != record)
        source.GoRecord(record);
    return source.Next();
}

/// Tests the messages of a search against the find criterion as the rules test them. A message that is not cached is
/// read without entering the cache, and a plain body is read straight from the memo file, which stays open for the
/// whole search.
class TFindScanner {
public:
    bool Matches(Data4Mess& table, int32_t record);

private:
    bool BodyMatches(TQuilMessBody& body, const TMessRule& criterion);

    TQuilMessage message_;
    Path memoPath_;
    std::optional<TFile> memo_;
    std::string bytes_;
};

bool TFindScanner::Matches(Data4Mess& table, int32_t record)
{
    // Go returns 0 on success; a record that can't be reached is skipped as no match.
    if (table.RecordNumber() != record && table.Go(record) != 0)
        return false;
    const TMessRule& criterion = GetFindCriterion();
    // An empty text matches each record that can be reached, without reading the message.
    if (criterion.text.empty())
        return true;
    TQuilMessage* message = nullptr;
    if (const TMessCache* cached = FindMessCache(record)) {
        // The cached message is borrowed, not owned. No events run inside this method, so the
        // pointer is used up before the user can do anything that changes the cache.
        message = cached->message.get();
    } else {
        // Bodies alone need no header fields.
        const bool bodyOnly = (criterion.flags & (RuleAll | RuleFields)) == 0;
        if (!(bodyOnly ? table.ReadBodyOnly(message_) : table.ReadMessage(message_)))
            return false;
        message = &message_;
    }
    // The body is tested first, when the criterion covers it; a miss there still leaves the header
    // fields a chance, which is what a search for All needs.
    if (message->Body().HasContent() && (criterion.flags & (RuleBody | RuleAll)) != 0 &&
        BodyMatches(message->Body(), criterion))
        return true;
    return criterion.MatchFields(*message);
}

bool TFindScanner::BodyMatches(TQuilMessBody& body, const TMessRule& criterion)
{
    // A text of one line is found in the whole body only where it lies within a line.
    const bool oneLine = criterion.text.find('\n') == std::string::npos;
    // The text is already in memory. It is cut to the stated length, so that anything the buffer
    // holds beyond the body can't produce a match.
    if (oneLine && !body.IsTx() && body.GetData())
        return ContainsNoCase(std::string_view(*body.GetData()).substr(0, body.GetLength()), criterion.text);
    if (oneLine && !body.IsTx() && body.IsReferenced()) {
        try {
            // The open file is reused from message to message and replaced when a body names
            // another path. Assigning the path after emplace keeps it from naming a file that
            // failed to open.
            if (!memo_ || memoPath_ != body.GetFile()) {
                memo_.emplace(body.GetFile(), TFile::Mode::Read);
                memoPath_ = body.GetFile();
            }
            bytes_.resize(body.GetLength());
            // A short read gives no answer here and falls through to the stream below, as an
            // exception does.
            if (memo_->ReadAt(static_cast<uint64_t>(body.GetFileOffset()), bytes_) == bytes_.size())
                return ContainsNoCase(bytes_, criterion.text);
        } catch (const TFileError&) {
            // Dropping the file makes the next referenced body open it afresh.
            memo_.reset();
        }
    }
    // The general way, for bodies the two short cuts above leave over. A search text such as
    // "a\nb" also ends here and finds nothing, because getline removes the line breaks; searching
    // the whole body at once would have found it across two lines.
    const std::unique_ptr<std::istream> stream = body.OpenTextStream(false);
    for (std::string line; stream && std::getline(*stream, line);)
        if (ContainsNoCase(line, criterion.text))
            return true;
    return false;
}

} // namespace

TMessRule& GetFindCriterion()
{
    // A single criterion serves the whole program, so it outlives the dialog that filled it.
    // References to it stay valid, but its content changes with the next Find.
    static TMessRule criterion(RuleAll, {}, {});
    return criterion;
}

bool FindNextMatch(TMessListWin& listWindow, TVListBox2& list, int startRow)
{
    // The list may be destroyed while events run in Pass; the guard turns null then, and the loop
    // leaves without touching it.
    const QPointer<TVListBox2> guard(&list);
    const TProgressScope progress(kSearching, kGaugeFirst, kGaugeLast);
    // A record number of 0 or less means there is no such row, so a start below the last row skips
    // the loop and reports no match.
    int32_t record = startRow < 0 ? list.GetCurrentRecordId() : list.GetRecordIdAt(startRow);
    Data4Mess& table = listWindow.GetSkein().GetMessageTable();
    TFindScanner scanner;
    TEventSlicer slicer;
    while (record > 0 && !IsProgressCancelled()) {
        // The source is asked for anew in each round, since events handled in the last one may
        // have given the list another.
        TVDB2* source = list.GetDataSource();
        if (!source)
            return false;
        if (scanner.Matches(table, record)) {
            QPointer<TMessListWin> window(&listWindow);
            // The selection waits until this function has returned and its progress display is
            // gone. With the list window as context the call is dropped if that window dies first.
            QTimer::singleShot(0, &listWindow, [window, record] {
                if (window)
                    window->ShowRecord(record);
            });
            return true;
        }
        record = NextRecord(*source, table, record);
        slicer.Pass(*source);
        if (!guard)
            return false;
    }
    // The user who cancelled knows why nothing was found and gets no message.
    if (IsProgressCancelled())
        return false;
    ShowInformation(kNoMatch, kCaption);
    return false;
}

int FindAllMatches(TMessListWin& listWindow, TVListBox2& list)
{
    TVDB2* source = list.GetDataSource();
    if (!source)
        return 0;
    const QPointer<TVListBox2> guard(&list);
    Data4Mess& table = listWindow.GetSkein().GetMessageTable();
    auto found = std::make_unique<TVDBMessArray>(table);
    {
        // The inner block ends the progress display before a message or the results window
        // appears.
        const TProgressScope progress(kSearching, kGaugeFirst, kGaugeLast);
        SetProgressText("Found 0");
        TFindScanner scanner;
        TEventSlicer slicer;
        // Unlike FindNextMatch this starts at the first record, whatever the current row is, so
        // the results cover the whole view.
        for (int32_t record = source->First(); record > 0 && !IsProgressCancelled();) {
            if (scanner.Matches(table, record)) {
                found->AddRecord(record);
                SetProgressText(Format("Found %4d", static_cast<int>(found->GetCount())));
            }
            record = NextRecord(*source, table, record);
            slicer.Pass(*source);
            // The source is fetched again after the events; without a list or a source the walk
            // ends, and the matches gathered so far are kept, as they are on a cancel.
            if (!guard || !(source = list.GetDataSource()))
                break;
        }
    }
    const int count = static_cast<int>(found->GetCount());
    if (count == 0) {
        ShowInformation(kNoMatch, kCaption);
        return 0;
    }
    // The window is a frame of its own, listed with the main window's open windows while it exists.
    auto* results = new TCabinetBrowseChild(nullptr, listWindow.GetSkein(), found.release(), "Search Results");
    results->show();
    return count;
}

TMessFindDialog::TMessFindDialog(TMessListWin& listWindow, TVDragListBox2& list)
    : TDialog(&listWindow, kCaption),
      listWindow_(&listWindow),
      list_(&list),
      text_(new TEditBox(this)),
      otherFields_(new TEditBox(this)),
      find_(new QPushButton("&Find", this)),
      findNext_(new QPushButton("Find &Next", this))
{
    setObjectName("findDialog");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    SetHelpTopic(kHelpFind);
    SetControlId(*text_, IdText);
    text_->setToolTip("Search Text");
    SetControlId(*otherFields_, IdOtherFieldNames);

    auto* group = new QGroupBox("Contained In", this);
    SetControlId(*group, IdContainedIn);
    auto* grid = new QGridLayout(group);
    int at = 0;
    for (const TFieldCheck& check : kChecks) {
        auto* box = new QCheckBox(check.text, group);
        SetControlId(*box, check.id);
        grid->addWidget(box, at / 2, at % 2);
        ++at;
        // The signal clicked comes from the user alone, so the setChecked calls here, and those in
        // SetupWindow, do not set off this handler again. Ticking All clears the others and
        // ticking another clears All; taking a tick away changes nothing else.
        connect(box, &QCheckBox::clicked, this, [this, id = check.id](bool checked) {
            if (!checked)
                return;
            if (id == IdAll) {
                for (const TFieldCheck& other : kChecks)
                    if (other.id != IdAll)
                        GetCheck(other.id).setChecked(false);
            } else {
                GetCheck(IdAll).setChecked(false);
            }
        });
    }
    // Six boxes fill rows 0 to 2, so the edit box goes to row 6 / 2 + 1 = 4, across both columns.
    grid->addWidget(otherFields_, at / 2 + 1, 0, 1, 2);
    // Typing a field name ticks Other Fields and clears All; emptying the box takes the tick away.
    connect(otherFields_, &QLineEdit::textEdited, this, [this] {
        const bool hasText = !otherFields_->GetText().empty();
        GetCheck(IdOtherFields).setChecked(hasText);
        if (hasText)
            GetCheck(IdAll).setChecked(false);
    });
    auto* batch = new QCheckBox("Batch &Mode", this);
    SetControlId(*batch, IdBatchMode);
    connect(batch, &QCheckBox::toggled, this, &TMessFindDialog::BatchModeChanged);

    auto* form = new QFormLayout;
    form->addRow("Find &What:", text_);
    auto* buttons = MakeButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    SetControlId(*find_, IdOk);
    SetControlId(*findNext_, IdFindNext);
    find_->setDefault(true);
    buttons->addButton(find_, QDialogButtonBox::ActionRole);
    buttons->addButton(findNext_, QDialogButtonBox::ActionRole);
    connect(find_, &QPushButton::clicked, this, &TMessFindDialog::CmFind);
    connect(findNext_, &QPushButton::clicked, this, &TMessFindDialog::CmFindNext);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addWidget(batch);
    layout->addWidget(buttons);
}

TMessFindDialog::~TMessFindDialog()
{
    // Covers a dialog destroyed without a close event; after a close the saved flag makes this do
    // nothing. The controls can still be read here, because the QWidget base class deletes its
    // children later.
    SaveSettings();
}

QCheckBox& TMessFindDialog::GetCheck(int id) const
{
    // The result is used without a test, so the id must be that of a check box the constructor
    // made.
    return *FindControlAs<QCheckBox>(*this, id);
}

void TMessFindDialog::SetupWindow()
{
    // Find Next needs a criterion that has matched once, so CmFind enables it after a successful
    // search.
    findNext_->setEnabled(false);
    text_->SetText(TQuilletConfig::GetString(kSection, "Text"));
    otherFields_->SetText(TQuilletConfig::GetString(kSection, "OtherFields"));
    const bool all = TQuilletConfig::GetInt(kSection, "All", 1) != 0;
    for (const TFieldCheck& check : kChecks) {
        // All excludes the other boxes: with All and Body both stored as 1, just All is ticked.
        // This keeps the rule that the click handler enforces.
        const bool checked =
            check.id == IdAll ? all : !all && TQuilletConfig::GetInt(kSection, check.key, check.defaultValue) != 0;
        GetCheck(check.id).setChecked(checked);
    }
}

void TMessFindDialog::closeEvent(QCloseEvent* event)
{
    SaveSettings();
    TDialog::closeEvent(event);
}

void TMessFindDialog::SaveSettings() const
{
    if (saved_)
        return;
    TQuilletConfig::WriteString(kSection, "Text", text_->GetText());
    TQuilletConfig::WriteString(kSection, "OtherFields", otherFields_->GetText());
    for (const TFieldCheck& check : kChecks)
        TQuilletConfig::WriteInt(kSection, check.key, GetCheck(check.id).isChecked() ? 1 : 0);
    const_cast<TMessFindDialog*>(this)->saved_ = true;
}

void TMessFindDialog::BatchModeChanged()
{
    const bool batch = GetCheck(IdBatchMode).isChecked();
    find_->setText(batch ? "&Generate" : "&Find");
    findNext_->setVisible(!batch);
}

void TMessFindDialog::BuildCriterion() const
{
    TMessRule& criterion = GetFindCriterion();
    // The criterion still holds the last search, and field names are added one by one, so it must
    // be emptied first.
    criterion.Clear();
    criterion.text = text_->GetText();
    if (GetCheck(IdAll).isChecked()) {
        criterion.flags = RuleAll;
        return;
    }
    // The flags add up: Body and Subject together give RuleBody and RuleFields with the one name
    // "Subject".
    criterion.flags = 0;
    if (GetCheck(IdBody).isChecked())
        criterion.flags |= RuleBody;
    static constexpr std::pair<int, const char*> kNamedFields[] = {
        {IdSubject, "Subject"}, {IdFrom, "From"}, {IdTo, "To"}};
    for (const auto& [id, name] : kNamedFields) {
        if (GetCheck(id).isChecked()) {
            criterion.flags |= RuleFields;
            criterion.AddFieldName(name);
        }
    }
    if (GetCheck(IdOtherFields).isChecked()) {
        criterion.flags |= RuleFields;
        // The names are separated by spaces, and doubled spaces yield no empty name.
        for (const std::string_view name : Split(otherFields_->GetText(), ' '))
            if (const std::string_view word = Trim(name); !word.empty())
                criterion.AddFieldName(word);
    }
}

void TMessFindDialog::CmFind()
{
    if (!listWindow_ || !list_)
        return;
    BuildCriterion();
    if (GetCheck(IdBatchMode).isChecked()) {
        // The dialog closes after the click handler has returned, and stays open for another try
        // when nothing matched.
        if (FindAllMatches(*listWindow_, *list_) > 0)
            QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // The value -1 starts at the current record itself, so pressing Find twice stays on the same
    // match; moving on is left to Find Next.
    findNext_->setEnabled(FindNextMatch(*listWindow_, *list_, -1));
}

void TMessFindDialog::CmFindNext()
{
    // The criterion is used as the last Find built it, even if the controls have changed since.
    // With the caret on row 4 the search starts at row 5.
    if (listWindow_ && list_)
        FindNextMatch(*listWindow_, *list_, list_->GetCaretIndex() + 1);
}

} // namespace quillet
