/*
 * Carries out the message list's menu commands on the selected records. AddMessageCommands ties
 * commands to their methods and to the conditions that enable them. The methods that change
 * records hand a step to ForEachSelected, which runs it over the selection and then puts the caret
 * and the message pane right again. Steps share one message table with a single current record, so
 * a step makes its record current with Go before it reads or changes it. Printing and exporting
 * change no record and walk the selection themselves. The choosers for cabinets and templates can
 * be replaced, so a command does not depend on one particular dialog.
 */
#include "mime/mess_data.h"
#include "msgwin/edit_frame.h"
#include "msgwin/mail_edit_dlg.h"
#include "platform/file.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/notifier.h"
#include "services/ui/main_window.h"
#include "shell/find_dialog.h"
#include "shell/mess_list_win.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store/mess_cache.h"
#include "store/message_to_mime.h"
#include "store/quil_message.h"
#include "store/skein.h"
#include "store/templates.h"
#include "store/ui/cabinet_dialogs.h"
#include "store/ui/print_mess.h"
#include "store/ui/template_dialogs.h"
#include "store/uudecode.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include <fstream>

namespace quillet {

namespace {

// Flag values are single bits of the record's flags, set with OR and cleared with a mask: a
// message both replied to and held has 1 | 4 = 5.
constexpr int32_t kHeldFlag = 4;
constexpr int32_t kRepliedFlag = 1;
/// The least transfer encoding of rich text forms in a file.
constexpr int16_t kFileEncodingFloor = 1;

/// The directory of the last file chosen for an export, shared by every list.
QString& LastExportDirectory()
{
    // Empty until the first export of this run; after that the file dialog starts in the directory
    // chosen last.
    static QString directory;
    return directory;
}

/// Appends a line with its dot doubled when it begins with one, as a line of its own could end the message.
void AppendStuffedLine(std::string& out, std::string_view line)
{
    // A line "." becomes ".." and ".sig" becomes "..sig", so a line with a single dot can come
    // from the end of ExportText alone.
    if (line.starts_with('.'))
        out += '.';
    out.append(line).append("\r\n");
}

/// The message in its wire form, each line dot-stuffed, closed by a lone dot and an empty line. MIME forms carry long
/// lines with soft breaks, so that nothing is cut and an import gets the same text back.
std::string ExportText(TQuilMessage& message)
{
    TMessData raw;
    MessageToMime(raw, message, kFileEncodingFloor);
    const std::string wire = raw.ToWireText();
    std::string out;
    // An estimate that saves reallocations: one byte in 64 for doubled dots and 8 for the closing
    // lines, so 6400 bytes reserve 6508. With more dots the string simply grows.
    out.reserve(wire.size() + wire.size() / 64 + 8);
    std::string_view rest = wire;
    bool inHeader = true;
    // TakeLine shortens rest from the front, which is what ends the loop. The lines are views into
    // wire, which therefore has to stay unchanged until the loop is done.
    while (!rest.empty()) {
        const std::string_view line = TakeLine(rest);
        if (inHeader && line.empty()) {
            inHeader = false;
            out += "\r\n";
            continue;
        }
        AppendStuffedLine(out, line);
    }
    // A message that is all header had no empty line to end it. One is added here, or the closing
    // dot would follow directly on the header lines.
    if (inHeader)
        out += "\r\n";
    out += ".\r\n\r\n";
    return out;
}

// Holds the chooser in a function-local static, so it is ready at first use whatever the order of
// initialization, and the returned reference lets SetCabinetChooser replace it.
TCabinetChooser& CabinetChooser()
{
    static TCabinetChooser chooser = BrowseForFilingCabinet;
    return chooser;
}

TTemplateChooser& TemplateChooser()
{
    static TTemplateChooser chooser = ChooseMessageTemplate;
    return chooser;
}

} // namespace

// An empty function brings back ChooseMessageTemplate. The holder is thus never left empty, and
// CmReplyWithTemplate can call it without a test.
void SetTemplateChooser(TTemplateChooser chooser)
{
    TemplateChooser() = chooser ? std::move(chooser) : TTemplateChooser(ChooseMessageTemplate);
}

void SetCabinetChooser(TCabinetChooser chooser)
{
    CabinetChooser() = chooser ? std::move(chooser) : TCabinetChooser(BrowseForFilingCabinet);
}

// Gives a reference to the holder itself, so a later SetCabinetChooser also changes what a kept
// reference calls.
const TCabinetChooser& GetCabinetChooser()
{
    return CabinetChooser();
}

void TMessListWin::AddMessageCommands()
{
    const auto hasSelection = [this] { return HasSelection(); };
    // Evaluated when the command's state is asked for and not when it is added, so it follows the
    // cabinet shown at that moment.
    const auto selectionOutsideTrash = [this] { return HasSelection() && cabinetCode_ != kTrashCode; };
    commands_.Add(Command::DeleteMessages, this, &TMessListWin::CmDelete)
        .EnabledIf(hasSelection)
        .Updates([this](TCommandState& state) { state.text = cabinetCode_ == kTrashCode ? "Undelete" : "Delete"; });
    commands_.Add(Command::MoveMessages, this, &TMessListWin::CmMove).EnabledIf(selectionOutsideTrash);
    commands_.Add(Command::Print, this, &TMessListWin::PrintSelected).EnabledIf(hasSelection);
    commands_.Add(Command::Export, this, &TMessListWin::CmExport).EnabledIf(hasSelection);
    commands_.Add(Command::Resend, this, &TMessListWin::CmResend)
        .EnabledIf(hasSelection)
        .Updates([](TCommandState& state) { state.text = "Resend/Unsend/Read/Unread"; });
    // Has no enabling condition; with nothing selected ForEachSelected returns at once. Working
    // out the check mark moves the shared table to the caret's record, so code that relies on the
    // table's position must not expect it to survive a command update.
    commands_.Add(Command::KeepUnread, this, &TMessListWin::CmKeepUnread).Updates([this](TCommandState& state) {
        state.text = cabinetCode_ == kOutBoxCode ? "Hold" : "Keep Unread";
        Data4Mess& table = skein_.GetMessageTable();
        const int32_t record = list_->GetCurrentRecordId();
        state.checked = record > 0 && table.Go(record) == 0 && (table.GetFlags() & kHeldFlag) != 0;
    });
    commands_.Add(Command::ReplyWithTemplate, this, &TMessListWin::CmReplyWithTemplate)
        .EnabledIf(selectionOutsideTrash);
    // The close waits for the event loop, so the command has returned before the frame goes. With
    // the frame as context object, the timer does nothing if the frame is destroyed first.
    commands_.Add(Command::Exit, [] {
        if (QWidget* frame = GetMainWindow())
            QTimer::singleShot(0, frame, &QWidget::close);
    });
    commands_.Add(Command::DecodeUUE, this, &TMessListWin::CmDecodeUUE).EnabledIf(selectionOutsideTrash);
    commands_.Add(Command::EditFind, this, &TMessListWin::CmFind);
    commands_.Add(Command::EditFindNext, this, &TMessListWin::CmFindNext);
}

// Runs the step over a copy of the selected ids taken beforehand, since deleting or moving can
// take rows out of the list while the loop runs. An empty selection returns before any progress or
// notice.
void TMessListWin::ForEachSelected(const std::function<void(int32_t record)>& step, std::string_view progressText)
{
    const std::vector<int32_t> records = GetSelectedRecordIds();
    if (records.empty())
        return;
    const int caret = std::max(list_->GetCaretIndex(), 0);
    // For several records the list stops painting until the end, so it does not redraw after each
    // one.
    const bool many = records.size() > 1;
    if (many)
        list_->setUpdatesEnabled(false);
    ForEachMessageRecord(
        skein_.GetMessageTable(), [&step](int32_t record, int32_t) { step(record); }, records, progressText);
    if (many) {
        list_->setUpdatesEnabled(true);
        list_->viewport()->update();
    }
    // The caret keeps its row number rather than its message: with the caret on row 7 and 5 rows
    // left, row min(7, 4) = 4 becomes current. An emptied list gets no current row.
    if (list_->GetCount() > 0)
        list_->SetCurrentRow(std::min(caret, list_->GetCount() - 1));
    NotifyMessagePane();
    RequestCommandUpdate();
}

// The same toggle deletes and undeletes; the cabinet shown decides the wording of the question and
// the progress text.
void TMessListWin::CmDelete()
{
    const bool trash = cabinetCode_ == kTrashCode;
    const std::string_view question =
        trash ? "Really Undelete selected messages\r\nto their respective InBox/Sent cabinets"
              : "Really delete selected messages";
    if (!AskYesNo(question, "Delete Message"))
        return;
    Data4Mess& table = skein_.GetMessageTable();
    ForEachSelected(
        [&table](int32_t record) {
            // The toggle works on the table's current record. If Go fails the record is skipped,
            // as otherwise the change could hit a different one.
            if (table.Go(record) == 0)
                table.ToggleDeleted();
        },
        trash ? "Undeleting Messages" : "Deleting Messages");
}

// Trailing blanks are cut from the code before it is compared. False means there was nothing to
// do, because the code is empty or names the cabinet already shown; true means the move was run,
// not that every record was moved.
bool TMessListWin::MoveSelectedTo(std::string_view code)
{
    const std::string target(TrimRight(code));
    if (target.empty() || target == cabinetCode_)
        return false;
    Data4Mess& table = skein_.GetMessageTable();
    ForEachSelected([&table, &target](int32_t record) { table.MoveToCabinet(record, target); }, "Moving messages ...");
    return true;
}

void TMessListWin::CmMove()
{
    const std::string code(TrimRight(GetCabinetChooser()("Move Messages to Cabinet ?")));
    if (!code.empty() && code != cabinetCode_)
        MoveSelectedTo(code);
}

// Reads the messages into memory first, so printing does not depend on where the table stands. The
// vector of unique pointers owns them and must outlive PrintMessages, which gets plain pointers.
// Records that cannot be read are left out.
void TMessListWin::PrintSelected()
{
    Data4Mess& table = skein_.GetMessageTable();
    std::vector<std::unique_ptr<TQuilMessage>> messages;
    for (const int32_t record : GetSelectedRecordIds()) {
        auto message = std::make_unique<TQuilMessage>();
        if (table.IsValidRecord(record) && table.Go(record) == 0 && table.ReadMessage(*message))
            messages.push_back(std::move(message));
    }
    if (messages.empty())
        return;
    std::vector<const TQuilMessage*> printed;
    printed.reserve(messages.size());
    for (const auto& message : messages)
        printed.push_back(message.get());
    PrintMessages(printed, kPrintMessagesTitle, true);
}

void TMessListWin::CmExport()
{
    const QString chosen = QFileDialog::getSaveFileName(GetDialogParent(), "Export", LastExportDirectory());
    if (chosen.isEmpty())
        return;
    // Remembered before the export runs, so the directory is kept even when writing fails.
    LastExportDirectory() = QFileInfo(chosen).absolutePath();
    ExportSelectedTo(FromQ(chosen));
}

// Writes the selected messages one after another into a single file, replacing what it held.
// Records that cannot be read are passed over and do not make the result false.
bool TMessListWin::ExportSelectedTo(const std::string& fileName)
{
    // Binary mode keeps the CRLF line ends as ExportText made them; text mode would turn them into
    // CR CR LF on Windows.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) {
        ShowError("Could not open file", fileName);
        return false;
    }
    Data4Mess& table = skein_.GetMessageTable();
    for (const int32_t record : GetSelectedRecordIds()) {
        TQuilMessage message;
        if (!table.IsValidRecord(record) || table.Go(record) != 0 || !table.ReadMessage(message))
            continue;
        std::string text;
        // A message that cannot be converted ends the export. The messages written before it stay
        // in the file.
        try {
            text = ExportText(message);
        } catch (const std::exception& error) {
            ShowError(Concat("The message \"", message.GetHeaderValue("Subject"), "\" could not be exported:\r\n",
                             error.what()),
                      fileName);
            return false;
        }
        // Leaving the loop is enough here: the stream stays in its failed state, and the check
        // after the loop reports it.
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size())))
            break;
    }
    // Buffered data may fail to reach the disk only at the flush or the close, so both are checked
    // before success is reported.
    if (!out.flush() || (out.close(), out.fail())) {
        ShowError("Could not write file", fileName);
        return false;
    }
    return true;
}

