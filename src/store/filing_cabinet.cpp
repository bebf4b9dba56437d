#include "store/filing_cabinet.h"

#include "platform/text.h"

#include <array>

namespace quillet {
namespace {

struct TSystemCabinet {
    std::string_view code;
    std::string_view name;
    std::string_view orderKey;
};

constexpr std::array kSystemCabinets{
    TSystemCabinet{kTrashCode, "Trash", "0"},   TSystemCabinet{kSpamCode, "Spam", "1"},
    TSystemCabinet{kAllCode, "All", "2"},       TSystemCabinet{kSentCode, "Sent", "3"},
    TSystemCabinet{kOutBoxCode, "OutBox", "4"}, TSystemCabinet{kInBoxCode, "InBox", "5"},
};

constexpr unsigned char kFirstSystemKey = '0';
constexpr unsigned char kLastSystemKey = '5';

} // namespace

std::string NormalizeCabinetCode(std::string_view code, bool incoming)
{
    const std::string_view trimmed = TrimRight(code);
    if (trimmed.size() < kCabinetCodeLength)
        return std::string(incoming ? kInBoxCode : kOutBoxCode);
    return std::string(trimmed);
}

TFilingCabinet::TFilingCabinet(int32_t id, std::string orderKey, std::string code, int32_t unread, bool highlight)
    : TTreeSerialStreamRecord(id), orderKey_(std::move(orderKey)), code_(std::move(code)), highlight_(highlight)
{
    SetUnreadCount(unread);
}

int32_t TFilingCabinet::GetValue() const
{
    if (orderKey_.empty())
        return 0;
    const auto key = static_cast<unsigned char>(orderKey_.front());
    // The system keys run from the Trash ("0") to the InBox ("5"); the tree lists the InBox first.
    if (key >= kFirstSystemKey && key <= kLastSystemKey)
        return kFirstSystemKey + kLastSystemKey - key;
    return key;
}

void TFilingCabinet::Write(opstream& stream) const
{
    TTreeSerialStreamRecord::Write(stream);
    stream.WriteString(orderKey_);
    stream.WriteString(code_);
    stream.WriteLong(unread_);
    stream.WriteBool(highlight_);
}

void TFilingCabinet::Read(ipstream& stream, int version)
{
    TTreeSerialStreamRecord::Read(stream, version);
    orderKey_ = stream.ReadString();
    code_ = stream.ReadString();
    SetUnreadCount(stream.ReadLong());
    highlight_ = stream.ReadBool();
}

TFilingCabinetTable::TFilingCabinetTable() = default;
TFilingCabinetTable::~TFilingCabinetTable() = default;

TFilingCabinet* TFilingCabinetTable::FindByCode(std::string_view code) const
{
    const std::string_view wanted = TrimRight(code);
    for (TFilingCabinet& cabinet : *this)
        if (cabinet.GetCode() == wanted)
            return &cabinet;
    return nullptr;
}

std::string TFilingCabinetTable::NewCode() const
{
    for (int number = 1;; ++number) {
        std::string code = Format("%04X", number);
        if (!FindByCode(code))
            return code;
    }
}

TFilingCabinet& TFilingCabinetTable::AddSystemCabinet(std::string_view code, std::string_view name,
                                                      std::string_view orderKey)
{
    TFilingCabinet* cabinet = FindByCode(code);
    if (!cabinet)
        cabinet = Find(Add(TFilingCabinet(0, std::string(orderKey), std::string(code))));
    cabinet->SetName(std::string(name));
    cabinet->SetOrderKey(orderKey);
    return *cabinet;
}

void TFilingCabinetTable::AddSystemCabinets()
{
    for (const TSystemCabinet& system : kSystemCabinets)
        AddSystemCabinet(system.code, system.name, system.orderKey);
}

TFilingCabinet& TFilingCabinetTable::AddCabinet(std::string_view name, int32_t parentId)
{
    TFilingCabinet cabinet(0, std::string(TFilingCabinet::kUserOrderKey), NewCode());
    cabinet.SetName(std::string(name));
    cabinet.SetParentID(parentId);
    return *Find(Add(std::move(cabinet)));
}

bool TFilingCabinetTable::Save()
{
    if (!SaveToFile(kFileName)) {
        unsaved_ = true;
        return false;
    }
    unsaved_ = false;
    return true;
}

void TFilingCabinetTable::RequestSave()
{
    unsaved_ = true;
    if (batchDepth_ == 0)
        save_.Request();
}

TCabinetSaveBatch::~TCabinetSaveBatch()
{
    if (--table_.batchDepth_ == 0)
        table_.SaveIfChanged();
}

} // namespace quillet
