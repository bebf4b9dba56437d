#pragma once

#include "services/serial_table.h"

#include <string>
#include <string_view>

// The user's signatures, kept in "sig.dat" in the data directory. An account names the one added to its new messages.

namespace quillet {

class TSignature : public TSerialStreamRecord {
public:
    static constexpr TStreamClass kStreamClass{"TSignature", 1};

    explicit TSignature(std::string name = {}, std::string text = {})
        : TSerialStreamRecord(0, std::move(name)), text_(std::move(text))
    {
    }

    /// Plain text, which may hold text macros.
    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    void Write(opstream& stream) const override;
    void Read(ipstream& stream, int version) override;

private:
    std::string text_;
};

class TSigTable : public TSerialTable<TSignature> {
public:
    static constexpr std::string_view kFileName = "sig.dat";

    bool IsLoaded() const { return loaded_; }
    /// Whoever changes the signatures says so, and saves them.
    bool IsModified() const { return modified_; }
    void SetModified() { modified_ = true; }

    /// A failure is shown to the user and gives false.
    bool Save();
    /// A missing file gives an empty table; a damaged one is set aside and reported.
    void Load();

private:
    bool loaded_ = false;
    bool modified_ = false;
};

/// The table that the program shares; not loaded until someone loads it or looks a signature up.
TSigTable& SignatureTable();

/// The signature with that id, or null.
const TSignature* FindSignature(int32_t id);

} // namespace quillet