// Flips each record by itself, so a mixed selection stays mixed: read messages become unread and
// unread ones read.
void TMessListWin::CmResend()
{
    if (!AskYesNo("Really resend/unsend selected messages", "Resend/Unsend Messages"))
        return;
    Data4Mess& table = skein_.GetMessageTable();
    ForEachSelected(
        [&table](int32_t record) {
            if (table.Go(record) == 0)
                table.ToggleRead();
        },
        "Redoing Messages");
}

// Toggles the held bit record by record. Incoming messages also change their read state, while for
// outgoing ones only the bit changes. The other bits are kept: flags 5 become 1 on release, and 1
// becomes 5 on holding.
void TMessListWin::CmKeepUnread()
{
    Data4Mess& table = skein_.GetMessageTable();
    ForEachSelected(
        [&table](int32_t record) {
            if (table.Go(record) != 0)
                return;
            const int32_t flags = table.GetFlags();
            const bool incoming = table.IsIncoming();
            if ((flags & kHeldFlag) != 0) {
                // The flag goes first, since the store keeps a held message unread.
                table.SetFlags(flags & ~kHeldFlag);
                if (incoming && !table.GetRead())
                    table.SetRead(true);
            } else {
                // Marked unread before the held bit is set, the reverse of the order used for
                // releasing.
                if (incoming && table.GetRead())
                    table.SetRead(false);
                table.SetFlags(flags | kHeldFlag);
            }
            // The notice goes out only after the record is written, so windows that read it again
            // find the new state.
            if (table.FlushData() != 0) {
                ShowError("The message could not be written.", "Keep Unread");
                return;
            }
            TDBWin::NotifyChange(Notice::RowChanged, Audience::Messages, record);
        },
        "Holding Messages");
}

