#include "richtext/ui/tx_big_static.h"

#include "platform/utf8.h"

#include <algorithm>

namespace quillet {
namespace {

constexpr int kMinViewerZoom = 20;
constexpr int kMaxViewerZoom = 400;

} // namespace

TTXBigStatic::TTXBigStatic(QWidget* parent) : TBigStatic(parent)
{
    commands_.Add(Command::EditCopy, [this] { CmEditCopy(); }).EnabledIf([this] { return HasSelection(); });
}

int64_t TTXBigStatic::GetTextLength() const
{
    return Source() ? Source()->Size() : 0;
}

bool TTXBigStatic::GetSelection(int64_t& start, int64_t& end) const
{
    start = std::min(SelectionAnchor(), SelectionEnd());
    end = std::max(SelectionAnchor(), SelectionEnd());
    return true;
}

int64_t TTXBigStatic::GetSelLength() const
{
    int64_t start = 0, end = 0;
    GetSelection(start, end);
    return end - start;
}

int64_t TTXBigStatic::GetSelStart() const
{
    int64_t start = 0, end = 0;
    GetSelection(start, end);
    return start;
}

int64_t TTXBigStatic::SetSelLength(int64_t length)
{
    if (!Source())
        return 0;
    const int64_t start = GetSelStart();
    SetSelectionEnds(start, std::min(SourceSize(), start + length));
    return GetSelLength();
}

int64_t TTXBigStatic::SetSelStart(int64_t start)
{
    const int64_t length = GetSelLength();
    SetSelectionEnds(start, start + length);
    return GetSelStart();
}

bool TTXBigStatic::SetSelection(int64_t start, int64_t end)
{
    SetSelectionEnds(start, end < 0 ? SourceSize() : end);
    viewport()->update();
    return true;
}

bool TTXBigStatic::ScrollToTop()
{
    ScrollBy(Scroll::Top);
    return true;
}

bool TTXBigStatic::GetTextBuffer(char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return false;
    const std::string text = GetText();
    const std::string_view copied = CutToBytes(text, size - 1);
    std::copy(copied.begin(), copied.end(), buffer);
    buffer[copied.size()] = '\0';
    return size >= text.size();
}

std::string TTXBigStatic::GetText() const
{
    return GetAllText("\n");
}

std::string TTXBigStatic::GetSelString() const
{
    return const_cast<TTXBigStatic*>(this)->GetSelectedText("\n");
}

std::string TTXBigStatic::ExportRTF() const
{
    return GetAllText("\n");
}

std::string TTXBigStatic::GetRTF() const
{
    return GetSelString();
}

void TTXBigStatic::SetZoom(int value)
{
    zoom_ = value;
    ApplyZoom(hasBaseFont_ ? baseFont_ : ViewerFont(), true);
}

void TTXBigStatic::SetWindowFont(const QFont& font, bool redraw)
{
    // A new font is the one that zooming scales from now on.
    baseFont_ = font;
    hasBaseFont_ = true;
    ApplyZoom(font, redraw);
}

void TTXBigStatic::ApplyZoom(const QFont& font, bool redraw)
{
    baseFont_ = font;
    hasBaseFont_ = true;
    const int percent = ZoomPercentOf(zoom_);
    if (percent < kMinViewerZoom || percent > kMaxViewerZoom)
        return;
    QFont zoomed = font;
    if (font.pointSizeF() > 0)
        zoomed.setPointSizeF(font.pointSizeF() * percent / 100.0);
    else
        zoomed.setPixelSize(std::max(1, font.pixelSize() * percent / 100));
    SetViewerFont(zoomed, redraw);
}

} // namespace quillet
