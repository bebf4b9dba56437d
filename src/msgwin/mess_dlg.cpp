/*
 * Loads a stored message into the reading window and keeps the window in step with its record.
 * ShowMessage takes the message from the cache, RenderMessage puts the body into the rich or the
 * plain viewer, and the read mark, the header fields and the attachment browser follow. The
 * viewers share one rectangle, and current_ points at the one in use. A deciphered copy in
 * decrypted_ stands in for the cached message until ShowMessage drops it. Notices about the shown
 * record lead back to ShowMessage, and a message shown out of sight waits in readPending_ until
 * the event filter finds the window visible.
 */
#include "msgwin/mess_dlg.h"

#include "addrbook/recipients.h"
#include "fhtool/ui/shared_utilities.h"
#include "msgwin/attachment_browser.h"
#include "msgwin/read_receipt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "richtext/ui/big_static.h"
#include "richtext/ui/tx_big_static.h"
#include "richtext/ui/tx_control.h"
#include "services/config.h"
#include "services/notifier.h"
#include "services/ui/command_actions.h"
#include "services/ui/fonts.h"
#include "services/ui/icons.h"
#include "store/data4mess.h"
#include "store/mess_cache.h"
#include "store/skein.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

#include <limits>
#include <sstream>

namespace quillet {

// Shared by all reading windows. CmReplyAll raises it for the length of one CmReply call, and
// OpenReplyEditor passes it on when it sets up a new reply.
bool TMessDlg::replyToAll_ = false;

namespace {

constexpr QRgb kLightGrey = 0xFFC0C0C0;
constexpr int kRichViewerId = 107;
constexpr int kPlainViewerId = 300;
constexpr int kFromButtonId = 105;
constexpr int kToButtonId = 106;

/// The colours of the subject line by priority: Low, Medium and High.
struct TPriorityColours {
    QColor background;
    QColor text;
};
const TPriorityColours* PriorityColours(int16_t priority)
{
    static const TPriorityColours kColours[] = {
        {QColor(0, 255, 0), QColor(0, 0, 0)},
        {QColor(0, 0, 255), QColor(255, 255, 255)},
        {QColor(255, 0, 0), QColor(255, 255, 255)},
    };
    // Priorities count from 1: priority 3 takes index 2, white on red. Any other value, 0
    // included, gives null, and the subject line then keeps the plain button colours.
    return priority >= 1 && priority <= 3 ? &kColours[priority - 1] : nullptr;
}

/// What all reading windows measure once: the height of the button row, of a field, and the button widths.
struct THeaderMetrics {
    // Stays false until the first LayOutChildren, which fills in the sizes from the font of the
    // first window laid out.
    bool known = false;
    int buttonHeight = 0;
    int textHeight = 0;
    int fromWidth = 0;
    int toWidth = 0;
};
THeaderMetrics& HeaderMetrics()
{
    static THeaderMetrics metrics;
    return metrics;
}

/// A message is read, not edited; the keys still move the caret and select, so that text can be copied.
void KeepReadOnly(TTX& control)
{
    // The order matters: in a Qt text edit setReadOnly(true) picks its own interaction flags, so
    // keyboard selection has to be added after it.
    control.setReadOnly(true);
    control.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

/// The text of a body as the plain viewer reads it: a stored text ends in a zero, which is no part of it.
class TBodyTextData : public TBigStaticData {
public:
    using TBigStaticData::TBigStaticData;

    int64_t ReadParagraph(std::string& text, int64_t& end, int64_t position) override
    {
        // Only the text is shortened. The start and end positions stay as the base class reports
        // them, so they still count the zero and reading goes on at the right place.
        const int64_t start = TBigStaticData::ReadParagraph(text, end, position);
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return start;
    }
};

QLineEdit* MakeField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFrame(false);
    // Tab passes the field by, but a click gives it the focus so that its text can be selected and
    // copied.
    field->setFocusPolicy(Qt::ClickFocus);
    // Nothing the field shows is cut: the stored text is the whole of it.
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

} // namespace

TMessDlg::TMessDlg(QWidget* parent, TSkein& skein) : QWidget(parent), skein_(skein), speedMenu_(*this)
{
    setObjectName("messDlg");
    setWindowTitle(QString());
    setAutoFillBackground(true);
    // The header sits on light grey; a dark palette keeps its own window colour, which the grey would glare through.
    if (!IsDarkPalette()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(kLightGrey));
        setPalette(palette);
    }
    BuildChildren();
    AddCommands();
    AddMessageCommands();
    FillSpeedMenu();
    // The three callbacks hold this, so the destructor has to take back each notice registered
    // here. A notice added here needs an entry in that list too.
    TWindowNotifier::AddWindow(this, Notice::RowChanged, [this](const TNotice& notice) {
        // Cabinet notices carry a cabinet's id, not a record number.
        if (notice.audience == Audience::Messages || notice.audience == Audience::Trash)
            EvRecordChanged(notice.value);
    });
    TWindowNotifier::AddWindow(this, Notice::RaiseForRecord, [this](const TNotice& notice) {
        if (notice.audience != Audience::None)
            EvRaiseForRecord(notice.value);
    });
    TWindowNotifier::AddWindow(this, Notice::UpdateTextFont, [this](const TNotice&) { UpdateTextFont(); });
    // Needs the children that BuildChildren made. headerHidden_ starts true, so a new window opens
    // in the compact form, with the body alone.
    ApplyHeaderState();
}

TMessDlg::~TMessDlg()
{
    decrypted_.reset();
    for (const Notice notice : {Notice::RowChanged, Notice::RaiseForRecord, Notice::UpdateTextFont})
        TWindowNotifier::RemoveWindow(this, notice);
    // The filter sits on the top-level window only while a read mark is pending, so it comes off
    // under the same condition under which MarkReadWhenSeen put it on.
    if (readPending_ && window() != this)
        window()->removeEventFilter(this);
    shown_.SetMessage(nullptr);
}

// Makes both viewers once; messages only switch between them. Qt parentage owns the children, so
// the destructor deletes none of them.
void TMessDlg::BuildChildren()
{
    rich_ = new TTX(this);
    rich_->setObjectName("richViewer");
    rich_->setProperty("controlId", kRichViewerId);
    KeepReadOnly(*rich_);
    rich_->SetWindowFont(GetAlternateMessageFont(), false);
    rich_->hide();
    rich_->setEnabled(false);
    // In a Qt scroll area the mouse events go to the viewport, not to the control itself.
    // eventFilter picks them up there and passes them to EvPointerMoved.
    rich_->viewport()->installEventFilter(this);
    connect(rich_, &TTX::LinkHovered, this, &TMessDlg::EvLinkHovered);
    connect(rich_, &TTX::LinkClicked, this, &TMessDlg::EvLinkClicked);
    connect(rich_, &TTX::ContextMenuRequested, this,
            [this](const QPoint& globalPoint) { speedMenu_.Popup(mapFromGlobal(globalPoint)); });

    plain_ = new TTXBigStatic(this);
    plain_->setObjectName("plainViewer");
    plain_->setProperty("controlId", kPlainViewerId);
    plain_->SetWindowFont(GetMessageFont(), false);
    plain_->SetLauncher([](const std::string& url) { LaunchUrl(url); });
    // The plain viewer is the starting view, in agreement with richView_, which starts false.
    current_ = plain_;

    fromButton_ = new QPushButton("From", this);
    fromButton_->setObjectName("fromButton");
    fromButton_->setProperty("controlId", kFromButtonId);
    // A click on the button leaves the keyboard focus in the viewer.
    fromButton_->setFocusPolicy(Qt::NoFocus);
    connect(fromButton_, &QPushButton::clicked, this, &TMessDlg::CmAddSenderToBook);
    toButton_ = new QPushButton("To", this);
    toButton_->setObjectName("toButton");
    toButton_->setProperty("controlId", kToButtonId);
    toButton_->setFocusPolicy(Qt::NoFocus);
    connect(toButton_, &QPushButton::clicked, this, &TMessDlg::CmAddRecipientsToBook);
    senderField_ = MakeField(this, "senderField");
    recipientsField_ = MakeField(this, "recipientsField");
    subjectLine_ = MakeField(this, "subjectLine");
    // Runs last because it walks all three fields.
    ColourSubjectLine();
}

void TMessDlg::FillSpeedMenu()
{
    speedMenu_.AddItem(Command::EditCopy, "Copy\tCtrl+C");
    speedMenu_.AddItem(Command::CopyLink, "Copy &Link");
    speedMenu_.AddSeparator();
    speedMenu_.AddCommand(Command::NextMessage);
    speedMenu_.AddSeparator();
    speedMenu_.AddItem(Command::Print, "Print");
    speedMenu_.AddSeparator();
    speedMenu_.AddItem(Command::ToggleHiddenPaneStrips, "Show Buttons");
    speedMenu_.AddCommand(Command::RichText);
}

TTX* TMessDlg::GetTextControl() const
{
    return rich_;
}

bool TMessDlg::HasValidRecord() const
{
    return skein_.GetMessageTable().IsValidRecord(record_);
}

// The caller keeps the holder alive for as long as it uses the reference, since the holder is what
// refers to the cache entry. With a decrypted copy the holder stays empty and the message belongs
// to this window, until decrypted_ is reset.
TQuilMessage& TMessDlg::ShownMessage(TMessCacheRef& holder) const
{
    if (decrypted_)
        return *decrypted_;
    holder = TMessCacheRef(record_, true);
    return holder.Get();
}

void TMessDlg::ShowMessage(int32_t record)
{
    // Dropped even when the same record is shown again, so every call goes back to the stored form
    // of the message.
    decrypted_.reset();
    record_ = record;
    // Lives to the end of the function, so the message can be used through rendering, marking and
    // the header fields.
    const TMessCacheRef ref(record, true);
    TQuilMessage& message = ref.Get();
    // ShowHeaderFields copies the properties again after the read mark was handled, so properties_
    // ends up with what that step left in the message.
    properties_ = message.Properties();
    RenderMessage(message);
    MarkReadWhenSeen();
    ShowHeaderFields(message);
    // There is no test of the attachment count: a message without attachments hands the browser
    // its empty list, which replaces that of the message before.
    if (TAttachBrowseDlg* browser = GetAttachBrowser()) {
        browser->SetAttachments(message.Attachments(), record);
        browser->show();
    }
    // The cache reference ends with this function, so shown_ must not go on pointing at its
    // message.
    shown_.SetMessage(nullptr);
    RequestCommandUpdate();
}

void TMessDlg::ShowHeaderFields(TQuilMessage& message)
{
    properties_ = message.Properties();
    ColourSubjectLine();
    sender_ = message.GetHeaderValue("from");
    // The literal text stands when the field has no entries; only a field with entries is looked
    // up in the address and group tables.
    recipients_ = message.To().GetLiteral();
    if (!message.To().GetEntries().empty()) {
        TAddressTables tables{skein_.GetAddressTable(), skein_.GetGroupTable()};
        ResolveAddressField(tables, message.To(), recipients_, false);
    }
    senderField_->setText(ToQ(sender_));
    // Setting the text of a QLineEdit leaves the cursor at the end, which would scroll a long text
    // out of view at its start.
    senderField_->setCursorPosition(0);
    recipientsField_->setText(ToQ(recipients_));
    recipientsField_->setCursorPosition(0);
    subjectLine_->setText(ToQ(Concat("  Subject: ", message.GetHeaderValue("subject"))));
    subjectLine_->setCursorPosition(0);
}

void TMessDlg::ColourSubjectLine()
{
    // The header fields sit on the button face; the subject line shows the priority in its colours.
    for (QLineEdit* field : {senderField_, recipientsField_, subjectLine_}) {
        QPalette palette = field->palette();
        const QColor face = QApplication::palette().color(QPalette::Button);
        // The plain colours are set first for each field, the subject line too. That way a message
        // without a priority loses the red that a High message left there.
        palette.setColor(QPalette::Base, face);
        palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::ButtonText));
        if (const TPriorityColours* colours = field == subjectLine_ ? PriorityColours(properties_.priority) : nullptr) {
            palette.setColor(QPalette::Base, colours->background);
            palette.setColor(QPalette::Text, colours->text);
        }
        field->setPalette(palette);
        field->update();
    }
}

