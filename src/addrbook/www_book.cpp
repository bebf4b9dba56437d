/*
 * Keeps web addresses with their descriptions as serial records, settles small questions for the
 * list dialog, and stores the typed addresses in the configuration. The history lives under the
 * keys url0 to url19: `ReadUrlHistory` gathers it, and `WriteUrlHistory` puts the whole set back.
 */
#include "addrbook/www_book.h"

#include "platform/text.h"
#include "services/config.h"

#include <algorithm>

namespace quillet {
namespace {

constexpr std::string_view kHistorySection = "History";

std::string HistoryKey(int index)
{
    return Format("url%d", index);
}

} // namespace

TURLRecord::TURLRecord(std::string description, std::string_view address)
    : TSerialStreamRecord(0, std::move(description)), url(Trim(address))
{
}

std::string TURLRecord::GetDisplayText() const
{
    return Concat(GetName(), GetName().empty() ? "" : ", ", url);
}

void TURLRecord::Write(opstream& stream) const
{
    // `Read` takes the fields in this same order, base first and then the address, so both must
    // change together.
    WriteSerialRecordBase(stream);
    stream.WriteString(url);
}

void TURLRecord::Read(ipstream& stream, int /*version*/)
{
    ReadSerialRecordBase(stream);
    url = stream.ReadString();
}

void TURLTable::Load(const Path& path)
{
    // Anything but a full load empties the table, so entries from an earlier load do not linger.
    if (LoadFromFile(path) != LoadResult::Loaded)
        Clear();
}

std::string UrlDeleteQuestion(const TURLRecord& record)
{
    return Concat("Really delete WWW Address <", record.GetDisplayText(), "> ?");
}

bool CanConfirmUrlList(size_t entryCount, std::string_view addressText)
{
    return entryCount == 0 || !addressText.empty();
}

int RowAfterUrlDeletion(size_t remainingCount)
{
    // With 3 entries left this gives row 2; with none it gives -1.
    return static_cast<int>(remainingCount) - 1;
}

std::vector<std::string> ReadUrlHistory()
{
    std::vector<std::string> history;
    for (int i = 0; i < kUrlHistorySize; ++i) {
        const std::string url(Trim(TQuilletConfig::GetString(kHistorySection, HistoryKey(i))));
        // Gaps between the keys are passed over, and of equal addresses the first keeps its place.
        if (!url.empty() && std::ranges::find(history, url) == history.end())
            history.push_back(url);
    }
    return history;
}

void WriteUrlHistory(const std::vector<std::string>& listed, std::string_view newAddress)
{
    std::vector<std::string> history;
    for (size_t i = 0; i < listed.size() && i < static_cast<size_t>(kUrlHistorySize); ++i) {
        if (const std::string_view url = Trim(listed[i]); !url.empty())
            history.emplace_back(url);
    }
    const std::string added(Trim(newAddress));
    // With 20 addresses kept already, the new one lands at index 20, which the loop below does not
    // write.
    if (!added.empty() && std::ranges::find(history, added) == history.end())
        history.push_back(added);
    // Goes over all 20 keys, removing the unused ones, so that a shorter history leaves no old
    // address behind.
    for (int i = 0; i < kUrlHistorySize; ++i) {
        if (static_cast<size_t>(i) < history.size())
            TQuilletConfig::WriteString(kHistorySection, HistoryKey(i), history[static_cast<size_t>(i)]);
        else
            TQuilletConfig::RemoveKey(kHistorySection, HistoryKey(i));
    }
}

} // namespace quillet
