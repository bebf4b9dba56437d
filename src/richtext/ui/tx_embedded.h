#pragma once

#include "platform/file.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QTextObjectInterface>
#include <QWidget>

#include <string>
#include <string_view>

class QTextEdit;

namespace quillet {

/// Lays out the windows that stand in the text as characters: each takes its size hint, and moves to where its
/// character is drawn.
class TTXObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using FindWindow = std::function<QWidget*(int32_t id)>;

    TTXObjectHandler(QTextEdit& control, FindWindow find);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    QTextEdit& control_;
    FindWindow find_;
};

/// A window in the text that shows a label; it takes the focus when clicked and tells its owner of a right click.
class TTXImbeddedWindow : public QWidget {
    Q_OBJECT

public:
    TTXImbeddedWindow(QWidget* parent, std::string_view title);

    const std::string& Label() const { return label_; }
    bool IsFocused() const { return focused_; }
    virtual void ShowObjectMenu(const QPoint& /*globalPoint*/) {}

    QSize sizeHint() const override;

protected:
    void SetLabel(std::string label);
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    QPoint origin_;

private:
    std::string label_;
    bool focused_ = false;
};

/// A file shown in the text as the icon of its type with its name under it. A double click opens it; it can be
/// dragged onto other windows and programs; its menu offers Launch and View.
class TTXImbeddedFileWindow : public TTXImbeddedWindow {
    Q_OBJECT

public:
    /// Without a caption the label is the file's name with its extension.
    TTXImbeddedFileWindow(QWidget* parent, const Path& file, const char* caption);

    const Path& FileName() const { return file_; }
    /// Whether the desktop knows a program for the file's type.
    bool IsAssociated() const { return associated_; }
    const QIcon& Icon() const { return icon_; }

    void ShowObjectMenu(const QPoint& globalPoint) override;
    /// Opens the file with the program that the desktop has for it.
    bool Launch();
    /// Opens the file in the desktop's text viewer.
    bool View();
    /// Drags the file; true when a window took it.
    bool BeginDrag();

    QSize sizeHint() const override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Path file_;
    QIcon icon_;
    bool associated_ = false;
};

/// Shows the text of a file in a window of its own, the desktop's text viewer; false when the file cannot be read.
bool ShowFileInTextViewer(const Path& file);

/// The text shown when a program cannot be started, for the code of that failure.
std::string ProgramStartErrorText(int code);

} // namespace quillet
