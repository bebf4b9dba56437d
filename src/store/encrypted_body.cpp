#include "store/encrypted_body.h"

#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "platform/text.h"
#include "services/cipher.h"
#include "store/quil_message.h"

#include <sstream>

namespace quillet {
namespace {

struct TMimeConversion {
    TBuildMimeParts build;
    TMimePartsToMessage read;
};

TMimeConversion& Conversion()
{
    static TMimeConversion conversion;
    return conversion;
}

/// A deciphered line without its CR and its trailing blanks.
std::string_view TrimmedLine(std::string_view& text)
{
    return TrimRight(TrimRight(TakeLine(text), "\r"));
}

} // namespace

void SetMimeConversion(TBuildMimeParts build, TMimePartsToMessage read)
{
    Conversion() = {std::move(build), std::move(read)};
}

bool EncryptMessageBody(TQuilMessage& message, int16_t method, std::string_view passPhrase)
{
    std::unique_ptr<TMimeObject> tree;
    if (Conversion().build)
        tree = Conversion().build(message, kEncryptMimeOptions);
    if (!tree) {
        message.Properties().encryptionMethod = 0;
        return false;
    }
    std::string text;
    for (TMimeObjectIterator lines(*tree); lines.HasMore();)
        text += Concat(lines.Next(), "\r\n");
    std::istringstream input(std::move(text));
    std::ostringstream output;
    if (!EncipherBody(input, output, method, passPhrase))
        return false;
    TQuilMessBody& body = message.Body();
    body.TakeBuffer(std::move(output).str());
    body.SetType(kEncryptedType, kEncryptedSubtype);
    message.Properties().encryptionMethod = method;
    return true;
}

bool OpenEncryptedMessage(TQuilMessage& message, std::string_view passPhrase)
{
    if (!Conversion().read)
        return false;
    std::ostringstream output;
    {
        iQuilMessBodyStream input(message.Body(), true);
        if (!DecipherBody(input, output, message.Properties().encryptionMethod, passPhrase))
            return false;
    }
    const std::string plain = std::move(output).str();
    std::string_view text = plain;
    TMessFields fields;
    while (!text.empty()) {
        const std::string_view line = TrimmedLine(text);
        if (line.empty())
            break;
        fields.AddLine(line);
    }
    if (!fields.HasValue("Content-Type"))
        return false;
    TMimeObjectReader reader(fields);
    while (!text.empty())
        reader.AddLine(TrimmedLine(text));
    const std::unique_ptr<TMimeObject> tree = reader.Finish();
    if (!tree)
        return false;
    Conversion().read(*tree, message);
    message.Properties().encryptionMethod = 0;
    return true;
}

} // namespace quillet
