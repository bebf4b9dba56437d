#pragma once

#include "richtext/html_tokenizer.h"
#include "richtext/tx_reader.h"

#include <string>
#include <string_view>

namespace quillet {

/// Gives each HTML tag its effect on the document being built.
class THTMLParser_TX : public THTMLParser, public TParser_TX {
public:
    explicit THTMLParser_TX(TTXDocExternals& externals);

protected:
    void Text(std::string_view text) override { AddText(text); }

private:
    void LineBreak();
    void BreakIfText();
    void PushFont();
    void PopFont();
    void Cell(const THTMLTag& tag);
    void Table(const THTMLTag& tag);
    void Row(const THTMLTag& tag);
    void Base(const THTMLTag& tag);
    void BlockQuote(const THTMLTag& tag);
    void Font(const THTMLTag& tag);
    void Image(const THTMLTag& tag);
    void Anchor(const THTMLTag& tag);
    void Paragraph(const THTMLTag& tag);
    void List(const THTMLTag& tag);
    void ListItem(const THTMLTag& tag);
    void DefinitionList(const THTMLTag& tag);
    void Heading(const THTMLTag& tag);
    void Centre(const THTMLTag& tag);
    void Rule();
    /// Registers a handler that handles every tag of its name.
    void On(std::string_view name, void (THTMLParser_TX::*handler)(const THTMLTag&));
    template <class Handler>
    void On(std::string_view name, Handler handler)
    {
        AddHandler(name, [this, handler](const THTMLTag& tag) {
            handler(*this, tag);
            return true;
        });
    }

    std::string baseUrl_;
};

/// The native document of an HTML body; empty when it holds no text or the check refuses it. A refused document
/// leaves its fault in "tx.log" and its bytes in "debug.tx" in the working directory.
std::string ConvertHTMLToTX(std::string_view html, TTXDocExternals& externals);

} // namespace quillet
