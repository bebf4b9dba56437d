// Reading the mail files of other programs into the message table.

#include "store/mailbox_import.h"

#include "mime/mess_data.h"
#include "platform/bytes.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store/message_to_mime.h"
#include "store/mime_to_message.h"
#include "store/quil_message.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>

namespace quillet {
namespace {

constexpr std::string_view kImportInField = "_ImportIn";
constexpr std::string_view kSeparator = "From ???@???";
constexpr std::string_view kContainerMagic = "JMF6";
constexpr size_t kContainerHeaderBytes = 84;
constexpr size_t kRecordHeaderBytes = 16;
constexpr size_t kRecordLengthAt = 8;
constexpr size_t kRecordFlagAt = 12;
constexpr std::string_view kContainerCaption = "Error Importing MS Internet Mail Messages";

/// A line as the importers read it: without its carriage return and trailing blanks.
std::string_view TrimLine(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return TrimRight(line, " \t");
}

/// Undoes dot-stuffing.
std::string_view Unstuff(std::string_view line)
{
    return line.size() > 1 && line.front() == '.' ? line.substr(1) : line;
}

/// How the messages of one importer are filed.
struct TImportRule {
    std::string_view cabinet;
    int16_t type = 0;
    bool read = false;
    bool fillFrom = true;
};

/// Collects one message at a time and appends it to the table.
class TImporter {
public:
    TImporter(Data4Mess& table, bool showProgress) : table_(table), showProgress_(showProgress) {}

    void Begin(uint64_t expectedBytes)
    {
        raw_.Reset();
        raw_.SetInitialTextLength(expectedBytes);
        lines_ = 0;
    }
    bool HasLines() const { return lines_ != 0; }
    /// A line of message text; empty lines before the message are passed over.
    void Add(std::string_view line)
    {
        if (lines_ == 0 && line.empty())
            return;
        raw_.AddRawLine(Unstuff(line));
        ++lines_;
    }
    /// The message collected so far, when it has lines. False when the table refused it.
    bool Store(TImportRule rule);
    /// The message's own field decides its direction, and goes before it is stored.
    bool TakeImportInField()
    {
        const bool present = raw_.GetFields().HasValue(kImportInField);
        raw_.GetFields().RemoveValue(kImportInField);
        return present;
    }
    void Finish() { raw_.Finish(); }
    int64_t GetCount() const { return count_; }
    bool Failed() const { return failed_; }

private:
    Data4Mess& table_;
    bool showProgress_;
    TMessData raw_;
    size_t lines_ = 0;
    int64_t count_ = 0;
    bool failed_ = false;
};

bool TImporter::Store(TImportRule rule)
{
    if (lines_ == 0)
        return true;
    if (showProgress_)
        SetProgressText(Concat("Imported ", raw_.GetFields().GetValue("Subject")));
    raw_.SetCabinetCode(rule.cabinet);
    raw_.SetType(rule.type);
    raw_.SetRead(rule.read);
    if (rule.fillFrom && !raw_.GetFields().HasValue("From")) {
        const std::string email = GetSenderAddresses().email;
        if (!email.empty())
            raw_.GetFields().SetValue("From", email);
    }
    TQuilMessage message;
    MessageFromMessData(message, raw_);
    lines_ = 0;
    int32_t record = -1;
    try {
        record = table_.AppendMessage(message);
    } catch (const std::exception&) {
        // Reported once, when the import ends.
    }
    if (record <= 0) {
        failed_ = true;
        return false;
    }
    ++count_;
    return true;
}

void ReportFailure(const TImporter& importer, std::string_view caption)
{
    if (importer.Failed())
        ShowError("The imported messages could not all be stored.", caption);
}

uint64_t FileSizeOf(const Path& file)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

void OpenDisplay(std::optional<TProgressScope>& display, std::string_view title, std::string_view text, uint64_t size)
{
    display.emplace(title, 0, static_cast<int64_t>(size));
    SetProgressText(text);
}

void ShowContainerError(std::string_view text)
{
    ShowMessage(text, kContainerCaption, PromptIcon::Information);
}

/// Splits a record's bytes into the lines of its message.
void AddRecordLines(TImporter& importer, std::string_view bytes)
{
    while (!bytes.empty())
        importer.Add(TrimLine(TakeLine(bytes)));
}

} // namespace

int64_t ImportRfc822File(Data4Mess& table, const Path& file, bool quiet)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return 0;
    constexpr std::string_view kTitle = "Importing OutBox Messages";
    const uint64_t size = FileSizeOf(file);
    std::optional<TProgressScope> display;
    if (!quiet)
        OpenDisplay(display, kTitle, kTitle, size);
    TImporter importer(table, !quiet);
    const auto store = [&importer] {
        if (!importer.HasLines())
            return true;
        importer.Finish();
        const bool incoming = importer.TakeImportInField();
        return importer.Store(incoming ? TImportRule{kInBoxCode, 0, false}
                                       : TImportRule{kOutBoxCode, TMessProperties::kOutgoing, false});
    };
    importer.Begin(size);
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view trimmed = TrimLine(line);
        if (trimmed != ".") {
            importer.Add(trimmed);
            continue;
        }
        if (!store())
            break;
        importer.Begin(size - std::min<uint64_t>(size, static_cast<uint64_t>(in.tellg())));
        if (display)
            SetProgressPosition(in.tellg());
    }
    if (!importer.Failed())
        store();
    ReportFailure(importer, kTitle);
    return importer.GetCount();
}

