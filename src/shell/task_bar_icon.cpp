#include "shell/task_bar_icon.h"

#include "platform/locations.h"
#include "platform/qt_text.h"
#include "services/config.h"
#include "services/ui/command_actions.h"
#include "shell/frame.h"
#include "shell/frame_menu.h"

#include <QSystemTrayIcon>

namespace quillet {

namespace {

QIcon IconFile(const char* name)
{
    const Path path = GetResourceDirectory() / "icons" / name;
    QIcon icon(ToQ(path.native()));
    return icon.isNull() ? QIcon::fromTheme("mail-client") : icon;
}

} // namespace

QIcon GetProgramIcon()
{
    static const QIcon icon = IconFile("quillet.svg");
    return icon;
}

QIcon GetProgramIconMarked()
{
    static const QIcon icon = IconFile("quillet-new-mail.svg");
    return icon;
}

TTaskBarIcon::TTaskBarIcon(TSkeinSDIFrame& frame) : frame_(frame)
{
    if (TQuilletConfig::GetInt("Config", "UseTaskBar", 1) == 0 || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    AddMenuItems(menu_, GetTaskBarMenu());
    icon_ = std::make_unique<QSystemTrayIcon>(GetProgramIcon());
    icon_->setToolTip("Quillet");
    icon_->setContextMenu(&menu_);
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            frame_.Display();
    });
    icon_->show();
}

TTaskBarIcon::~TTaskBarIcon() = default;

bool TTaskBarIcon::IsShown() const
{
    return icon_ && icon_->isVisible();
}

void TTaskBarIcon::ToggleIcon()
{
    marked_ = !marked_;
    if (icon_)
        icon_->setIcon(marked_ ? GetProgramIconMarked() : GetProgramIcon());
}

void TTaskBarIcon::RestoreIcon()
{
    marked_ = false;
    if (icon_)
        icon_->setIcon(GetProgramIcon());
}

} // namespace quillet
