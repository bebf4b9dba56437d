#pragma once

#include "richtext/ui/big_static.h"
#include "richtext/ui/tx_base.h"

namespace quillet {

/// The paragraph viewer behind the common interface: it answers from its selection and its paragraphs, refuses
/// editing, and zooms by scaling its font.
class TTXBigStatic : public TBigStatic, public TTXBase {
    Q_OBJECT

public:
    explicit TTXBigStatic(QWidget* parent = nullptr);

    int64_t GetTextLength() const override;
    int64_t GetSelLength() const override;
    int64_t GetSelStart() const override;
    int64_t SetSelLength(int64_t length) override;
    int64_t SetSelStart(int64_t start) override;
    bool SetSelection(int64_t start, int64_t end) override;
    bool GetSelection(int64_t& start, int64_t& end) const override;
    bool ScrollToTop() override;
    bool GetTextBuffer(char* buffer, size_t size) const override;
    std::string GetText() const override;
    std::string GetSelString() const override;
    std::string ExportRTF() const override;
    std::string GetRTF() const override;
    int GetZoomStep() const override { return zoom_; }
    void SetZoom(int value) override;
    void SetWindowFont(const QFont& font, bool redraw) override;

    /// Scales the font by the zoom; a percentage outside 20 to 400 changes nothing.
    void ApplyZoom(const QFont& font, bool redraw);
    const QFont& BaseFont() const { return baseFont_; }

private:
    int zoom_ = 100;
    QFont baseFont_;
    bool hasBaseFont_ = false;
};

} // namespace quillet