void TMessDlg::RenderMessage(TQuilMessage& message)
{
    ClearFieldCache();
    QWidget* oldWindow = dynamic_cast<QWidget*>(current_);
    // Has to be found out before the old viewer is hidden, because hiding a widget takes the focus
    // from it. The focus then goes to the new viewer at the end.
    const bool hadFocus = oldWindow && (oldWindow->hasFocus() || oldWindow->isAncestorOf(QApplication::focusWidget()));
    shown_.SetMessage(&message);
    TQuilMessBody& body = shown_.GetBody();
    // These flags describe the message being rendered, whether cached or decrypted. The command
    // states read them later, and CmDecrypt chooses its step by encrypted_.
    encrypted_ = message.IsEncrypted();
    hasAttachments_ = message.GetAttachmentCount() > 0;
    hasVCard_ = !message.GetVCardText().empty();
    txBody_ = body.IsTx();
    // Rich view needs both a body in the control's format and the setting. With the setting at 0
    // such a body goes to the plain viewer, and a plain body goes there whatever the setting.
    richView_ = txBody_ && skein_.GetViewRTF() != 0;
    incoming_ = message.IsIncoming();
    read_ = message.Properties().read;
    // Read from the old viewer before current_ is switched, so that the zoom carries over when the
    // next message needs the other viewer.
    const int zoom = current_ ? current_->GetZoomStep() : 100;
    // Both viewers are emptied, not just the one about to be used, so the hidden one keeps nothing
    // of the message before.
    plain_->SetSource(nullptr, false);
    rich_->SetText("");

    QWidget* shown = richView_ ? static_cast<QWidget*>(rich_) : plain_;
    QWidget* hidden = richView_ ? static_cast<QWidget*>(plain_) : rich_;
    current_ = richView_ ? static_cast<TTXBase*>(rich_) : plain_;
    hidden->hide();
    hidden->setEnabled(false);
    shown->raise();
    shown->setEnabled(true);
    shown->show();
    if (richView_)
        RenderRich(message, body);
    else
        RenderPlain(message, body);

    current_->ScrollToTop();
    shown->update();
    if (current_->GetZoomStep() != zoom)
        current_->SetZoom(zoom);
    if (hadFocus)
        shown->setFocus();
}

