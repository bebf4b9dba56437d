#pragma once

#include "mime/mess_fields.h"
#include "mime/mess_row.h"
#include "platform/date_time.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillet {

class TFile;
class TMimeObject;

/// A message that cannot be put on the wire: an attachment file is missing or unreadable.
class TMimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A raw message: header fields plus a plain text or a tree of MIME parts, with the identity of the row it belongs to.
class TMessData : public TMessRowIdentity {
public:
    /// Bounds on a received message; lines beyond them are not kept.
    static constexpr uint64_t kMaxMessageBytes = 256ull * 1024 * 1024;
    static constexpr size_t kMaxLineBytes = 1024 * 1024;

    TMessData();
    TMessData(const TMessData&) = delete;
    TMessData& operator=(const TMessData&) = delete;
    TMessData(TMessData&&) noexcept;
    TMessData& operator=(TMessData&&) noexcept;
    ~TMessData();

    /// Empties the message: fields, text, tree and identity.
    void Reset();

    /// A hint of the size to come, so that the text grows once; it is bounded.
    void SetInitialTextLength(uint64_t bytes);
    /// One line of the message as received, without its line end.
    void AddRawLine(std::string_view line);
    /// Fields, text or MIME tree become readable. A message whose parts cannot be read is kept as text.
    void Finish();
    /// Lines were left out because the message passed `kMaxMessageBytes`.
    bool IsTruncated() const { return truncated_; }

    TMessFields& GetFields() { return fields_; }
    const TMessFields& GetFields() const { return fields_; }

    bool IsMime() const { return tree_ != nullptr; }
    /// The plain text, UTF-8, when the message is not MIME.
    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    /// The plain text from a block of a file; it is read at once.
    void SetBodyFromFile(const TFile& file, uint64_t offset, uint64_t length);
    /// Empties the text and the tree.
    void ClearBody();
    const TMimeObject* GetMimeTree() const { return tree_.get(); }
    TMimeObject* GetMimeTree() { return tree_.get(); }
    void SetMimeTree(std::unique_ptr<TMimeObject> tree);
    std::unique_ptr<TMimeObject> TakeMimeTree();

    /// The state columns of the row.
    TMessRowState& GetRowState() { return state_; }
    const TMessRowState& GetRowState() const { return state_; }
    std::string GetCabinetCode() const { return state_.cabinetCode; }
    void SetCabinetCode(std::string_view code) { state_.cabinetCode = code; }
    /// Bit 0 set: outgoing.
    int16_t GetType() const { return state_.type; }
    void SetType(int16_t type) { state_.type = type; }
    int32_t GetFlags() const { return state_.flags; }
    void SetFlags(int32_t flags) { state_.flags = flags; }
    /// Incoming: read; outgoing: sent.
    bool GetRead() const { return state_.read; }
    void SetRead(bool read) { state_.read = read; }

    /// The whole message for the wire: CRLF lines, each at most 998 bytes, no dot-stuffing. Headers are encoded and
    /// folded, text carries its charset, and the tree's own Content-* fields stand in for the stored ones. Throws
    /// `TMimeError` when a part's file cannot be read.
    std::string ToWireText() const;

private:
    struct TRawText;

    void FinishAsText(std::string_view body);

    TMessFields fields_;
    std::string text_;
    std::unique_ptr<TMimeObject> tree_;
    std::unique_ptr<TRawText> raw_;
    TMessRowState state_;
    bool truncated_ = false;
};

/// A MIME object read from its header fields and then its lines, as a deciphered body is.
class TMimeObjectReader {
public:
    explicit TMimeObjectReader(const TMessFields& fields);

    /// One line of the content, without its line end.
    void AddLine(std::string_view line) { data_.AddRawLine(line); }
    /// The object: a tree, or a text part when the fields describe no parts.
    std::unique_ptr<TMimeObject> Finish();

private:
    TMessData data_;
};

} // namespace quillet