void TMessListWin::CmReplyWithTemplate()
{
    const std::string file = TemplateChooser()(this);
    if (file.empty())
        return;
    // One template for the whole program, emptied after each use.
    static TMessTemplate shared;
    if (!shared.ReadFile(file))
        return;
    Data4Mess& table = skein_.GetMessageTable();
    ForEachSelected(
        [this, &table](int32_t record) {
            if (!GetMainWindow())
                return;
            // Both the template and the reply headers read the original through this reference, so
            // it has to live until they are done. A record without a message gets no editor.
            const TMessCacheRef ref(record, true);
            if (!ref)
                return;
            skeinChild* frame = nullptr;
            TEMailEditDlg* editor = CreateMailEditWindow(this, &frame);
            editor->SetupMessage(record, -1, 0, false);
            ApplyTemplate(shared, editor->Message(), ref.Get());
            SetReplyHeaders(shared, editor->Message(), ref.Get());
            // Go comes after the editor work, so the flag lands on this record wherever those
            // calls left the table. The message counts as replied to once its editor is made,
            // before anything is sent.
            if (table.Go(record) == 0) {
                table.SetFlags(table.GetFlags() | kRepliedFlag);
                if (table.FlushData() == 0)
                    TDBWin::NotifyChange(Notice::RowChanged, Audience::Messages, record);
            }
            // Shown last, so the window appears with its text and headers already filled in.
            frame->show();
        },
        "Generating replies");
    shared.Clear();
}