void TMessDlg::RenderRich(TQuilMessage& message, TQuilMessBody& body)
{
    // Holds back painting while the document and the header block go in. It must be paired with
    // the call at the end: a return in between would leave the viewer unpainted.
    rich_->setUpdatesEnabled(false);
    rich_->SetTXDocument(body.GetBytes());
    if (allFields_) {
        // The header block stands above the body, protected from the caret.
        rich_->SetSelection(0, 0);
        rich_->ReplaceSel(message.GetHeaderBlock());
        rich_->ChangeRangeAttributes(kRangeProtected);
        rich_->ReplaceSel("\n");
        rich_->ChangeRangeAttributes(kRangeProtected << 8);
        KeepReadOnly(*rich_);
    }
    rich_->SetFormatFlag(true);
    rich_->setUpdatesEnabled(true);
}

void TMessDlg::RenderPlain(TQuilMessage& message, TQuilMessBody& body)
{
    plain_->SetSource(new TBodyTextData(body.OpenTextStream(false)), true);
    if (allFields_) {
        // Each line goes in front of the ones before it: the first line sits on the body, with a rule under it.
        std::istringstream lines(message.GetHeaderBlock());
        std::string line;
        bool first = true;
        // The block comes out upside down: lines A, B, C are shown as C, B, A, and the rule under
        // A parts them from the body.
        while (std::getline(lines, line)) {
            // getline splits at the line feed only, so a carriage return may be left at the end.
            // Empty lines are passed over without clearing first, so the rule goes to the first
            // line that has text. The view points into line and is good only until the next
            // getline.
            const std::string_view text = TrimRight(line, "\r");
            if (text.empty())
                continue;
            plain_->PrependParagraph(text, first ? TBigStaticPara::kRuleBelow : 0);
            first = false;
        }
    }
    // Measured once, after all the paragraphs are in place.
    plain_->RecalcMetrics();
    plain_->ResetScroll();
}

