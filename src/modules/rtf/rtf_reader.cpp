/*
 * Turns RTF into the bytes of a native document in one pass over the text. TRtfReader keeps a
 * stack of states, one for each open group, so closing a group brings back the earlier formatting.
 * Characters move through two buffers: `bytes_` holds raw bytes until their code page is applied,
 * and `pending_` holds UTF-8 text until its format changes or something else enters the document.
 * Whatever changes the font, the destination or the document must therefore flush first, or text
 * lands in the wrong place or form. The result is empty when there is no text or the document
 * check refuses it.
 */
#include "modules/rtf/rtf_reader.h"

#include "platform/text.h"
#include "platform/utf8.h"
#include "richtext/tx_document.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace quillet {
namespace {

constexpr int kWindows1252 = 1252;
constexpr size_t kMaxDepth = 512;
// RTF gives sizes in half points, so 24 is 12 points.
constexpr int kDefaultHalfPoints = 24;

/// The code page of a font's character set.
int CodePageOfCharset(int charset)
{
    // Pairs of an RTF character set number and a Windows code page; a number that is not here is
    // read as Windows-1252.
    static constexpr std::pair<int, int> kCharsets[] = {{0, 1252},   {128, 932},  {129, 949},  {134, 936},  {136, 950},
                                                        {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
                                                        {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}};
    for (const auto& [set, page] : kCharsets)
        if (set == charset)
            return page;
    return kWindows1252;
}

/// Reads bytes of Windows code pages, with a converter opened once for each page that a text uses.
class TCodePages {
public:
    TCodePages() = default;
    // A copy would close the same converters a second time in its destructor.
    TCodePages(const TCodePages&) = delete;
    TCodePages& operator=(const TCodePages&) = delete;
    ~TCodePages()
    {
        for (const auto& [page, converter] : converters_)
            if (converter != kNoConverter)
                iconv_close(converter);
    }

    /// The bytes as UTF-8; what the page cannot read is read as Windows-1252.
    std::string Decode(std::string_view bytes, int codePage)
    {
        if (codePage != kWindows1252)
            if (const iconv_t converter = Converter(codePage); converter != kNoConverter) {
                // Puts the converter back into its first state, since an earlier text may have
                // ended in the middle of a character.
                iconv(converter, nullptr, nullptr, nullptr, nullptr);
                // Room for four bytes of UTF-8 for each byte read, and a few more: 3 bytes get 16.
                std::string out(bytes.size() * 4 + 4, '\0');
                // iconv asks for a pointer to non-const characters but does not write to the
                // input.
                char* in = const_cast<char*>(bytes.data());
                size_t inLeft = bytes.size();
                char* to = out.data();
                size_t outLeft = out.size();
                // One unreadable byte gives up the whole run, which is then read again below as
                // Windows-1252, so no half-converted text is returned.
                if (iconv(converter, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1) && inLeft == 0) {
                    out.resize(out.size() - outLeft);
                    return out;
                }
            }
        std::string out;
        for (const char byte : bytes)
            AppendCharacter(out, FromWindows1252(static_cast<unsigned char>(byte)));
        return out;
    }

private:
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv's failure value
    static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

    iconv_t Converter(int codePage)
    {
        const auto [found, added] = converters_.try_emplace(codePage, kNoConverter);
        // A page that cannot be opened is kept too, as `kNoConverter`, and is not tried again for
        // each run of text.
        if (added)
            found->second = iconv_open("UTF-8", Format("CP%d", codePage).c_str());
        return found->second;
    }

    // Holds a converter or `kNoConverter` for each page asked for; the destructor closes the real
    // ones.
    std::map<int, iconv_t> converters_;
};

// Says where the characters of a group go. Nested groups inherit the value, so everything inside a
// skipped group is skipped as well.
enum class Destination { Text, Skip, FontTable, ColourTable, FieldInstruction, Picture, Bookmark, BookmarkEnd };

// The look of one run of text. Emit compares whole formats, so a new field here also splits runs
// wherever it differs.
struct TCharFormat {
    // Below 0 stands for the document's default font, which `\deff` may set.
    int font = -1;
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Positive for raised text, negative for lowered, 0 for neither.
    int baseline = 0;
    // An index into the colour table; 0 is the default colour.
    int colour = 0;
    bool link = false;
    bool operator==(const TCharFormat&) const = default;
};

// What a group inherits when it opens and gives up when it closes. Both the character and the
// paragraph formatting belong here, as `\pard` and `\b` inside a group must not reach past its
// brace.
struct TState {
    Destination destination = Destination::Text;
    TCharFormat format;
    TTXParagraph paragraph;
    int skipAfterUnicode = 1;
    /// Set in the group that holds a field's result.
    bool fieldResult = false;
};

struct TFont {
    std::string name;
    int codePage = kWindows1252;
};

// Collects a picture while its group is read. The goal sizes are in twips, and AddPicture prefers
// them to the plain ones.
struct TPicture {
    std::string type;
    std::string hex;
    std::string binary;
    int width = 0;
    int height = 0;
    int goalWidth = 0;
    int goalHeight = 0;
};

// Serves for one text only: Read fills the document and closes it. The RTF is held as a view, so
// it must outlive the reader.
class TRtfReader {
public:
    explicit TRtfReader(std::string_view rtf) : rtf_(rtf) {}

    std::string Read()
    {
        // The state outside every group. CloseGroup never removes it, so State always has
        // something to return.
        states_.emplace_back();
        while (position_ < rtf_.size()) {
            const char c = rtf_[position_++];
            if (c == '{')
                OpenGroup();
            else if (c == '}')
                CloseGroup();
            else if (c == '\\')
                ControlWord();
            else if (c != '\r' && c != '\n')
                Character(c);
        }
        // The last paragraph often has no `\par` after it, so its text and its formatting are
        // written here.
        FlushText();
        doc_.Current().Paragraph() = State().paragraph;
        doc_.CloseDocument();
        if (!doc_.HasText())
            return {};
        std::string bytes;
        doc_.Write(bytes);
        return ValidateTXData(bytes) ? bytes : std::string();
    }

private:
    TState& State() { return states_.back(); }

    void OpenGroup()
    {
        // Bytes read so far belong to the outer group's font and destination.
        FlushBytes();
        if (states_.size() < kMaxDepth) {
            states_.push_back(State());
            // Only the group with `\fldrslt` itself may end the link, not one nested in it.
            State().fieldResult = false;
        } else {
            // Groups past the limit share the innermost state. They are only counted, so that
            // their closing braces do not remove states that belong to others.
            ++excessDepth_;
        }
        skipped_ = 0;
    }

    void CloseGroup()
    {
        FlushBytes();
        skipped_ = 0;
        if (excessDepth_ > 0) {
            --excessDepth_;
            return;
        }
        // A closing brace too many is ignored.
        if (states_.size() <= 1)
            return;
        const TState closing = State();
        // A name that ended with ";" is already committed and emptied. Without the test, a second
        // commit would replace that font with a nameless one.
        if (closing.destination == Destination::FontTable && !fontName_.empty())
            CommitFont();
        states_.pop_back();
        // Here and below, the destination of the outer group is compared too, because nested
        // groups inherit it: only the outermost brace finishes the picture, instruction or
        // bookmark.
        if (closing.destination == Destination::Picture && State().destination != Destination::Picture)
            AddPicture();
        if (closing.destination == Destination::FieldInstruction &&
            State().destination != Destination::FieldInstruction)
            fieldInstruction_ = instruction_;
        if (closing.fieldResult)
            EndLink();
        if (closing.destination == Destination::Bookmark && State().destination != Destination::Bookmark)
            BeginAnchor();
        if (closing.destination == Destination::BookmarkEnd && State().destination != Destination::BookmarkEnd)
            EndAnchor();
    }

    /// Reads a control word or symbol after its backslash.
    void ControlWord()
    {
        if (position_ >= rtf_.size())
            return;
        const char first = rtf_[position_];
        if (!IsAsciiLetter(first)) {
            ++position_;
            ControlSymbol(first);
            return;
        }
        const size_t start = position_;
        // The letters are limited to 32, so a long run of letters becomes several pieces, the
        // later ones read as text.
        while (position_ < rtf_.size() && IsAsciiLetter(rtf_[position_]) && position_ - start < 32)
            ++position_;
        const std::string_view word = rtf_.substr(start, position_ - start);
        std::optional<int> parameter;
        const bool negative = position_ < rtf_.size() && rtf_[position_] == '-';
        if (negative)
            ++position_;
        int64_t value = 0;
        size_t digits = 0;
        while (position_ < rtf_.size() && IsAsciiDigit(rtf_[position_])) {
            // Digits past the tenth are read over but not counted, so the value cannot overflow 64
            // bits before it is clamped.
            if (digits++ < 10)
                value = value * 10 + (rtf_[position_] - '0');
            ++position_;
        }
        if (digits > 0)
            parameter = static_cast<int>(std::clamp<int64_t>(negative ? -value : value, -2147483647, 2147483647));
        // One blank after a control word belongs to the word: "\b  x" leaves one blank and the x.
        if (position_ < rtf_.size() && rtf_[position_] == ' ')
            ++position_;
        // Bytes before the word must be decoded before it can change the font or the destination.
        FlushBytes();
        Apply(word, parameter);
    }

    void ControlSymbol(char symbol)
    {
        switch (symbol) {
        case '\'': {
            const int high = position_ < rtf_.size() ? HexDigitValue(rtf_[position_]) : -1;
            const int low = position_ + 1 < rtf_.size() ? HexDigitValue(rtf_[position_ + 1]) : -1;
            if (high < 0 || low < 0)
                return;
            // The digits are passed before Skipping is asked, so a whole escape counts as one
            // skipped character.
            position_ += 2;
            if (Skipping())
                return;
            // Collected rather than decoded at once, since a character may take two bytes: in code
            // page 932, "\'82\'a0" is one Japanese letter.
            bytes_ += static_cast<char>(high * 16 + low);
            return;
        }
        case '*':
            // An unknown destination after "\*" is skipped whole; the known ones say so as they are read.
            starred_ = true;
            return;
        case '~': Symbol("\u00A0"); return;
        // The hyphen that does not break becomes a plain one, and the optional hyphen below is
        // dropped.
        case '_': Symbol("-"); return;
        case '-': return;
        case '\\':
        case '{':
        case '}': Character(symbol); return;
        case '\n':
        // A backslash before a line end means the same as `\par`.
        case '\r': Paragraph(); return;
        case '\t': Symbol("\t"); return;
        default: return;
        }
    }

    bool Skipping()
    {
        if (skipped_ == 0)
            return false;
        --skipped_;
        return true;
    }

    void Character(char c)
    {
        if (Skipping())
            return;
        if (static_cast<unsigned char>(c) >= 0x80) {
            bytes_ += c; // read in the code page, like "\'hh"
            return;
        }
        // An ASCII character ends a run of high bytes, which has to be written before it.
        FlushBytes();
        switch (State().destination) {
        case Destination::FontTable:
            if (c == ';')
                CommitFont();
            else
                fontName_ += c;
            return;
        case Destination::ColourTable:
            if (c == ';') {
                // Each ";" ends an entry, even one without a colour. In "{\colortbl;\red255;}"
                // entry 0 is the empty one and entry 1 is red.
                colours_.push_back(colour_);
                colour_ = 0;
            }
            return;
        case Destination::Picture:
            if (HexDigitValue(c) >= 0)
                picture_.hex += c;
            return;
        default: Emit(std::string_view(&c, 1));
        }
    }

    /// A character that a control symbol or word stands for.
    void Symbol(std::string_view text)
    {
        if (Skipping())
            return;
        FlushBytes();
        Emit(text);
    }

    /// Text in UTF-8 for the current destination.
    void Emit(std::string_view text)
    {
        switch (State().destination) {
        case Destination::Text:
            // A run has one format, so text in another one first sends the waiting run to the
            // document.
            if (!pending_.empty() && pendingFormat_ != State().format)
                FlushText();
            if (pending_.empty())
                pendingFormat_ = State().format;
            pending_ += text;
            return;
        case Destination::FontTable: fontName_ += text; return;
        case Destination::FieldInstruction: instruction_ += text; return;
        case Destination::Bookmark:
        case Destination::BookmarkEnd: bookmark_ += text; return;
        default: return;
        }
    }

    void FlushBytes()
    {
        if (bytes_.empty())
            return;
        const int codePage =
            State().destination == Destination::FontTable ? CodePageOfCharset(fontCharset_) : CurrentCodePage();
        std::string bytes;
        // `bytes_` must be empty before Emit is called: Emit may call FlushText, which calls this
        // method again and would decode the same bytes twice.
        bytes.swap(bytes_);
        Emit(codePages_.Decode(bytes, codePage));
    }

    int CurrentCodePage() const
    {
        const auto font = fonts_.find(states_.back().format.font < 0 ? defaultFont_ : states_.back().format.font);
        // The font's own page wins unless it is 1252, which is also the value for an unknown
        // character set; then the page from `\ansicpg` holds.
        return font != fonts_.end() && font->second.codePage != kWindows1252 ? font->second.codePage : codePage_;
    }

    void Unicode(int value)
    {
        // RTF writes the value as a signed 16-bit number, so codes from 32768 up come as negative
        // ones: -3913 stands for 61623, or U+F0B7.
        char32_t code = static_cast<char32_t>(value < 0 ? value + 65536 : value);
        if (code >= 0xD800 && code < 0xDC00) {
            // The first half of a pair is only remembered, but its substitute text is skipped like
            // any other.
            highSurrogate_ = code;
            skipped_ = State().skipAfterUnicode;
            return;
        }
        if (code >= 0xDC00 && code < 0xE000 && highSurrogate_)
            code = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (code - 0xDC00);
        highSurrogate_ = 0;
        std::string text;
        // A zero would put a null character into the text, so the replacement character stands in
        // for it.
        AppendCharacter(text, code == 0 ? kReplacementCharacter : code);
        Emit(text);
        skipped_ = State().skipAfterUnicode;
    }

    void Apply(std::string_view word, std::optional<int> parameter);
    void ApplyDestination(std::string_view word);
    void Paragraph();
    void FlushText();
    void CommitFont();
    void AddPicture();
    void BeginLink();
    void EndLink();
    void BeginAnchor();
    void EndAnchor();
    void SkipBinary(int count);

    std::string_view rtf_;
    size_t position_ = 0;
    std::vector<TState> states_;
    // Groups open beyond `kMaxDepth`; they have no entry in `states_`.
    size_t excessDepth_ = 0;
    int skipped_ = 0;
    bool starred_ = false;
    char32_t highSurrogate_ = 0;
    // Raw bytes from 0x80 up and "\'hh" escapes whose code page has not been applied.
    std::string bytes_;
    // UTF-8 text of one run, which has the format in `pendingFormat_` and not that of the present
    // state.
    std::string pending_;
    TCharFormat pendingFormat_;
    int codePage_ = kWindows1252;
    int defaultFont_ = 0;
    std::map<int, TFont> fonts_;
    int fontId_ = 0;
    int fontCharset_ = 0;
    std::string fontName_;
    std::vector<uint32_t> colours_;
    uint32_t colour_ = 0;
    TPicture picture_;
    std::string instruction_;
    std::string fieldInstruction_;
    std::string bookmark_;
    bool linkOpen_ = false;
    std::string linkTarget_;
    bool anchorOpen_ = false;
    std::string anchorName_;
    TCodePages codePages_;
    TTXDoc doc_;
};

void TRtfReader::Apply(std::string_view word, std::optional<int> parameter)
{
    // A word without a number counts as 1, so `\b` turns bold on and `\b0` turns it off.
    const int n = parameter.value_or(1);
    // The star applies to the next word alone, whatever that word is.
    const bool starred = std::exchange(starred_, false);
    if (word == "u") {
        if (parameter)
            Unicode(*parameter);
        return;
    }
    // Raw data has to be passed even in a skipped group, since its bytes may look like braces or
    // backslashes.
    if (word == "bin") {
        SkipBinary(n);
        return;
    }
    // A control word in the substitute text counts as one character and has no effect.
    if (Skipping())
        return;
    TState& state = State();
    if (state.destination == Destination::Skip)
        return;
    TCharFormat& format = state.format;
    // Checked before the star, because words such as `\fldinst` and `\shppict` are usually written
    // with one and would otherwise be skipped.
    if (word == "fonttbl" || word == "colortbl" || word == "fldinst" || word == "pict" || word == "bkmkstart" ||
        word == "bkmkend" || word == "fldrslt" || word == "shppict" || word == "field") {
        ApplyDestination(word);
        return;
    }
    static constexpr std::string_view kSkipped[] = {"stylesheet",
                                                    "info",
                                                    "header",
                                                    "footer",
                                                    "headerl",
                                                    "headerr",
                                                    "headerf",
                                                    "footerl",
                                                    "footerr",
                                                    "footerf",
                                                    "pntext",
                                                    "pntxta",
                                                    "pntxtb",
                                                    "listtable",
                                                    "listoverridetable",
                                                    "rsidtbl",
                                                    "generator",
                                                    "nonshppict",
                                                    "object",
                                                    "footnote",
                                                    "annotation",
                                                    "themedata",
                                                    "colorschememapping",
                                                    "latentstyles",
                                                    "datastore",
                                                    "xmlnstbl",
                                                    "filetbl",
                                                    "revtbl",
                                                    "userprops",
                                                    "template",
                                                    "atnid",
                                                    "atnauthor"};
    // The word `nonshppict` is among them: its group holds a second form of a picture that
    // `\shppict` already gave.
    if (starred || std::ranges::find(kSkipped, word) != std::end(kSkipped)) {
        state.destination = Destination::Skip;
        return;
    }
    if (state.destination == Destination::FontTable) {
        if (word == "f") {
            // Another `\f` starts the next font, so a name left without its ";" is saved under the
            // old number first.
            if (!fontName_.empty())
                CommitFont();
            fontId_ = n;
        } else if (word == "fcharset") {
            fontCharset_ = n;
        }
        return;
    }
    if (state.destination == Destination::ColourTable) {
        // A colour has red in its low byte: red 255, green 128 and blue 0 give 0x0080FF.
        const uint32_t value = static_cast<uint32_t>(std::clamp(n, 0, 255));
        if (word == "red")
            colour_ = (colour_ & 0xFFFF00) | value;
        else if (word == "green")
            colour_ = (colour_ & 0xFF00FF) | value << 8;
        else if (word == "blue")
            colour_ = (colour_ & 0x00FFFF) | value << 16;
        return;
    }
    if (state.destination == Destination::Picture) {
        if (word == "pngblip")
            picture_.type = "png";
        else if (word == "jpegblip")
            picture_.type = "jpg";
        else if (word == "picw")
            picture_.width = n;
        else if (word == "pich")
            picture_.height = n;
        else if (word == "picwgoal")
            picture_.goalWidth = n;
        else if (word == "pichgoal")
            picture_.goalHeight = n;
        return;
    }
    if (state.destination != Destination::Text)
        return;

    // Cells become tabs and, further below, rows become paragraphs, so a table comes out as lines
    // of tabbed text.
    static const std::map<std::string_view, std::string_view, std::less<>> kCharacters = {
        {"tab", "\t"},         {"emdash", "—"},    {"endash", "–"},    {"bullet", "•"},       {"lquote", "‘"},
        {"rquote", "’"},       {"ldblquote", "“"}, {"rdblquote", "”"}, {"emspace", "\u2003"}, {"enspace", "\u2002"},
        {"qmspace", "\u2005"}, {"line", "\v"},     {"cell", "\t"},     {"nestcell", "\t"}};
    if (const auto found = kCharacters.find(word); found != kCharacters.end()) {
        if (found->second == "\v") {
            // The line break goes straight to the document, so the text before it must be written
            // first to keep the order.
            FlushText();
            doc_.AddText(found->second);
        } else {
            Emit(found->second);
        }
        return;
    }
    TTXParagraph& paragraph = state.paragraph;
    const bool on = n != 0;
    if (word == "par" || word == "page" || word == "sect" || word == "row" || word == "nestrow") {
        Paragraph();
    } else if (word == "pard") {
        paragraph = TTXParagraph();
    } else if (word == "brdrb") {
        paragraph.rule = kTXRuleWord;
        paragraph.rule2 = kTXRuleWord2;
    } else if (word == "plain") {
        // `\plain` resets the look but must not take text out of the link that BeginLink opened.
        const bool link = format.link;
        format = TCharFormat();
        format.link = link;
    } else if (word == "b") {
        format.bold = on;
    } else if (word == "i") {
        format.italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "uldash" || word == "ulw" || word == "ulth") {
        format.underline = on;
    } else if (word == "ulnone") {
        format.underline = false;
    } else if (word == "strike" || word == "striked") {
        format.strikeOut = on;
    } else if (word == "super" || word == "sub") {
        const int raised = word == "super" ? kTXRaised : -kTXRaised;
        // Turning one off leaves the other alone: after `\sub`, a `\super0` changes nothing.
        format.baseline = on ? raised : format.baseline == raised ? 0 : format.baseline;
    } else if (word == "nosupersub") {
        format.baseline = 0;
    } else if (word == "up" || word == "dn") {
        // Only the direction is kept; the distance serves just to tell 0 from the rest.
        format.baseline = n == 0 ? 0 : word == "up" ? kTXRaised : -kTXRaised;
    } else if (word == "f") {
        format.font = n;
    } else if (word == "fs") {
        // The upper bound keeps the height that FlushText computes within 16 bits: 3276 times 10
        // is 32760.
        format.halfPoints = std::clamp(n, 2, 3276);
    } else if (word == "cf") {
        format.colour = n;
    } else if (word == "ql") {
        paragraph.alignment = kTXAlignLeft;
    } else if (word == "qr") {
        paragraph.alignment = kTXAlignRight;
    } else if (word == "qc") {
        paragraph.alignment = kTXAlignCentre;
    } else if (word == "qj") {
        paragraph.alignment = kTXAlignJustify;
    } else if (word == "li") {
        paragraph.leftIndent = ClampTwips(n);
    } else if (word == "ri") {
        paragraph.rightIndent = ClampTwips(n);
    } else if (word == "fi") {
        paragraph.firstIndent = ClampTwips(n);
    } else if (word == "uc") {
        state.skipAfterUnicode = std::clamp(n, 0, 8);
    } else if (word == "ansicpg") {
        codePage_ = n;
    } else if (word == "deff") {
        defaultFont_ = n;
    }
}

// Points the present group at a new destination and empties what the group will collect, so
// nothing is left over from an earlier one of the same kind.
void TRtfReader::ApplyDestination(std::string_view word)
{
    TState& state = State();
    if (word == "fonttbl") {
        state.destination = Destination::FontTable;
        fontName_.clear();
    } else if (word == "colortbl") {
        state.destination = Destination::ColourTable;
        colour_ = 0;
    } else if (word == "fldinst") {
        state.destination = Destination::FieldInstruction;
        instruction_.clear();
    } else if (word == "pict") {
        state.destination = Destination::Picture;
        picture_ = TPicture();
    } else if (word == "bkmkstart" || word == "bkmkend") {
        state.destination = word == "bkmkstart" ? Destination::Bookmark : Destination::BookmarkEnd;
        bookmark_.clear();
    } else if (word == "field") {
        // Otherwise a field without an instruction would become a link to the target of the field
        // before.
        fieldInstruction_.clear();
    } else if (word == "fldrslt") {
        state.fieldResult = true;
        BeginLink();
    }
}

void TRtfReader::SkipBinary(int count)
{
    // Cut to what is left of the text, so a count that is too large ends the reading instead of
    // passing the end.
    const size_t length = std::min<size_t>(static_cast<size_t>(std::max(count, 0)), rtf_.size() - position_);
    if (State().destination == Destination::Picture)
        picture_.binary.append(rtf_.substr(position_, length));
    position_ += length;
}

void TRtfReader::FlushText()
{
    // Decoded bytes may join `pending_`, so this comes before the test for emptiness.
    FlushBytes();
    if (pending_.empty())
        return;
    const TCharFormat& format = pendingFormat_;
    TTXTextBlock& block = doc_.Current();
    TTXLogFont font;
    const auto face = fonts_.find(format.font < 0 ? defaultFont_ : format.font);
    font.SetFaceName(face != fonts_.end() ? face->second.name : "Arial");
    // Half points times 10 are twips: the default 24 gives -240, which is 12 points. The minus
    // sign asks for the height of the characters, as in a Windows font description.
    font.lfHeight = static_cast<int16_t>(-10 * format.halfPoints);
    font.lfWeight = format.bold ? 700 : 400;
    font.lfItalic = format.italic;
    font.lfUnderline = format.underline || format.link;
    font.lfStrikeOut = format.strikeOut;
    block.SetLogFont(font);
    // A link has its own colour whatever the text says. Index 0 and an index outside the table
    // give the default colour.
    block.SetColour(format.link ? kTXLinkColour
                    : format.colour > 0 && static_cast<size_t>(format.colour) < colours_.size()
                        ? colours_[format.colour]
                        : kTXDefaultColour);
    block.SetSuperscript(format.baseline > 0);
    if (format.baseline < 0)
        block.SetSubscript(true);
    // Stray bytes are read as Windows-1252, and control bytes are blanks.
    std::string text = ToValidUtf8(pending_);
    std::ranges::replace_if(
        text, [](char c) { return static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\v'; }, ' ');
    pending_.clear();
    doc_.AddText(text);
}

void TRtfReader::Paragraph()
{
    FlushText();
    // The formatting in force at the end of a paragraph holds for all of it, so it is set now and
    // not when the paragraph begins.
    doc_.Current().Paragraph() = State().paragraph;
    doc_.NewParagraph();
}

void TRtfReader::CommitFont()
{
    std::string name(Trim(fontName_));
    fonts_[fontId_] = {name, CodePageOfCharset(fontCharset_)};
    fontName_.clear();
    // Reset so that a font without `\fcharset` does not take over the character set of the one
    // before.
    fontCharset_ = 0;
}

void TRtfReader::AddPicture()
{
    // Only PNG and JPEG set a type, so pictures of other kinds are left out.
    if (picture_.type.empty())
        return;
    std::string data = picture_.binary.empty() ? FromHex(picture_.hex) : picture_.binary;
    if (data.empty())
        return;
    // Text before the picture must enter the document first.
    FlushText();
    const int width = picture_.goalWidth > 0 ? TwipsToPixels(picture_.goalWidth) : picture_.width;
    const int height = picture_.goalHeight > 0 ? TwipsToPixels(picture_.goalHeight) : picture_.height;
    doc_.AddImage("", picture_.type, width, height, std::move(data));
}

// Opens a link if the field's instruction is a HYPERLINK. No link starts inside another link or an
// anchor; its text then stays ordinary text.
void TRtfReader::BeginLink()
{
    std::string_view instruction = Trim(fieldInstruction_, kWhiteSpace);
    if (!StartsWithNoCase(instruction, "HYPERLINK") || linkOpen_ || anchorOpen_)
        return;
    instruction = Trim(instruction.substr(9), kWhiteSpace);
    std::string target;
    // The switch `\l` means a place in the same document: HYPERLINK \l "top" gives the target
    // "#top".
    const bool local = instruction.starts_with("\\l");
    if (local)
        instruction = Trim(instruction.substr(2), kWhiteSpace);
    if (!instruction.empty() && instruction.front() == '"') {
        const size_t close = instruction.find('"', 1);
        // For "top" in quotes the second quote is at 4, so 3 characters are taken from 1. Without
        // a closing quote the rest is the target.
        target = std::string(instruction.substr(1, close == std::string_view::npos ? close : close - 1));
    } else {
        target = std::string(instruction.substr(0, instruction.find_first_of(kWhiteSpace)));
    }
    if (target.empty())
        return;
    FlushText();
    linkOpen_ = true;
    linkTarget_ = local ? Concat("#", target) : target;
    doc_.BeginField(kTXHyperlink, linkTarget_);
    // Set in the state of the result group, so the link's look ends with that group.
    State().format.link = true;
}

void TRtfReader::EndLink()
{
    // Results of other fields, such as page numbers, get here as well and have no link to close.
    if (!linkOpen_)
        return;
    FlushText();
    linkOpen_ = false;
    doc_.AddField(doc_.EndField(), kTXHyperlink, linkTarget_);
}

void TRtfReader::BeginAnchor()
{
    // A bookmark that starts inside a link or another bookmark is left out, since one field is
    // open at a time.
    if (linkOpen_ || anchorOpen_ || Trim(bookmark_).empty())
        return;
    FlushText();
    anchorOpen_ = true;
    anchorName_ = std::string(Trim(bookmark_));
    doc_.BeginField(kTXAnchor, anchorName_);
}

void TRtfReader::EndAnchor()
{
    // The names must agree: if b starts and ends inside a, the end of b is passed over and the
    // anchor a goes on to its own end.
    if (!anchorOpen_ || Trim(bookmark_) != anchorName_)
        return;
    FlushText();
    anchorOpen_ = false;
    doc_.AddField(doc_.EndField(), kTXAnchor, anchorName_);
}

} // namespace

std::string ReadRtf(std::string_view rtf)
{
    // No `\rtf` at the start is asked for, so text without any control words comes out as a plain
    // document.
    return TRtfReader(rtf).Read();
}

} // namespace quillet
