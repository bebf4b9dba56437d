/*
 * Replaces "$" macros in a single pass from left to right. ExpandMacros offers each "$" to the
 * caller's hook first and otherwise asks GetTextMacroValue for the character after it. Values go
 * straight to the result and are not scanned again, so a "$" inside a name or header value stays
 * literal. Signatures and plain texts use the same path without a hook.
 */
#include "store/text_macros.h"

#include "platform/date_time.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "store/account.h"
#include "store/signatures.h"

#include <QtGlobal>

#include <sys/utsname.h>

namespace quillet {
namespace {

/// The texts that do not change while the program runs.
struct TProgramTexts {
    std::string version = Concat("Quillet for Windows 3.1", " ", "Release Vs 2.7");
    std::string toolkitVersion = Concat(std::to_string(QT_VERSION_MAJOR), ".", std::to_string(QT_VERSION_MINOR));
    std::string kernelVersion = KernelVersion();

    /// "major.minor" of the running kernel's release.
    static std::string KernelVersion()
    {
        utsname name = {};
        if (uname(&name) != 0)
            return {};
        const std::vector<std::string_view> numbers = Split(name.release, '.');
        if (numbers.size() < 2)
            return std::string(name.release);
        // A release of "6.8.0-45-generic" gives "6.8".
        return Concat(std::to_string(ParseInt(numbers[0])), ".", std::to_string(ParseInt(numbers[1])));
    }
};

const TProgramTexts& ProgramTexts()
{
    // Built on the first call and kept, so the kernel is asked only once.
    static const TProgramTexts texts;
    return texts;
}

} // namespace

std::string GetTextMacroValue(std::string_view letter, const TAccount& account)
{
    const TProgramTexts& texts = ProgramTexts();
    if (letter.empty())
        return {};
    // The letter may be a character of several bytes. The lead byte of such a character matches no
    // case, so the default returns it whole.
    std::string upper = ToUpper(letter);
    switch (upper.front()) {
    case '$': return "$";
    case 'D': return FormatShortDate(TTime::Now().Local().date);
    case 'T': return FormatShortTime(TTime::Now());
    case 'V': return texts.version;
    case 'W': return texts.toolkitVersion;
    case 'S': return texts.kernelVersion;
    case 'N': return account.user.fullName;
    default: return upper;
    }
}

std::string ExpandMacros(std::string_view text, const TAccount& account, const TMacroHook& hook)
{
    std::string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '$') {
            result += text[at];
        } else if (at + 1 == text.size()) {
            result += '$';
        } else if (const std::optional<size_t> last = hook ? hook(text, at, result) : std::nullopt) {
            // Both branches leave the position on the macro's last character, and the loop's
            // increment steps past it. In "a$Nb" the dollar is at 1, the position becomes 2, and
            // "b" at 3 is next.
            at = *last;
        } else {
            const std::string_view letter = CutToCharacters(text.substr(at + 1), 1);
            result += GetTextMacroValue(letter, account);
            at += letter.size();
        }
    }
    return result;
}

std::string ExpandTextMacros(std::string_view text, int32_t accountId)
{
    return ExpandMacros(text, GetAccountById(accountId));
}

std::string GetSignatureText(int32_t signatureId, int32_t accountId)
{
    const TSignature* signature = FindSignature(signatureId);
    return signature ? ExpandTextMacros(signature->GetText(), accountId) : std::string();
}

} // namespace quillet
