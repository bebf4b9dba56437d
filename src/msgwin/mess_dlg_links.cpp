/*
 * Turns the field under the pointer into link text, which is then shown in the status bar,
 * followed or copied. A pointer move leads to the hover handler, and hover, click and copy all get
 * their text from GetLinkText. In the rich view that method also notes the field in lastLink_,
 * which is how the copy command knows its link later.
 */
#include "fhtool/ui/shared_utilities.h"
#include "fhtool/ui/status_panes.h"
#include "msgwin/mess_dlg.h"
#include "platform/qt_text.h"
#include "richtext/tx_format.h"
#include "richtext/ui/tx_big_static.h"
#include "richtext/ui/tx_control.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QStatusBar>

// The links of the body: the field under the pointer, its target in the status bar, a click on it, and copying it.

namespace quillet {

namespace {

void ShowStatusText(std::string_view text)
{
    if (QStatusBar* bar = GetMainStatusBar()) {
        if (text.empty())
            bar->clearMessage();
        else
            bar->showMessage(ToQ(text));
    }
}

} // namespace

std::string TMessDlg::GetLinkText(const TQuilMessage& message, int field, uint16_t& kind)
{
    // Only GetFieldData can change this, so kind stays 0 for a tag name and for the plain view.
    kind = 0;
    if (richView_) {
        lastLink_ = field;
        if (const TQuilMessTag* tag = message.Tags().Find(field))
            return tag->name;
        std::string text = GetFieldData(field, kind);
        if (text.empty())
            text = rich_->GetFieldText(field);
        return text;
    }
    TBigStaticPara* paragraph = nullptr;
    const THotPos* spot = plain_->HitTest(lastMousePoint_, &paragraph);
    if (!spot || !paragraph)
        return {};
    // Both ends belong to the spot: first 3 and last 7 give 5 characters.
    return paragraph->text.substr(spot->first, spot->last - spot->first + 1);
}

void TMessDlg::EvPointerMoved(const QPoint& point)
{
    const int field = point.x() < 0 ? 0 : rich_->FieldAtPoint(point);
    if (field == lastLink_)
        return;
    // GetLinkText sets this again for a new field; for field 0 nothing does, so the old link is
    // forgotten.
    lastLink_ = 0;
    lastMousePoint_ = QPoint();
    ShowStatusText({});
    if (field != 0)
        EvLinkHovered(field);
}

void TMessDlg::EvLinkHovered(int field)
{
    TMessCacheRef holder;
    uint16_t kind = 0;
    const std::string text = GetLinkText(ShownMessage(holder), field, kind);
    if (kind == kTXHyperlink)
        ShowStatusText(text);
}

void TMessDlg::EvLinkClicked(int field)
{
    TMessCacheRef holder;
    uint16_t kind = 0;
    const std::string text = GetLinkText(ShownMessage(holder), field, kind);
    if (kind != kTXHyperlink)
        return;
    // "#top" reaches GoToAnchor as "top"; other text is launched whole.
    if (text.starts_with('#'))
        GoToAnchor(std::string_view(text).substr(1));
    else
        LaunchUrl(text);
}

void TMessDlg::CmCopyLink()
{
    TMessCacheRef holder;
    uint16_t kind = 0;
    const std::string text = GetLinkText(ShownMessage(holder), lastLink_, kind);
    QGuiApplication::clipboard()->setText(ToQ(text));
}

} // namespace quillet
