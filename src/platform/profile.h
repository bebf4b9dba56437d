#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// The text of a profile file: "[Section]" and "Key=value" lines. Names match without regard to case. Values are
/// literal, but for the blanks around them, which are dropped unless the value stands in double quotes. Comments and
/// the order of lines are kept.
class TProfile {
public:
    TProfile() = default;
    explicit TProfile(std::string_view text);

    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    /// The fallback is also given for an empty value.
    int GetInt(std::string_view section, std::string_view key, int fallback = 0) const;
    std::vector<std::string> GetSections() const;
    std::vector<std::string> GetKeys(std::string_view section) const;

    // These tell whether anything changed.

    /// A line break in the value becomes a blank.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool RemoveKey(std::string_view section, std::string_view key);
    bool RemoveSection(std::string_view section);

    std::string ToText() const;

private:
    /// A line without a key is a comment, held in `value`.
    struct Line {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    Section& FindOrAdd(std::string_view name);

    /// The first has no name and holds what stands before any heading.
    std::vector<Section> sections_{1};
};

} // namespace quillet
