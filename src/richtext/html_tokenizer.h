#pragma once

#include "platform/file.h"
#include "platform/text.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

struct THTMLAttribute {
    /// Upper-case.
    std::string name;
    /// Upper-case unless it was written in quotes.
    std::string value;
    bool quoted = false;
};

struct THTMLTag {
    std::string name;
    bool closing = false;
    /// Sorted by name; attributes of one name stand in the order written.
    std::vector<THTMLAttribute> attributes;

    void AddAttribute(THTMLAttribute attribute);
    bool HasAttribute(std::string_view name) const { return Find(name) != nullptr; }
    /// The value, or empty.
    std::string GetAttribute(std::string_view name) const;

private:
    const THTMLAttribute* Find(std::string_view name) const;
};

/// Fills the table of named character entities from lines "name,code", a code from 1 to 255 in Windows-1252.
/// False, with the table as it was, when the file cannot be read.
bool LoadHTMLEntities(const Path& file);
/// The character of an entity name, matched with case; -1 when the table has none.
int LookupHTMLEntity(std::string_view name);

/// A colour from an attribute value: "#rrggbb" or a name; 0x40000000 when it gives none.
uint32_t HTMLColour(std::string_view value);

/// Splits HTML into tags and runs of text, decodes character references and drops what stands inside "TITLE",
/// "HEAD", "SCRIPT" and "STYLE". Each tag goes to the handler of its name, each run of text to `Text`.
class THTMLParser {
public:
    using THandler = std::function<bool(const THTMLTag&)>;

    THTMLParser();
    virtual ~THTMLParser() = default;

    void AddHandler(std::string_view name, THandler handler);
    virtual void Parse(std::string_view html);

protected:
    virtual void Text(std::string_view text) = 0;
    virtual bool UnknownTag(const THTMLTag&) { return true; }
    virtual bool BaseFont(const THTMLTag& tag);

    bool lineHasText_ = false;
    int baseFontSize_ = 3;
    uint32_t baseColour_ = 0;

private:
    void ReadText(std::string& run);
    void AppendPiece(std::string& run, std::string_view piece);
    void ReadReference(std::string& run);
    std::optional<THTMLTag> ReadTag();
    void Dispatch(const THTMLTag& tag);

    /// By upper-case name.
    std::map<std::string, THandler, std::less<>> handlers_;
    std::string_view html_;
    size_t position_ = 0;
    int hiddenDepth_ = 0;
    int scriptDepth_ = 0;
};

} // namespace quillet
