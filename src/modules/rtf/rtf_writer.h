#pragma once

#include <string>
#include <string_view>

namespace quillet {

/// The document as RTF: fonts, colours, sizes, styles, alignment, indents, tabs, links, anchors and PNG and JPEG
/// pictures. Empty when the document holds no block.
std::string WriteRtf(std::string_view document);

} // namespace quillet
