#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class ipstream;
class opstream;

/// An ordered list of header fields. Names are matched without regard to case; values are UTF-8 on one line.
class TMessFields {
public:
    /// Bounds on what a received header may make us keep.
    static constexpr size_t kMaxFieldCount = 4096;
    static constexpr size_t kMaxValueBytes = 256 * 1024;

    TMessFields() = default;
    TMessFields(const TMessFields&) = default;
    TMessFields& operator=(const TMessFields&) = default;
    TMessFields(TMessFields&&) noexcept = default;
    TMessFields& operator=(TMessFields&&) noexcept = default;
    virtual ~TMessFields() = default;

    /// One raw header line as received; a line that starts with a blank or a tab continues the last field. Private
    /// fields (names beginning with "_") are dropped, except the importer's "_ImportIn"; so are lines without a name.
    void AddLine(std::string_view rawLine);
    /// Replaces the first field of that name, or appends one; other fields of the name go. A line break becomes a
    /// blank.
    void SetValue(std::string_view name, std::string_view value);
    /// Appends a field even when one of the name is there, as "Received" fields are.
    void AppendValue(std::string_view name, std::string_view value);
    /// Removes every field of that name.
    void RemoveValue(std::string_view name);
    bool HasValue(std::string_view name) const;
    /// The first field of that name, decoded, unfolded, UTF-8; empty when absent.
    std::string GetValue(std::string_view name) const;
    std::vector<std::string> GetValues(std::string_view name) const;
    void Clear();

    size_t GetCount() const { return fields_.size(); }
    bool IsEmpty() const { return fields_.empty(); }
    /// Every field as "Name: value" and CR LF.
    std::string GetHeaderBlock() const;

    /// The account that the message belongs to; -1 for none.
    int32_t GetAccountId() const { return accountId_; }
    void SetAccountId(int32_t id) { accountId_ = id; }

    static constexpr int kBaseVersion = 1;
    /// The fields and the account id in the persistent form that the message streamers embed.
    void WriteBase(opstream& out) const;
    void ReadBase(ipstream& in, int version);

    /// Decodes every field that came in raw, so that the list can be read from any thread.
    void DecodeAll() const;

private:
    friend class TFieldListIterator;

    struct TField {
        std::string name;
        /// Raw fields keep their line as received, folding included, until they are first read.
        mutable std::string value;
        mutable bool raw = false;
    };

    const TField* Find(std::string_view name) const;
    const std::string& Decoded(const TField& field) const;

    std::vector<TField> fields_;
    int32_t accountId_ = -1;
    /// Whether a continuation line belongs to the last field: it came from `AddLine` and was kept.
    bool lastTakesContinuation_ = false;
};

/// Walks the fields of a list in order. The list must outlive it and stay unchanged.
class TFieldListIterator {
public:
    explicit TFieldListIterator(const TMessFields& fields) : fields_(fields) {}

    bool HasMore() const { return at_ < fields_.fields_.size(); }
    void Next() { ++at_; }
    const std::string& GetName() const { return fields_.fields_[at_].name; }
    /// Decoded, as `TMessFields::GetValue` gives it.
    const std::string& GetValue() const { return fields_.Decoded(fields_.fields_[at_]); }

private:
    const TMessFields& fields_;
    size_t at_ = 0;
};

} // namespace quillet
