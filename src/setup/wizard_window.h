#pragma once

#include <string_view>

class QWizard;

namespace quillet {

/// Names the wizard and gives it the style and the room that every wizard of the program has.
void SetUpWizardWindow(QWizard& wizard, std::string_view objectName, std::string_view caption);

} // namespace quillet
