/*
 * Puts widgets inside the text of a QTextEdit, each standing for one character. The text layout
 * asks TTXObjectHandler for the character's size and later tells it to draw; it looks up the
 * widget by the id in the format and moves it into place instead of painting. TTXImbeddedWindow
 * supplies the label, the focus state and the origin of a press, on which TTXImbeddedFileWindow
 * builds to show, open and drag a file.
 */
#include "richtext/ui/tx_embedded.h"

#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "richtext/ui/big_static.h"
#include "richtext/ui/tx_qt_document.h"
#include "services/ui/desktop.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QUrl>

#include <array>
#include <utility>

namespace quillet {
namespace {

// The distance to exceed, in pixels across plus down: a move of (1, 1) makes 2 and starts no drag,
// (2, 1) makes 3 and does.
constexpr int kDragDistance = 2;
constexpr int kIconSide = 32;
constexpr char kNoAssociation[] = "There is no application associated with the given filename extension.";

} // namespace

TTXObjectHandler::TTXObjectHandler(QTextEdit& control, FindWindow find) : control_(control), find_(std::move(find)) {}

QSizeF TTXObjectHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    QWidget* window = find_(format.property(kObjectIdProperty).toInt());
    return window ? QSizeF(window->sizeHint()) : QSizeF();
}

void TTXObjectHandler::drawObject(QPainter*, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    QWidget* window = find_(format.property(kObjectIdProperty).toInt());
    if (!window)
        return;
    // The rectangle comes in document coordinates, so the scroll offset is taken off to get those
    // of the viewport: a character at y = 500 with the bar at 480 lands at y = 20.
    const QPoint offset(control_.horizontalScrollBar()->value(), control_.verticalScrollBar()->value());
    const QRect place(rect.topLeft().toPoint() - offset, window->sizeHint());
    // This runs while the text is being painted, and moving a widget asks for more painting, so
    // one already in place is left alone.
    if (window->geometry() != place)
        window->setGeometry(place);
    // TTXImbeddedWindow hides itself when made, so it first appears here, once its place in the
    // text is known.
    if (!window->isVisible())
        window->show();
}

TTXImbeddedWindow::TTXImbeddedWindow(QWidget* parent, std::string_view title) : QWidget(parent)
{
    setWindowTitle(ToQ(title));
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void TTXImbeddedWindow::SetLabel(std::string label)
{
    label_ = std::move(label);
    updateGeometry();
    update();
}

QSize TTXImbeddedWindow::sizeHint() const
{
    // The extra pixel on each side is for the frame that paintEvent draws: a text of 40 by 13
    // gives 42 by 15.
    const QSize text = fontMetrics().size(Qt::TextSingleLine, ToQ(label_));
    return text + QSize(2, 2);
}

void TTXImbeddedWindow::focusInEvent(QFocusEvent* event)
{
    focused_ = true;
    update();
    QWidget::focusInEvent(event);
}

void TTXImbeddedWindow::focusOutEvent(QFocusEvent* event)
{
    focused_ = false;
    update();
    QWidget::focusOutEvent(event);
}

void TTXImbeddedWindow::mousePressEvent(QMouseEvent* event)
{
    // A right press leaves the focus and origin_ as they were. Other presses set origin_, from
    // which the file window's mouseMoveEvent measures a drag.
    if (event->button() == Qt::RightButton) {
        ShowObjectMenu(event->globalPosition().toPoint());
        return;
    }
    setFocus(Qt::MouseFocusReason);
    origin_ = event->position().toPoint();
}

void TTXImbeddedWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // A one-pixel outline reaches one pixel past the width and height it is given, so without the
    // -1 its right and bottom edges would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop, ToQ(label_));
}

TTXImbeddedFileWindow::TTXImbeddedFileWindow(QWidget* parent, const Path& file, const char* caption)
    : TTXImbeddedWindow(parent, {}), file_(file)
{
    SetLabel(caption ? std::string(caption) : file.filename().string());
    setToolTip(ToQ(file.string()));
    const QMimeType type = QMimeDatabase().mimeTypeForFile(ToQ(file.string()));
    icon_ = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    // Must come before the fallback below, which gives an icon even to an unknown type. The test
    // rests on the icon theme and the MIME type, not on a search for a program.
    associated_ = !icon_.isNull() && !type.isDefault();
    if (icon_.isNull())
        icon_ = style()->standardIcon(QStyle::SP_FileIcon);
}

QSize TTXImbeddedFileWindow::sizeHint() const
{
    // The two spaces leave a margin around the label. If the text with them takes 20 by 13, the
    // result is max(32, 21) by 13 + 1 + 32 + 1, so 32 by 47.
    const QSize text = fontMetrics().size(Qt::TextSingleLine, ToQ(Label() + "  "));
    return {std::max(kIconSide, text.width() + 1), text.height() + 1 + kIconSide + 1};
}

void TTXImbeddedFileWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int left = width() > kIconSide ? (width() - kIconSide) / 2 : 0;
    icon_.paint(&painter, QRect(left, 0, kIconSide, kIconSide));
    const QRect labelRect(0, kIconSide + 1, width(), height() - kIconSide - 1);
    const QPalette::ColorRole back = IsFocused() ? QPalette::Highlight : QPalette::Base;
    const QPalette::ColorRole fore = IsFocused() ? QPalette::HighlightedText : QPalette::Text;
    painter.fillRect(labelRect, palette().color(back));
    painter.setPen(palette().color(fore));
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop, ToQ(Label()));
}

void TTXImbeddedFileWindow::ShowObjectMenu(const QPoint& globalPoint)
{
    QMenu menu(this);
    QAction* launch = menu.addAction("Launch");
    QAction* view = menu.addAction("View");
    launch->setCheckable(true);
    view->setCheckable(true);
    // The tick shows what a double click would do; either entry can still be chosen. A dismissed
    // menu returns null and matches neither.
    launch->setChecked(associated_);
    view->setChecked(!associated_);
    QAction* chosen = menu.exec(globalPoint);
    if (chosen == launch)
        Launch();
    else if (chosen == view)
        View();
}

bool TTXImbeddedFileWindow::Launch()
{
    if (OpenFileWithDesktop(file_))
        return true;
    ShowInformation(kNoAssociation, Concat("Launch <", file_.string(), ">"));
    return false;
}

bool TTXImbeddedFileWindow::View()
{
    if (ShowFileInTextViewer(file_))
        return true;
    ShowInformation("The system is out of memory or resources.", "View");
    return false;
}

bool ShowFileInTextViewer(const Path& file)
{
    // The file is opened before any window is made, so a failure leaves no empty viewer behind.
    auto source = std::make_unique<TBigStaticFileData>(file.string());
    if (!source->IsOpen())
        return false;
    auto* viewer = new TBigStatic(nullptr);
    // The viewer has no parent to delete it, so it has to delete itself when closed.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setObjectName(QStringLiteral("textViewer"));
    viewer->setWindowTitle(ToQ(file.filename().string()));
    viewer->SetSource(source.release(), true);
    viewer->resize(640, 480);
    viewer->show();
    return true;
}

bool TTXImbeddedFileWindow::BeginDrag()
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(ToQ(file_.string()))});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(icon_.pixmap(kIconSide, kIconSide));
    // exec() returns when the drag is over. Copying is the one action offered, and IgnoreAction
    // means that no target took the file.
    return drag->exec(Qt::CopyAction) != Qt::IgnoreAction;
}

void TTXImbeddedFileWindow::mouseDoubleClickEvent(QMouseEvent*)
{
    associated_ ? Launch() : View();
}

void TTXImbeddedFileWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if ((point - origin_).manhattanLength() > kDragDistance) {
        BeginDrag();
        // With the old origin, the next move with the button still held could start another drag
        // at once; now the full distance is needed again.
        origin_ = point;
    }
}

std::string ProgramStartErrorText(int code)
{
    // The size is part of the type, so a new entry needs it raised. Codes in the gaps, such as 1,
    // 4 or 17, and those above 21 end at the last line.
    static const std::array<std::pair<int, const char*>, 16> texts = {{
        {0, "System was out of memory, executable file was corrupt, or relocations were invalid."},
        {2, "File was not found."},
        {3, "Path was not found."},
        {5, "Attempt was made to dynamically link to a task, or there was a sharing or network-protection error."},
        {6, "Library required separate data segments for each task."},
        {8, "There was insufficient memory to start the application."},
        {10, "Windows version was incorrect."},
        {11, "Executable file was invalid. Either it was not a Windows application or there was an error in the "
             ".EXE image."},
        {12, "Application was designed for a different operating system."},
        {13, "Application was designed for MS-DOS 4.0."},
        {14, "Type of executable file was unknown."},
        {15, "Attempt was made to load a real-mode application (developed for an earlier version of Windows)."},
        {16, "Attempt was made to load a second instance of an executable file containing multiple data segments "
             "that were not marked read-only."},
        {19, "Attempt was made to load a compressed executable file. The file must be decompressed before it can "
             "be loaded."},
        {20, "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this application was "
             "corrupt."},
        {21, "Application requires Microsoft Windows 32-bit extensions."},
    }};
    for (const auto& [number, text] : texts)
        if (number == code)
            return text;
    return "Unknown error";
}

} // namespace quillet
