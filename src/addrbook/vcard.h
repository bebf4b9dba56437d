#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// One electronic business card: its properties in the order of the text. Values are kept as they stand: no escape
/// is undone and no encoding decoded. Names are looked up without regard to case.
class TVCard {
public:
    struct TParam {
        std::string name;
        std::string value;
    };

    class TProp {
    public:
        explicit TProp(std::string_view name);

        /// Adds "NAME" or "NAME=value"; false, and nothing added, when the name is empty.
        bool ParseParam(std::string_view text);
        bool HasParam(std::string_view name) const { return FindParam(name) != nullptr; }
        std::string GetParamValue(std::string_view name) const;
        const TParam* FindParam(std::string_view name) const;
        bool operator==(const TProp& other) const { return name == other.name; }

        std::string name;
        std::vector<TParam> params;
        std::string value;
    };

    TVCard() = default;
    explicit TVCard(std::string_view text) { ReadFromString(text); }

    /// Reads the next card; false when the stream ends before a card begins.
    bool Read(std::istream& stream);
    bool ReadFromString(std::string_view text);
    void Clear() { props_.clear(); }

    bool HasProperty(std::string_view name) const { return FindProperty(name) != nullptr; }
    const TProp* FindProperty(std::string_view name) const;
    std::string GetValue(std::string_view name) const;
    const TParam* FindParam(std::string_view property, std::string_view param) const;
    bool HasPropertyParam(std::string_view property, std::string_view param) const;
    std::string GetParamValue(std::string_view property, std::string_view param) const;

    const std::vector<TProp>& Properties() const { return props_; }

private:
    bool FindStart(std::istream& stream);
    void ReadProperty(std::string line);

    std::vector<TProp> props_;
};

/// A line of a text file without its LF; at most `limit` bytes are kept of a longer one, the rest is passed over.
/// False at the end of the stream.
bool ReadBoundedLine(std::istream& stream, std::string& line, size_t limit);

/// The longest line that an importer reads whole.
inline constexpr size_t kMaxImportLine = 64 * 1024;

} // namespace quillet
