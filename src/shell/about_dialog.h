#pragma once

#include "services/ui/dialog.h"

#include <optional>
#include <string>

class QLabel;
class QPlainTextEdit;

namespace quillet {

/// The program's version texts.
class ProjectRCVersion {
public:
    std::optional<std::string> GetProductName() const;
    std::optional<std::string> GetProductVersion() const;
    std::optional<std::string> GetLegalCopyright() const;
    /// Set only in a build made for a special purpose.
    std::optional<std::string> GetSpecialBuild() const;
};

/// "Qt version X.Y.Z" and "Kernel version ...", a line each: what the program runs on.
std::string FormatPlatformVersions();

/// "About Quillet": the product name and version, the legal text and the versions of the platform.
class skeinAboutDlg : public TDialog {
    Q_OBJECT

public:
    explicit skeinAboutDlg(QWidget* parent = nullptr, ProjectRCVersion version = {});

    QLabel& GetVersionLabel() const { return *version_; }
    QLabel& GetLegalLabel() const { return *legal_; }
    QLabel& GetSpecialBuildLabel() const { return *special_; }
    QPlainTextEdit& GetPlatformText() const { return *platform_; }

protected:
    void SetupWindow() override;

private:
    ProjectRCVersion reader_;
    QLabel* version_;
    QLabel* legal_;
    QLabel* special_;
    QPlainTextEdit* platform_;
};

/// Shows the About box modally over the window.
void RunAboutDialog(QWidget* parent);

} // namespace quillet