void TMessDlg::SetCompact(bool compact)
{
    headerHidden_ = compact;
    ApplyHeaderState();
}

void TMessDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOutChildren();
}

// Places the header row, the subject line and the body by hand. With a font height of 16 and a
// field hint of 20, the text height is 20 and the button height max(24, 24) = 24. The fields then
// start at 3, the subject line covers 25 to 47, and the body begins at 24 + 20 + 3 = 47, directly
// below it.
void TMessDlg::LayOutChildren()
{
    THeaderMetrics& metrics = HeaderMetrics();
    if (!metrics.known) {
        const QFontMetrics font = fromButton_->fontMetrics();
        metrics.textHeight = std::max(font.height(), senderField_->sizeHint().height());
        metrics.buttonHeight = std::max(font.height() + 8, metrics.textHeight + 4);
        metrics.fromWidth = font.horizontalAdvance("From") + 16;
        metrics.toWidth = font.horizontalAdvance("To") + 16;
        metrics.known = true;
    }
    const int width = this->width();
    const int half = width / 2;
    const int h = metrics.buttonHeight;
    const int ht = metrics.textHeight;
    const int fieldTop = (h - ht) / 2 + 1;
    fromButton_->setGeometry(1, 1, metrics.fromWidth + 1, h);
    toButton_->setGeometry(half, 1, metrics.toWidth, h);
    // The field ends 5 pixels before the To button: with a half of 300 and a From width of 50 it
    // starts at 54 and is 241 wide, so it ends at 295. In a narrow window the width stops at 0
    // instead of going negative.
    senderField_->setGeometry(metrics.fromWidth + 4, fieldTop, std::max(0, half - 8 - metrics.fromWidth - 1), ht);
    const int recipientsLeft = half + metrics.toWidth + 5;
    recipientsField_->setGeometry(recipientsLeft, fieldTop, std::max(0, width - recipientsLeft - 2), ht);
    subjectLine_->setGeometry(0, h + 1, width, ht + 2);
    const int top = headerHidden_ ? 0 : h + ht + 3;
    const QRect body(0, top, width, std::max(0, height() - top));
    // Both viewers get the same rectangle, the hidden one too, so RenderMessage can switch between
    // them without a new layout.
    rich_->setGeometry(body);
    plain_->setGeometry(body);
}

