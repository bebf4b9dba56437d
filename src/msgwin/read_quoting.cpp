/*
 * Turns the text of a message into quoted text. The rich quoter walks the RTF once, copying markup
 * to the output and counting visible characters, so that its line length is that of the text and
 * not of the source. Each step takes a whole token from the shared read position: a hidden group,
 * a brace, a control, a line break or one character. Visible characters pass between a step that
 * opens the first line and one that wraps the line at its last blank.
 */
#include "msgwin/read_quoting.h"

#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quillet {

std::string MirrorQuoteMarker(std::string_view marker)
{
    // Decoding to code points first keeps multi-byte characters whole when the order is reversed.
    // "(>" becomes ">(" and then "<)".
    std::u32string characters;
    for (size_t position = 0; position < marker.size();)
        characters.push_back(NextCharacter(marker, position));
    std::reverse(characters.begin(), characters.end());
    std::string mirror;
    for (char32_t character : characters) {
        switch (character) {
        case U'(': character = U')'; break;
        case U'>': character = U'<'; break;
        case U'[': character = U']'; break;
        case U'{': character = U'}'; break;
        default: break;
        }
        AppendCharacter(mirror, character);
    }
    return mirror;
}

namespace {

bool IsLetter(char c)
{
    // A byte of a UTF-8 character may be negative as a char, which isalpha does not accept, hence
    // the cast.
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

/// The destinations whose groups carry no text of the document.
bool IsHiddenDestination(std::string_view word)
{
    static constexpr std::array<std::string_view, 4> kHidden = {"fonttbl", "colortbl", "stylesheet", "info"};
    return std::ranges::find(kHidden, word) != kHidden.end();
}

class TRichQuoter {
public:
    // The prefix sits in a group of its own, so its \plain and \cf0 end at the closing brace and
    // leave the formatting of the quoted text alone. Its length is counted in characters, not
    // bytes.
    TRichQuoter(std::string_view rtf, std::string_view prefix, int width)
        : rtf_(rtf),
          group_(std::string("{\\plain \\cf0 ").append(prefix).append("}")),
          prefixLength_(Length(prefix)),
          width_(width)
    {
    }

    std::string Run()
    {
        // Line breaks in RTF source are not text, so they are copied without being counted. The
        // output is moved out at the end, so one object serves one run.
        while (at_ < rtf_.size()) {
            const char c = rtf_[at_];
            if (c == '{' && StartsHiddenGroup())
                CopyGroup();
            else if (c == '{' || c == '}')
                out_ += rtf_[at_++];
            else if (c == '\\')
                Control();
            else if (c == '\r' || c == '\n')
                out_ += rtf_[at_++];
            else
                Text();
        }
        return std::move(out_);
    }

private:
    static int Length(std::string_view text) { return static_cast<int>(CountCharacters(text)); }

    std::string_view WordAt(size_t position) const
    {
        size_t end = position;
        while (end < rtf_.size() && IsLetter(rtf_[end]))
            ++end;
        return rtf_.substr(position, end - position);
    }

    bool StartsHiddenGroup() const
    {
        // Line breaks may stand between the brace and its first control word. The whole word is
        // compared, so a longer word that merely begins with "info" does not match.
        size_t next = at_ + 1;
        while (next < rtf_.size() && (rtf_[next] == '\r' || rtf_[next] == '\n'))
            ++next;
        if (next + 1 >= rtf_.size() || rtf_[next] != '\\')
            return false;
        return rtf_[next + 1] == '*' || IsHiddenDestination(WordAt(next + 1));
    }

    // Expects to stand on the opening brace, which takes the depth to 1. The character after a
    // backslash is copied unseen, so "\}" does not close the group. Unbalanced input is copied to
    // its end.
    void CopyGroup()
    {
        int depth = 0;
        while (at_ < rtf_.size()) {
            const char c = rtf_[at_];
            out_ += c;
            ++at_;
            if (c == '\\' && at_ < rtf_.size()) {
                out_ += rtf_[at_++];
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                return;
            }
        }
    }

    void Control()
    {
        if (at_ + 1 < rtf_.size() && !IsLetter(rtf_[at_ + 1])) {
            // A control symbol stands for one character of text, an escaped brace or backslash or a character code.
            const size_t length = rtf_[at_ + 1] == '\'' ? 4 : 2;
            BeforeCharacter();
            out_.append(rtf_.substr(at_, length));
            at_ = std::min(rtf_.size(), at_ + length);
            AfterCharacter(false);
            return;
        }
        // A control word is its letters, an optional minus, digits and one blank that ends it.
        // That blank belongs to the word, so it is neither counted nor used for wrapping.
        const size_t start = at_++;
        const std::string_view word = WordAt(at_);
        at_ += word.size();
        if (at_ < rtf_.size() && rtf_[at_] == '-')
            ++at_;
        while (at_ < rtf_.size() && IsDigit(rtf_[at_]))
            ++at_;
        if (at_ < rtf_.size() && rtf_[at_] == ' ')
            ++at_;
        out_.append(rtf_.substr(start, at_ - start));
        // The full word must match, so "\pard" adds no prefix. Forgetting the blank keeps a later
        // wrap from reaching back into the finished paragraph.
        if (word == "par") {
            out_ += group_;
            lineLength_ = prefixLength_;
            blank_ = std::string::npos;
        }
    }

    void Text()
    {
        BeforeCharacter();
        const char c = rtf_[at_++];
        out_ += c;
        while (at_ < rtf_.size() && IsContinuationByte(rtf_[at_]))
            out_ += rtf_[at_++];
        AfterCharacter(c == ' ');
    }

    void BeforeCharacter()
    {
        // Waiting for the first visible character puts the first prefix after the header groups
        // and leading control words.
        if (started_)
            return;
        started_ = true;
        out_ += "\\par ";
        out_ += group_;
        lineLength_ = prefixLength_;
    }

    void AfterCharacter(bool blank)
    {
        ++lineLength_;
        if (blank) {
            // The index stays valid because the output only grows at its end until a wrap replaces
            // this blank.
            blank_ = out_.size() - 1;
            sinceBlank_ = 0;
            return;
        }
        ++sinceBlank_;
        // A word without a blank before it on the line runs past the width uncut.
        if (lineLength_ <= width_ || blank_ == std::string::npos)
            return;
        out_.replace(blank_, 1, "\\par " + group_);
        blank_ = std::string::npos;
        // The characters after the blank move to the new line. With prefix "> " and width 10,
        // "abcdefgh i" reaches 12 at the "i", wraps, and goes on from 2 + 1 = 3.
        lineLength_ = prefixLength_ + sinceBlank_;
    }

    std::string_view rtf_;
    std::string group_;
    int prefixLength_;
    int width_;
    std::string out_;
    size_t at_ = 0;
    bool started_ = false;
    int lineLength_ = 0;
    size_t blank_ = std::string::npos;
    int sinceBlank_ = 0;
};

} // namespace

std::string QuoteRichText(std::string_view rtf, std::string_view prefix, int width)
{
    return TRichQuoter(rtf, prefix, width).Run();
}

} // namespace quillet
