#pragma once

#include "platform/date_time.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

/// The state a message's row keeps in its columns: direction, flags, read mark and cabinet.
struct TMessRowState {
    /// Bit 0 of TYPE.
    static constexpr int16_t kOutgoing = 1;
    /// FLAGS values.
    static constexpr int32_t kFlagAnswered = 1;
    static constexpr int32_t kFlagHeld = 4;

    int16_t type = 0;
    int32_t flags = 0;
    /// Incoming: read; outgoing: sent.
    bool read = false;
    std::string cabinetCode;

    bool IsOutgoing() const { return (type & kOutgoing) != 0; }
    bool IsIncoming() const { return !IsOutgoing(); }

    bool operator==(const TMessRowState&) const = default;
};

/// Which row of the message table a message is, the message it answers, its network and when it was sent and
/// received.
class TMessRowIdentity {
public:
    static constexpr int32_t kNoRecord = -1;

    int32_t GetRecordNumber() const { return recordNumber_; }
    void SetRecordNumber(int32_t record) { recordNumber_ = record; }
    const std::string& GetId() const { return id_; }
    void SetId(std::string_view id) { id_ = id; }
    const std::string& GetParentId() const { return parentId_; }
    void SetParentId(std::string_view id) { parentId_ = id; }
    const std::string& GetNet() const { return net_; }
    void SetNet(std::string_view net) { net_ = net; }
    TTime GetSentTime() const { return sent_; }
    void SetSentTime(TTime time) { sent_ = time; }
    TTime GetReceivedTime() const { return received_; }
    void SetReceivedTime(TTime time) { received_ = time; }

    /// No record, no ids, no network, and both times set to `times`.
    void ClearIdentity(TTime times)
    {
        recordNumber_ = kNoRecord;
        id_.clear();
        parentId_.clear();
        net_.clear();
        sent_ = received_ = times;
    }

private:
    int32_t recordNumber_ = kNoRecord;
    std::string id_;
    std::string parentId_;
    std::string net_;
    TTime sent_;
    TTime received_;
};

} // namespace quillet