void TMessDlg::ApplyHeaderState()
{
    for (QWidget* child :
         std::initializer_list<QWidget*>{fromButton_, toButton_, senderField_, recipientsField_, subjectLine_})
        child->setVisible(!headerHidden_);
    const QFrame::Shape frame = headerHidden_ ? QFrame::NoFrame : QFrame::StyledPanel;
    rich_->setFrameShape(frame);
    plain_->setFrameShape(frame);
    rich_->setVisible(richView_);
    plain_->setVisible(!richView_);
    LayOutChildren();
    update();
}

void TMessDlg::UpdateTextFont()
{
    // Only the plain viewer follows this notice; the rich one keeps the alternate font that it got
    // in BuildChildren.
    plain_->SetWindowFont(GetMessageFont(), true);
}

void TMessDlg::EvRecordChanged(int32_t record)
{
    // A change of another row leaves the decrypted copy of this one alone.
    if (record != record_)
        return;
    decrypted_.reset();
    // The stored form is loaded again, so a decrypted view of this record ends when its row
    // changes.
    ShowMessage(record_);
}

void TMessDlg::EvRaiseForRecord(int32_t record)
{
    // Until something is shown record_ is negative, and such a number must not raise the window
    // even when the notice carries the same one.
    if (record != record_ || record_ < 1)
        return;
    window()->raise();
    window()->activateWindow();
}

void TMessDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show made by the program moves the focus. When the window system restores a minimised
    // window the event is spontaneous, and the focus is left alone.
    if (QWidget* viewer = dynamic_cast<QWidget*>(current_); viewer && !event->spontaneous())
        viewer->setFocus();
}

bool TMessDlg::IsSeen() const
{
    return isVisible() && !window()->isMinimized();
}

void TMessDlg::MarkReadWhenSeen()
{
    // A message counts as read, and its receipt goes out, only once the user could see it: not while the window is
    // minimised or hidden, as it is when the program fetches mail for the command line.
    if (!IsSeen()) {
        // Tests the old value of readPending_, so the filter goes in once, when the wait begins.
        // Further messages may be shown while the window is hidden; MarkRead works on record_, so
        // only the last of them is marked when it comes into sight.
        if (!readPending_ && window() != this)
            window()->installEventFilter(this);
        readPending_ = true;
        return;
    }
    if (readPending_ && window() != this)
        window()->removeEventFilter(this);
    // Cleared before MarkRead, so that checks still queued by eventFilter find nothing left to do.
    readPending_ = false;
    MarkRead();
}

void TMessDlg::MarkRead()
{
    Data4Mess& table = skein_.GetMessageTable();
    if (!table.IsValidRecord(record_))
        return;
    const TMessCacheRef ref(record_, true);
    if (!ref)
        return;
    const bool rowRead = table.GetRead();
    // The receipt is decided and queued before the row is marked, because the decision takes the
    // read state as it was until now.
    if (NeedsReadReceipt(ref.Get(), rowRead))
        QueueReadReceipt(table, record_, ref.Get());
    // MarkRead acts on the table's current row, so the table is placed on the record first. If Go
    // fails, nothing is marked.
    if (table.Go(record_) == 0)
        table.MarkRead();
}

bool TMessDlg::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter sees the event before the window has handled it, so the check waits for the next
    // turn of the event loop, when the new state is in place. Several events can queue several
    // checks, which is why readPending_ is tested again. With this as its context, the timer
    // lapses if the window is destroyed.
    if (readPending_ && watched == window() &&
        (type == QEvent::WindowStateChange || type == QEvent::Show || type == QEvent::WindowActivate))
        QTimer::singleShot(0, this, [this] {
            if (readPending_ && IsSeen())
                MarkReadWhenSeen();
        });
    if (watched == rich_->viewport() && type == QEvent::MouseMove)
        EvPointerMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
    // Leaving the viewer counts as a move to a point outside it, so the last link is forgotten.
    if (watched == rich_->viewport() && type == QEvent::Leave)
        EvPointerMoved(QPoint(-1, -1));
    // Events are only watched here; each goes on to the base class and reaches its target as
    // usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace quillet
