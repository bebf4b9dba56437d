#pragma once

#include <string>
#include <string_view>

// How the reading window quotes the text that a reply or a forward takes over.

namespace quillet {

/// The marker read backwards, each opening bracket of "(", "<", "[" and "{" and the ">" turned the other way:
/// ">>" gives "<<", "([" gives "])".
std::string MirrorQuoteMarker(std::string_view marker);

/// RTF in which a group with the prefix starts every paragraph and every line wrapped at a blank past the width.
/// Groups that hold no text of the document (fonts, colours, styles, information and those marked "\*") pass
/// unchanged, and a control word or symbol is never split.
std::string QuoteRichText(std::string_view rtf, std::string_view prefix, int width);

} // namespace quillet
