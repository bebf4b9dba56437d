#pragma once

#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "platform/text.h"
#include "richtext/html_reader.h"
#include "richtext/tx_externals.h"
#include "store/quil_message.h"

#include <string>
#include <string_view>

namespace quillet {

/// A native document made from a little HTML.
inline std::string DocumentOf(std::string_view html)
{
    TTXDocExternals externals;
    return ConvertHTMLToTX(html, externals);
}

/// "type/subtype" of every part of a tree, multiparts as "type/subtype(" ... ")", in tree order.
inline std::string TreeShape(const TMimeObject& part)
{
    std::string shape = ToLower(Concat(part.GetType(), "/", part.GetSubtype()));
    if (!part.IsMultipart())
        return shape;
    shape += "(";
    for (size_t at = 0; at < part.GetCount(); ++at)
        shape += Concat(at == 0 ? "" : " ", TreeShape(part.GetPart(at)));
    return shape + ")";
}

/// A raw message from the text of a whole message, as a session hands it in.
inline void ReceiveInto(TMessData& raw, std::string_view text)
{
    while (!text.empty())
        raw.AddRawLine(TakeLine(text));
    raw.Finish();
}

} // namespace quillet
