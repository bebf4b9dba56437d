#pragma once

#include "richtext/tx_document.h"
#include "richtext/tx_externals.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the readers of marked-up text share: the document they build, a stack for each character attribute so that
// nested markup restores what was there before, a stack of paragraph formats, and hyperlink and anchor fields.

namespace quillet {

/// One character attribute of the document being built, with its stack and its temporary setting.
template <class T>
class TTXAttribute {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    TTXAttribute(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}

    void Push() { stack_.push_back(get_()); }
    void Pop()
    {
        if (stack_.empty())
            return;
        T value = std::move(stack_.back());
        stack_.pop_back();
        Set(value);
    }
    void PushAndSet(const T& value)
    {
        Push();
        Set(value);
    }
    /// A temporary setting stays remembered, so that `Restore` brings back what was there before it even when
    /// the text inside changed the attribute through its stack.
    void Set(const T& value) { set_(value); }
    T Get() const { return get_(); }
    bool IsEmpty() const { return stack_.empty(); }
    void SetTemporarily(const T& value)
    {
        if (temporary_)
            return;
        remembered_ = get_();
        set_(value);
        temporary_ = true;
    }
    void Restore()
    {
        if (temporary_)
            Set(remembered_);
        temporary_ = false;
    }

private:
    Getter get_;
    Setter set_;
    std::vector<T> stack_;
    T remembered_{};
    bool temporary_ = false;
};

class TParser_TX {
public:
    explicit TParser_TX(TTXDocExternals& externals);
    virtual ~TParser_TX() = default;
    TParser_TX(const TParser_TX&) = delete;
    TParser_TX& operator=(const TParser_TX&) = delete;

    virtual void NewParagraph() { doc_.NewParagraph(); }
    /// Appends text, with control bytes as blanks and stray bytes read as Windows-1252.
    virtual void AddText(std::string_view text);

    TTXDoc& Document() { return doc_; }
    TTXTextBlock& Block() { return doc_.Current(); }
    TTXDocExternals& Externals() { return externals_; }

    TTXAttribute<std::string>& Face() { return face_; }
    /// In points, signed as stored; setting takes the absolute value.
    TTXAttribute<int>& Size() { return size_; }
    TTXAttribute<uint32_t>& Colour() { return colour_; }
    TTXAttribute<bool>& Underline() { return underline_; }
    TTXAttribute<bool>& Bold() { return bold_; }
    TTXAttribute<bool>& Italic() { return italic_; }
    TTXAttribute<bool>& StrikeOut() { return strikeOut_; }
    TTXAttribute<uint32_t>& Background() { return background_; }

    void PushParagraph() { paragraphs_.push_back(Block().Paragraph()); }
    void PopParagraph();
    /// For a tag that sets a paragraph format until its closing tag: the opening one keeps the format to restore and
    /// gives true, so that the caller sets the new one; the closing one restores it and gives false.
    bool ScopeParagraph(bool closing)
    {
        if (closing) {
            PopParagraph();
            return false;
        }
        PushParagraph();
        return true;
    }

    void BeginLink(std::string_view target);
    void BeginAnchor(std::string_view name);
    /// Whether a field was added.
    bool EndLink();

    void CloseDocument() { doc_.CloseDocument(); }
    /// Closes an open link and writes the document. Throws `TTXWriteError`.
    void WriteDocument(std::string& out);

private:
    enum LinkState { kNoLink, kLinkOpen, kAnchorOpen };

    TTXDoc doc_;
    TTXDocExternals& externals_;
    TTXAttribute<std::string> face_;
    TTXAttribute<int> size_;
    TTXAttribute<uint32_t> colour_;
    TTXAttribute<bool> underline_;
    TTXAttribute<bool> bold_;
    TTXAttribute<bool> italic_;
    TTXAttribute<bool> strikeOut_;
    TTXAttribute<uint32_t> background_;
    std::vector<TTXParagraph> paragraphs_;
    LinkState linkState_ = kNoLink;
    std::string linkName_;
};

/// The document that a reader built, checked; empty when it holds no text or the check refuses it. `onRefused`
/// hears the check's result and the written bytes.
std::string
FinishConversion(TParser_TX& reader,
                 const std::function<void(uint32_t result, uint32_t value, std::string_view bytes)>& onRefused = {});

} // namespace quillet
