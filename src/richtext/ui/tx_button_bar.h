#pragma once

#include <QPointer>
#include <QToolBar>

class QAction;
class QComboBox;
class QFontComboBox;

namespace quillet {

class TTX;

/// The format bar of a control: font, size, bold, italic, underline, alignment, colour, bullet and web link. It
/// shows the format at the caret.
class TTXButtonBar : public QToolBar {
    Q_OBJECT

public:
    TTXButtonBar(TTX& control, QWidget* parent);

    QFontComboBox& FaceBox() const { return *face_; }
    QComboBox& SizeBox() const { return *size_; }
    QAction* BoldAction() const { return bold_; }
    QAction* ItalicAction() const { return italic_; }
    QAction* UnderlineAction() const { return underline_; }
    QAction* AlignAction(Qt::Alignment alignment) const;
    QAction* ColourAction() const { return colour_; }
    QAction* BulletAction() const { return bullet_; }
    QAction* LinkAction() const { return link_; }

    /// Shows the format at the caret.
    void UpdateFromControl();

private:
    QAction* AddToggle(const char* icon, const QString& text, const QKeySequence& keys);
    void ApplySize();

    QPointer<TTX> control_;
    QFontComboBox* face_;
    QComboBox* size_;
    QAction* bold_;
    QAction* italic_;
    QAction* underline_;
    QAction* left_;
    QAction* centre_;
    QAction* right_;
    QAction* justify_;
    QAction* colour_;
    QAction* bullet_;
    QAction* link_;
};

} // namespace quillet