int64_t ImportEudoraMailbox(Data4Mess& table, const Path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return 0;
    constexpr std::string_view kTitle = "Importing Eudora Messages";
    const uint64_t size = FileSizeOf(file);
    std::optional<TProgressScope> display;
    OpenDisplay(display, kTitle, kTitle, size);
    TImporter importer(table, true);
    constexpr TImportRule kRule{kInBoxCode, 0, true};
    const auto store = [&importer, kRule] {
        if (!importer.HasLines())
            return true;
        importer.Finish();
        return importer.Store(kRule);
    };
    bool inMessage = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view trimmed = TrimLine(line);
        if (trimmed.starts_with(kSeparator)) {
            if (inMessage && !store())
                break;
            inMessage = true;
            const auto at = static_cast<uint64_t>(in.tellg());
            importer.Begin(size - std::min(size, at));
            SetProgressPosition(static_cast<int64_t>(at));
        } else if (inMessage) {
            importer.Add(trimmed);
        }
    }
    if (inMessage && !importer.Failed())
        store();
    ReportFailure(importer, kTitle);
    return importer.GetCount();
}

int64_t ImportMsInternetMail(Data4Mess& table, const Path& file)
{
    std::optional<TFile> in;
    try {
        in.emplace(file, TFile::Mode::Read);
    } catch (const TFileError&) {
        ShowContainerError("File I/O Error");
        return 0;
    }
    std::array<char, kContainerHeaderBytes> header{};
    if (in->ReadAt(0, header) != header.size()) {
        ShowContainerError("File I/O Error");
        return 0;
    }
    if (std::string_view(header.data(), kContainerMagic.size()) != kContainerMagic) {
        ShowContainerError("Not a MS Internet Mail File");
        return 0;
    }
    constexpr std::string_view kTitle = "Importing MS Internet Mail Messages";
    const uint64_t size = in->Size();
    std::optional<TProgressScope> display;
    OpenDisplay(display, kTitle, "Importing MS Internet Mail", size);
    TImporter importer(table, true);
    constexpr TImportRule kRule{kInBoxCode, 0, true, false};
    uint64_t position = kContainerHeaderBytes;
    std::array<char, kRecordHeaderBytes> record{};
    while (in->ReadAt(position, record) == record.size()) {
        const uint32_t length = LoadLittle<uint32_t>(record.data() + kRecordLengthAt);
        const uint32_t flag = LoadLittle<uint32_t>(record.data() + kRecordFlagAt);
        if (flag == 0) {
            position += kRecordHeaderBytes;
            continue;
        }
        // A record must hold at least its own header, or the scan would never get past it.
        if (length < kRecordHeaderBytes)
            break;
        const uint64_t end = std::min<uint64_t>(position + length, size);
        std::string text(static_cast<size_t>(end - std::min(end, position + kRecordHeaderBytes)), '\0');
        text.resize(in->ReadAt(position + kRecordHeaderBytes, text));
        importer.Begin(text.size());
        AddRecordLines(importer, text);
        if (importer.HasLines()) {
            importer.Finish();
            if (!importer.Store(kRule))
                break;
        }
        position += length;
        SetProgressPosition(static_cast<int64_t>(std::min(position, size)));
    }
    ReportFailure(importer, kTitle);
    return importer.GetCount();
}

} // namespace quillet
