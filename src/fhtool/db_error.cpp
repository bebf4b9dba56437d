/*
 * Gives database failures two forms: ReportDbKitError raises a kit error as an exception after
 * noting its code in the context, while TError carries a message, kind, file and line that it can
 * format and show itself.
 */
#include "fhtool/db_error.h"

#include "fhtool/db_context.h"
#include "platform/prompt.h"
#include "platform/text.h"

namespace quillet {

void ReportDbKitError(TDbContext* context, int code, int32_t location, const char* text1, const char* text2,
                      const char* text3)
{
    // Stored before the early return, so a call with code 0 and location 0 clears an earlier error
    // without throwing.
    if (context)
        context->errorCode = code;
    if (code == 0 && location == 0)
        return;
    std::string text = Format("Error %d(%d)\n", code, location);
    for (const char* line : {text1, text2, text3})
        if (line)
            text.append(line).append("\n");
    throw TDbKitError(code, text);
}

TError::TError(std::string message, int kind, std::string file, int32_t line)
    : kind_(kind), message_(std::move(message)), line_(line), file_(std::move(file))
{
}

void TError::Set(std::string message, int kind, std::string file, int32_t line)
{
    message_ = std::move(message);
    kind_ = kind;
    file_ = std::move(file);
    line_ = line;
}

std::string TError::Text() const
{
    std::string text = message_;
    if (!file_.empty())
        text += Concat("\r\nFile :", file_);
    if (line_ != 0)
        text += Format("\r\nLine : %*ld", 7, static_cast<long>(line_));
    return text;
}

std::string TError::Caption() const
{
    return Format("Error : %*d", 4, kind_);
}

void TError::Show() const
{
    ShowMessage(Text(), Caption(), PromptIcon::Warning);
}

} // namespace quillet
