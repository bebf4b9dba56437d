#pragma once

#include "platform/text.h"
#include "richtext/tx_reader.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

struct TETFTag {
    /// Upper-case, trimmed.
    std::string name;
    /// The text of a following "<param>" … "</param>", trimmed.
    std::string parameter;
    bool closing = false;
};

/// Splits text/enriched into text, line ends and tags, and hands each tag to the handler of its name.
class TETFParser {
public:
    using THandler = std::function<bool(const TETFTag&)>;

    virtual ~TETFParser() = default;

    void AddHandler(std::string_view name, THandler handler);
    virtual void Parse(std::string_view text);

protected:
    virtual void Text(std::string_view text) = 0;
    virtual bool UnknownTag(const TETFTag&) { return true; }
    virtual void LineBreak() = 0;

private:
    struct TCharacter {
        char value;
        /// "<<" stands for a "<" that opens no tag.
        bool literal;
    };
    std::optional<TCharacter> ReadCharacter();
    std::optional<TETFTag> ReadTag();
    std::string ReadParameter();

    /// By upper-case name.
    std::map<std::string, THandler, std::less<>> handlers_;
    std::string_view text_;
    size_t position_ = 0;
};

class TETFParser_TX : public TETFParser, public TParser_TX {
public:
    explicit TETFParser_TX(TTXDocExternals& externals);

protected:
    void Text(std::string_view text) override;
    void LineBreak() override;

private:
    void BreakIfText();
    void HandleTag(std::string_view name, bool closing, std::string_view parameter = {});
    void Excerpt(const TETFTag& tag);
    void Alignment(const TETFTag& tag);
    void ParaIndent(const TETFTag& tag);
    void On(std::string_view name, std::function<void(const TETFTag&)> handler);

    bool lineHasText_ = false;
    int excerptDepth_ = 0;
};

/// The colour of a "COLOR" parameter: a name, or red, green and blue in hexadecimal.
uint32_t EnrichedColour(std::string_view parameter);

/// The native document of a text/enriched body; empty when it holds no text or the check refuses it.
std::string ConvertEnrichedToTX(std::string_view text, TTXDocExternals& externals);

} // namespace quillet
