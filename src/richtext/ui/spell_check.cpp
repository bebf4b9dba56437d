/*
 * Checks the spelling of a control's text with a library loaded at run time and carries the user's
 * corrections back into the control. CheckSpelling turns the selection or the whole text into
 * UTF-8 and hands it to the library, which reports each event through CALLBACKVTSPELL. The
 * callback finds the running check in one shared state, so only one can run at a time. The library
 * counts in bytes and the control in UTF-16 units; a table of positions links the two and is
 * corrected after each replacement.
 */
#include "richtext/ui/spell_check.h"

#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "richtext/ui/tx_control.h"

#include <QTextDocument>

#include <cstring>
#include <vector>

namespace quillet {
namespace {

constexpr std::string_view kAmericanDictionary = "american.vtd";
/// Words with digits and words in capitals are not checked.
constexpr int kSpellOptions = 36;
constexpr int kEventWordFound = 0;
constexpr int kEventReplaceWord = 3;
constexpr int kEventReplaceAgain = 5;
constexpr int kAnswerHandled = 1;
// Qt's raw text marks the start and end of a frame, such as a table, and the borders of its cells
// with these two. They become line feeds, so that words on either side do not run together.
constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;

/// The text under check and, for each of its bytes, the control's position of the character that holds it; one
/// more entry gives the position after the text. Replacements keep the two in step.
class TSpellText {
public:
    TSpellText(const QString& raw, int64_t start)
    {
        // From position 10, "aéb" gives the bytes' positions 10, 11, 11, 12 and then 13 for the
        // end. An embedded object gives no bytes, but its position is still counted, so the
        // characters after it keep their true places.
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw[i];
            const int64_t position = start + i;
            if (c == QChar::ObjectReplacementCharacter)
                continue;
            // Half a surrogate pair has no UTF-8 form, so both are converted together; the four
            // bytes all take the position of the first half.
            if (c.isHighSurrogate() && i + 1 < raw.size() && raw[i + 1].isLowSurrogate()) {
                Append(QString(raw.mid(i, 2)), position);
                ++i;
            } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == kFrameStart ||
                       c == kFrameEnd) {
                Append("\n", position);
            } else {
                Append(c == QChar::Nbsp ? QString(" ") : QString(c), position);
            }
        }
        positions_.push_back(start + raw.size());
    }

    const std::string& Bytes() const { return bytes_; }

    /// The control's position at a byte offset, which is brought inside the text.
    int64_t PositionAt(int64_t offset) const
    {
        return positions_[static_cast<size_t>(std::clamp<int64_t>(offset, 0, static_cast<int64_t>(bytes_.size())))];
    }

    /// The bytes from `offset` of `length` are now `replacement`, in the control as here.
    void Replace(int64_t offset, size_t length, std::string_view replacement)
    {
        const auto first = static_cast<size_t>(std::clamp<int64_t>(offset, 0, static_cast<int64_t>(bytes_.size())));
        const size_t last = std::min(first + length, bytes_.size());
        const QString inserted = ToQ(replacement);
        // The shift is counted in the control's units, not in bytes. Replacing "cat" at the start
        // of "cat dog" by "lions" gives 5 - (3 - 0) = 2, and the blank after it moves from 3 to 5.
        const int64_t shift = inserted.size() - (positions_[last] - positions_[first]);
        std::vector<int64_t> middle;
        const int64_t base = positions_[first];
        qsizetype unit = 0;
        for (QChar c : inserted) {
            const std::string piece = FromQ(QString(c));
            if (!c.isLowSurrogate())
                middle.insert(middle.end(), c.isHighSurrogate() ? 4 : piece.size(), base + unit);
            ++unit;
        }
        // The tail is shifted before the old entries are erased, while `last` still points at the
        // first byte behind the word.
        for (size_t i = last; i < positions_.size(); ++i)
            positions_[i] += shift;
        positions_.erase(positions_.begin() + first, positions_.begin() + last);
        positions_.insert(positions_.begin() + first, middle.begin(), middle.end());
        bytes_.replace(first, last - first, replacement);
    }

private:
    void Append(const QString& character, int64_t position)
    {
        const std::string piece = FromQ(character);
        bytes_ += piece;
        positions_.insert(positions_.end(), piece.size(), position);
    }

    std::string bytes_;
    std::vector<int64_t> positions_;
};

/// The one check that runs: the control, the checker and the text.
struct TSpellCheckState {
    TTX* control = nullptr;
    TVTSpellModule::Handle handle = 0;
    TSpellText* text = nullptr;
};

TSpellCheckState& State()
{
    // The callback is given no pointer to the check it belongs to, so it looks here.
    static TSpellCheckState state;
    return state;
}

/// Selects the current misspelled word and gives its length in bytes.
size_t SelectWord(const TVTSpellModule& module, const TSpellCheckState& state)
{
    const int64_t offset = module.VSGetWordOffset(state.handle);
    // The length is in bytes, as the offset is; both ends go through the table to become positions
    // in the control.
    const size_t length = std::strlen(module.VSGetMisspelledWord(state.handle));
    state.control->SetSelection(state.text->PositionAt(offset),
                                state.text->PositionAt(offset + static_cast<int64_t>(length)));
    return length;
}

