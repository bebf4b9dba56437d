#include "modules/spell/spell_dialog.h"
#include "modules/spell/spell_session.h"
#include "platform/module.h"
#include "platform/prompt.h"

#include <QApplication>

#include <cstring>
#include <map>
#include <memory>

// The entries of the spell checker. A handle stands for one checker; the check itself runs inside `VSCheckText`,
// which shows the checker's dialog and reports through the event function.

using quillet::TSpellEventFunction;
using quillet::TSpellSession;

namespace {

std::map<int, std::unique_ptr<TSpellSession>>& Sessions()
{
    static std::map<int, std::unique_ptr<TSpellSession>> sessions;
    return sessions;
}

TSpellSession* Find(int handle)
{
    const auto found = Sessions().find(handle);
    return found == Sessions().end() ? nullptr : found->second.get();
}

int Check(int handle, std::string_view text)
{
    TSpellSession* session = Find(handle);
    if (!session)
        return 1;
    if (!session->Dictionary().HasStandard()) {
        quillet::ShowError(session->StandardError(), quillet::kSpellCaption);
        return 2;
    }
    quillet::TSpellDialog dialog(QApplication::activeWindow());
    const bool finished =
        session->Check(text, [&dialog](const auto& word, const auto& suggestions, const auto& context) {
            return dialog.Ask(word, suggestions, context);
        });
    if (finished)
        quillet::ShowInformation("The spelling check is complete.", quillet::kSpellCaption);
    return 0;
}

} // namespace

/// A new checker's handle; 0 when there is no application to show its dialog in.
QUILLET_MODULE_ENTRY int VSInit()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    static int last = 0;
    const int handle = ++last;
    Sessions()[handle] = std::make_unique<TSpellSession>(handle);
    return handle;
}

QUILLET_MODULE_ENTRY void VSShutdown(int handle)
{
    Sessions().erase(handle);
}

/// Checks a zero-terminated text; 0 when the check ran.
QUILLET_MODULE_ENTRY int VSCheckText(int handle, const char* text)
{
    return text ? Check(handle, text) : 1;
}

/// Checks a text of the given length.
QUILLET_MODULE_ENTRY int VSCheckTextBuffer(int handle, const char* text, size_t length)
{
    return text ? Check(handle, std::string_view(text, length)) : 1;
}

QUILLET_MODULE_ENTRY void VSSetEventFunction(int handle, TSpellEventFunction function, int /*enable*/)
{
    if (TSpellSession* session = Find(handle))
        session->SetEventFunction(function);
}

/// The user's word list, a file of one word a line; 0 when it could be read or is not there yet.
QUILLET_MODULE_ENTRY int VSOpenCustom(int handle, const char* file, int /*flags*/)
{
    TSpellSession* session = Find(handle);
    if (!session || !file)
        return 1;
    const std::string error = session->Dictionary().OpenCustom(file);
    if (!error.empty())
        quillet::ShowWarning(error, quillet::kSpellCaption);
    return error.empty() ? 0 : 2;
}

/// The standard dictionary by name; 0 when it was found. Without one the check tells the user why.
QUILLET_MODULE_ENTRY int VSOpenStandard(int handle, const char* name, int /*flags*/)
{
    TSpellSession* session = Find(handle);
    if (!session || !name)
        return 1;
    session->StandardError() = session->Dictionary().OpenStandard(name);
    return session->StandardError().empty() ? 0 : 2;
}

/// The byte offset of the current misspelled word in the text as it stands.
QUILLET_MODULE_ENTRY int64_t VSGetWordOffset(int handle)
{
    const TSpellSession* session = Find(handle);
    return session ? session->WordOffset() : 0;
}

QUILLET_MODULE_ENTRY const char* VSGetMisspelledWord(int handle)
{
    const TSpellSession* session = Find(handle);
    return session ? session->MisspelledWord().c_str() : "";
}

QUILLET_MODULE_ENTRY const char* VSGetCurrentLine(int handle)
{
    const TSpellSession* session = Find(handle);
    return session ? session->CurrentLine().c_str() : "";
}

QUILLET_MODULE_ENTRY void VSEnableSpellOptions(int handle, int options)
{
    if (TSpellSession* session = Find(handle))
        session->SetOptions(options);
}

/// Which events reach the event function, one bit for each event code.
QUILLET_MODULE_ENTRY void VSEnableEventOptions(int handle, int mask)
{
    if (TSpellSession* session = Find(handle))
        session->SetEventMask(mask);
}

QUILLET_MODULE_ENTRY int VSGetReplaceOccurred(int handle)
{
    const TSpellSession* session = Find(handle);
    return session && session->ReplaceOccurred() ? 1 : 0;
}

QUILLET_MODULE_ENTRY const char* VSGetReplacementWord(int handle)
{
    const TSpellSession* session = Find(handle);
    return session ? session->Replacement().c_str() : "";
}

QUILLET_MODULE_ENTRY void VSReplaceLastWord(int handle)
{
    if (TSpellSession* session = Find(handle))
        session->ReplaceLastWord();
}
