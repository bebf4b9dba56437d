#pragma once

#include "services/ui/command_table.h"

#include <QFont>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

// The one interface through which windows talk to a rich text view, whichever view it is. Positions and lengths
// count the view's own characters; a negative end stands for the end of the text.

namespace quillet {

/// The clipboard's name for RTF.
inline constexpr std::string_view kRtfMimeType = "text/rtf";

/// The seven zoom factors that the zoom commands name, by step.
inline constexpr std::array<int, 7> kZoomSteps = {100, 30, 50, 75, 150, 200, 400};
inline constexpr int kMinZoomFactor = 10;
inline constexpr int kMaxZoomFactor = 400;

/// The percentage of a zoom step 0 to 6; any other value is a percentage already.
int ZoomPercentOf(int value);
/// The step that shows the percentage, or the percentage itself when no step does.
int ZoomStepOf(int percent);

class TTXBase : public TCommandTarget {
public:
    TTXBase();

    const std::string& ClipboardFormat() const { return clipboardFormat_; }

    virtual int64_t GetTextLength() const { return 0; }
    virtual int64_t GetSelLength() const { return 0; }
    /// Keeps the start; gives the new length.
    virtual int64_t SetSelLength(int64_t /*length*/) { return 0; }
    virtual int64_t GetSelStart() const { return 0; }
    /// Moves the selection and keeps its length; gives the start.
    virtual int64_t SetSelStart(int64_t /*start*/) { return 0; }
    virtual bool SetSelection(int64_t /*start*/, int64_t /*end*/) { return false; }
    /// Start is at most end on return.
    virtual bool GetSelection(int64_t& /*start*/, int64_t& /*end*/) const { return false; }
    /// The caret to the first character and the view to the top.
    virtual bool ScrollToTop() { return false; }
    /// Replaces the whole text.
    virtual bool SetText(std::string_view /*text*/) { return false; }
    /// Replaces the selection, or inserts at the caret.
    virtual bool ReplaceSel(std::string_view /*text*/) { return false; }
    /// Replaces the document by RTF text.
    virtual bool SetRTF(std::string_view /*rtf*/) { return false; }
    /// Inserts RTF text at the caret.
    virtual bool InsertRTF(std::string_view /*rtf*/) { return false; }
    /// The plain text into a buffer of `size` bytes, cut between characters and terminated.
    virtual bool GetTextBuffer(char* /*buffer*/, size_t /*size*/) const { return false; }
    virtual std::string GetText() const { return {}; }
    virtual std::string GetSelString() const { return {}; }
    /// The document as RTF text.
    virtual std::string ExportRTF() const { return {}; }
    /// The selection as RTF text when there is one, else the document: what a reply quotes.
    virtual std::string GetRTF() const { return {}; }
    virtual void SetFormatFlag(bool /*on*/) {}
    /// Gives the view's window the font, when the view is a window.
    virtual void SetWindowFont(const QFont& font, bool redraw);
    /// The id of the new object, 0 when nothing was inserted.
    virtual int32_t InsertObjectWindow(QWidget* /*object*/, int64_t /*position*/, uint16_t /*flag*/) { return 0; }
    // The control that overrides these takes its strings by value and keeps them.
    // NOLINTBEGIN(performance-unnecessary-value-param)
    virtual int32_t InsertString(std::string /*text*/, uint16_t /*mode*/) { return 0; }
    virtual int32_t InsertFileObject(std::string /*file*/, const char* /*caption*/, int64_t /*position*/,
                                     uint16_t /*flag*/)
    {
        return 0;
    }
    /// A step 0 to 6, or a percentage.
    virtual int GetZoomStep() const { return 100; }
    virtual void SetZoom(int /*value*/) {}
    virtual void CheckSpelling(std::string /*custom*/, std::string /*standard*/) {}
    // NOLINTEND(performance-unnecessary-value-param)
    virtual bool ChooseTextColor() { return false; }

    /// Asks for a zoom factor from 10 to 400 and applies it.
    void CmZoomFactor();

protected:
    /// The window of the view; null for a view that is none.
    QWidget* ViewWindow() const;

private:
    std::string clipboardFormat_;
};

/// The view behind a window, when the window is one.
TTXBase* GetTextView(QWidget* window);

} // namespace quillet
