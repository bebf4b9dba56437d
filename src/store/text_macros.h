#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Text macros of signatures and templates: "$" and one character, replaced when the text is used. "$D" is today's
// date, "$T" the time, "$V" the program's version, "$W" and "$S" the versions of the toolkit and of the system
// kernel, "$N" the user's full name and "$$" a dollar sign; any other character stands for itself, upper-cased.

namespace quillet {

class TAccount;

/// The value of the macro whose character begins `letter`, upper-case or not; empty for an empty letter.
std::string GetTextMacroValue(std::string_view letter, const TAccount& account);

/// May expand a macro of its own at the "$" at `dollar` of the text: it appends the value and gives the position of
/// the macro's last character, or gives nothing to leave the "$" to the text macros.
using TMacroHook = std::function<std::optional<size_t>(std::string_view text, size_t dollar, std::string& out)>;

/// The text with its macros replaced, "$N" by the account's user. A "$" at the end of the text stays.
std::string ExpandMacros(std::string_view text, const TAccount& account, const TMacroHook& hook = {});

/// The text with its macros replaced, "$N" by the user of that account (of the current one when no account has the
/// id). A "$" at the end of the text stays.
std::string ExpandTextMacros(std::string_view text, int32_t accountId);

/// The stored signature's text with its macros expanded; empty when no signature has that id. An account id of -1
/// stands for the current account.
std::string GetSignatureText(int32_t signatureId, int32_t accountId);

} // namespace quillet