void ReplaceWord(const TVTSpellModule& module, const TSpellCheckState& state, size_t length)
{
    // The word is copied before the control changes, and the same copy goes into the text, so that
    // the two stay alike.
    const std::string replacement = module.VSGetReplacementWord(state.handle);
    state.control->ReplaceSel(replacement);
    state.text->Replace(module.VSGetWordOffset(state.handle), length, replacement);
}

} // namespace

std::string EditorDictionaryName(std::string_view setting)
{
    const std::string_view name = Trim(setting);
    return std::string(name.empty() ? kAmericanDictionary : name);
}

bool TVTSpellModule::Load()
{
    if (module_)
        return true;
    try {
        TModule module("spell");
        Bind(module);
        // `module_` is filled only after every entry has been bound, so a set value means that all
        // the functions can be called. A failure resets the whole object, and the next call tries
        // again.
        module_.emplace(module);
        return true;
    } catch (const TModuleError&) {
        *this = TVTSpellModule();
        return false;
    }
}

void TVTSpellModule::Bind(const TModule& module)
{
    VSInit = module.Entry<Handle()>("VSInit");
    VSShutdown = module.Entry<void(Handle)>("VSShutdown");
    VSCheckText = module.Entry<int(Handle, const char*)>("VSCheckText");
    VSCheckTextBuffer = module.Entry<int(Handle, const char*, size_t)>("VSCheckTextBuffer");
    VSSetEventFunction = module.Entry<void(Handle, EventFunction, int)>("VSSetEventFunction");
    VSOpenCustom = module.Entry<int(Handle, const char*, int)>("VSOpenCustom");
    VSOpenStandard = module.Entry<int(Handle, const char*, int)>("VSOpenStandard");
    VSGetWordOffset = module.Entry<int64_t(Handle)>("VSGetWordOffset");
    VSGetMisspelledWord = module.Entry<const char*(Handle)>("VSGetMisspelledWord");
    VSGetCurrentLine = module.Entry<const char*(Handle)>("VSGetCurrentLine");
    VSEnableSpellOptions = module.Entry<void(Handle, int)>("VSEnableSpellOptions");
    VSEnableEventOptions = module.Entry<void(Handle, int)>("VSEnableEventOptions");
    VSGetReplaceOccurred = module.Entry<int(Handle)>("VSGetReplaceOccurred");
    VSGetReplacementWord = module.Entry<const char*(Handle)>("VSGetReplacementWord");
    VSReplaceLastWord = module.Entry<void(Handle)>("VSReplaceLastWord");
}

TVTSpellModule& GetSpellModule()
{
    static TVTSpellModule module;
    return module;
}

void TTX::CheckSpelling(std::string custom, std::string standard)
{
    TSpellCheckState& state = State();
    TVTSpellModule& module = GetSpellModule();
    // A control in the state means that a check is still running; a second one would take the
    // state away from its callback.
    if (state.control || !module.Load())
        return;
    int64_t start = 0, end = GetTextLength();
    // Without a selection the whole text is checked.
    if (GetSelLength() >= 1)
        GetSelection(start, end);
    TSpellText text(document()->toRawText().mid(static_cast<qsizetype>(start), static_cast<qsizetype>(end - start)),
                    start);
    if (text.Bytes().empty())
        return;
    const TVTSpellModule::Handle handle = module.VSInit();
    if (handle == 0) {
        ShowMessage("Initialization Failure", "Spell Checker ", PromptIcon::Error);
        return;
    }
    // The callback reads the state during VSCheckText, so it is set before that call. It points at
    // a local text and must be emptied before this method returns.
    state = TSpellCheckState{this, handle, &text};
    module.VSEnableSpellOptions(handle, kSpellOptions);
    module.VSOpenCustom(handle, custom.c_str(), 0);
    module.VSOpenStandard(handle, standard.c_str(), 0);
    module.VSSetEventFunction(handle, CALLBACKVTSPELL, 1);
    module.VSCheckText(handle, text.Bytes().c_str());
    module.VSShutdown(handle);
    state = TSpellCheckState();
}

} // namespace quillet

int CALLBACKVTSPELL(int, int, int defaultAnswer, int event)
{
    using namespace quillet;
    const TSpellCheckState& state = State();
    const TVTSpellModule& module = GetSpellModule();
    // With no check running there is nothing to select or replace, and the library's own answer
    // stands.
    if (!state.control)
        return defaultAnswer;
    switch (event) {
    case kEventWordFound: SelectWord(module, state); return defaultAnswer;
    case kEventReplaceAgain:
        // The word is replaced only when the library says that a replacement took place.
        if (module.VSGetReplaceOccurred(state.handle) == 0)
            return defaultAnswer;
        ReplaceWord(module, state, std::strlen(module.VSGetMisspelledWord(state.handle)));
        return kAnswerHandled;
    case kEventReplaceWord: {
        // ReplaceSel writes over the selection, so the word is selected first. The library is told
        // last, after its offset and replacement word have been read.
        const size_t length = SelectWord(module, state);
        ReplaceWord(module, state, length);
        module.VSReplaceLastWord(state.handle);
        return kAnswerHandled;
    }
    default: return defaultAnswer;
    }
}
