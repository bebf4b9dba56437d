#pragma once

#include "services/ui/property_dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QFormLayout;
class QWidget;

namespace quillet {

/// One setting shown by a control: the text it had when the dialog opened and the text the control holds now.
struct TPreferenceBinding {
    std::string section;
    std::string key;
    std::string initial;
    std::function<std::string()> current;
    /// Stores the control's text; plain settings are written as they stand.
    std::function<void(const std::string&)> store;
};

/// The user's preferences on tabs: fonts and text, new messages, mail, cabinets and programs. OK writes only the
/// settings whose control was changed; Cancel writes nothing.
class TConfigurationDialog : public TPropertyDialog {
    Q_OBJECT

public:
    explicit TConfigurationDialog(QWidget* parent = nullptr);
    ~TConfigurationDialog() override;

    /// Writes the changed settings and tells whether there were any.
    bool StoreChanges();

private:
    TPropertyPageImp* MakeTextPage();
    TPropertyPageImp* MakeMessagePage();
    TPropertyPageImp* MakeMailPage();
    TPropertyPageImp* MakeCabinetPage();
    TPropertyPageImp* MakeProgramPage();

    void BindCheck(QFormLayout& form, std::string_view label, std::string_view section, std::string_view key,
                   int fallback, std::string_view objectName);
    void BindText(QFormLayout& form, std::string_view label, std::string_view section, std::string_view key,
                  std::string_view fallback, std::string_view objectName, std::string_view help = {});
    void BindNumber(QFormLayout& form, std::string_view label, std::string_view key, int fallback, int low, int high,
                    std::string_view objectName);
    void BindPath(QFormLayout& form, std::string_view label, std::string_view key, std::string_view fallback,
                  bool directory, std::string_view objectName);
    void BindFont(QFormLayout& form, std::string_view label, int which, std::string_view objectName);

    std::vector<TPreferenceBinding> bindings_;
};

/// Runs the preferences on the parent. When a setting changed, the open windows are told to show the fonts, the
/// wrapping and the highlighting again, and the answer is true.
bool RunConfigurationDialog(QWidget* parent);

/// Tells the open windows that the fonts, the wrapping and the highlighting may have changed, in that order.
void BroadcastPreferenceUpdates();

} // namespace quillet