void TMessListWin::CmDecodeUUE()
{
    Data4Mess& table = skein_.GetMessageTable();
    const Path downloads(skein_.GetDownloadDir());
    // Counts over all selected messages, since the step captures it by reference; the closing
    // prompt reports the sum.
    int decoded = 0;
    ForEachSelected(
        [&](int32_t record) {
            TQuilMessage message;
            if (table.Go(record) != 0 || !table.ReadMessage(message) || !message.Body().HasContent())
                return;
            std::vector<Path> files;
            // One body may hold several files: each call goes on where the last one stopped, until
            // one does not succeed. The stream is gone before the message is changed below.
            if (auto stream = message.Body().OpenTextStream(false)) {
                Path file;
                while (*stream && UudecodeToFile(*stream, downloads, file) == kUudecodeOk)
                    files.push_back(file);
            }
            if (files.empty())
                return;
            decoded += static_cast<int>(files.size());
            for (const Path& file : files)
                message.AttachFile(file.string());
            // The record is made current again before writing, so the message goes back to its own
            // record even if the table has moved since it was read.
            if (table.Go(record) != 0 || !table.WriteMessage(message)) {
                ShowError("The decoded files could not be added to the message.", "Decode UUE Files");
                return;
            }
            TDBWin::NotifyChange(Notice::RowChanged, Audience::Messages, record);
        },
        "Decoding Messages");
    ShowMessage(decoded > 0 ? Concat("Decoded ", std::to_string(decoded), " files") : std::string("No files found"),
                "Decode UUE Files", PromptIcon::Warning);
}

// show() returns at once, so the dialog has to outlive this call; findDialog_ keeps hold of it for
// later.
void TMessListWin::CmFind()
{
    auto* dialog = new TMessFindDialog(*this, *list_);
    findDialog_ = dialog;
    dialog->show();
}

void TMessListWin::CmFindNext()
{
    // Starts one row below the caret, so a message just found is not found again. An index of -1
    // starts the search at row 0.
    FindNextMatch(*this, *list_, list_->GetCaretIndex() + 1);
}

} // namespace quillet
