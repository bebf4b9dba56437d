#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>

#include <memory>

class QSystemTrayIcon;

namespace quillet {

class TSkeinSDIFrame;

/// The program's icon, drawn for every size.
QIcon GetProgramIcon();
/// The program's icon marked for new mail or a running session.
QIcon GetProgramIconMarked();

/// The frame's icon in the desktop's tray, where the desktop has a tray and the settings ask for it (Config,
/// UseTaskBar). A double click brings the frame to the front; its menu carries the tray commands.
class TTaskBarIcon : public QObject {
    Q_OBJECT

public:
    explicit TTaskBarIcon(TSkeinSDIFrame& frame);
    ~TTaskBarIcon() override;

    bool IsShown() const;
    /// Alternates the icon between the normal and the marked one.
    void ToggleIcon();
    void RestoreIcon();

private:
    TSkeinSDIFrame& frame_;
    QMenu menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    bool marked_ = false;
};

} // namespace quillet
