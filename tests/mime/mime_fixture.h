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

#include "mime/mime_object.h"
#include "support/scratch.h"

#include <QCryptographicHash>

#include <sys/stat.h>

namespace quillet {

/// Received content goes to a scratch download directory while this lives.
class TDownloadDirectory : public TScratchDirectory {
public:
    TDownloadDirectory() { TMimeObject::SetDownloadDirectory(GetPath()); }
    ~TDownloadDirectory() { TMimeObject::SetDownloadDirectory({}); }
};

inline std::string Sha256(std::string_view bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

/// What a standard mail reader finds in the text: a line for each header and part.
inline std::string ReadWithMailReader(std::string_view wire)
{
    return RunTool("python3", {TestFile("mime/read_mail.py").string()}, wire);
}

inline size_t LongestLine(std::string_view text)
{
    size_t longest = 0;
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        longest = std::max(longest, std::min(end, text.size()));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    }
    return longest;
}

inline bool IsExecutable(const Path& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && (status.st_mode & 0111) != 0;
}

} // namespace quillet
