#include "setup/wizard_window.h"

#include "platform/qt_text.h"

#include <QFontMetrics>
#include <QWizard>

namespace quillet {
namespace {

/// Wide enough for a host with its port and a line of explanation, in the wizard's own font.
constexpr int kMinimumWidthInCharacters = 64;

} // namespace

void SetUpWizardWindow(QWizard& wizard, std::string_view objectName, std::string_view caption)
{
    wizard.setObjectName(ToQ(objectName));
    wizard.setWindowTitle(ToQ(caption));
    wizard.setWizardStyle(QWizard::ClassicStyle);
    wizard.setMinimumWidth(wizard.fontMetrics().averageCharWidth() * kMinimumWidthInCharacters);
}

} // namespace quillet
