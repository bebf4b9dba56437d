#pragma once

#include "mime/mess_data.h"

#include <string>
#include <string_view>

namespace quillet {

/// A raw message from text whose lines end in LF or CR LF.
inline void ParseInto(TMessData& message, std::string_view text)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        message.AddRawLine(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    message.Finish();
}

} // namespace quillet
