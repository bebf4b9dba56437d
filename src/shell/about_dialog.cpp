/*
 * Shows a modal box with the program's name and version, its legal text and the platform's
 * versions. The constructor lays out the labels and puts only the word for "Version" into the
 * first. SetupWindow then fills them from a ProjectRCVersion, whose texts are optional; a missing
 * one leaves its label as it was.
 */
#include "shell/about_dialog.h"

#include "platform/qt_text.h"
#include "platform/version.h"
#include "services/ui/icons.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSysInfo>
#include <QTextDocument>

namespace quillet {
namespace {

constexpr int kIconSize = 48;
constexpr int kTextLimit = 255;
constexpr int kPlatformLines = 3;
constexpr int kMinimumWidth = 380;
constexpr std::string_view kLegalCopyright = "Quillet is free software, offered without any warranty.";

// Keeps at most the first 255 bytes, counted before the conversion to a QString; shorter text
// passes whole.
QString Limited(std::string_view text)
{
    return ToQ(text.substr(0, kTextLimit));
}

} // namespace

std::optional<std::string> ProjectRCVersion::GetProductName() const
{
    return std::string(kProgramName);
}

std::optional<std::string> ProjectRCVersion::GetProductVersion() const
{
    return std::string(GetProgramVersion());
}

std::optional<std::string> ProjectRCVersion::GetLegalCopyright() const
{
    return std::string(kLegalCopyright);
}

std::optional<std::string> ProjectRCVersion::GetSpecialBuild() const
{
#ifdef QUILLET_SPECIAL_BUILD
    // The macro must expand to something a std::string can be built from, such as a quoted
    // literal.
    return std::string(QUILLET_SPECIAL_BUILD);
#else
    return std::nullopt;
#endif
}

// Both lines end in a newline, so the text box shows two lines and an empty third, which matches
// kPlatformLines.
std::string FormatPlatformVersions()
{
    return "Qt version " + std::string(qVersion()) + "\n" + "Kernel version " +
           QSysInfo::kernelVersion().toStdString() + "\n";
}

skeinAboutDlg::skeinAboutDlg(QWidget* parent, ProjectRCVersion version)
    : TDialog(parent, "About Quillet"),
      reader_(version),
      version_(new QLabel(tr("Version"), this)),
      legal_(new QLabel(this)),
      special_(new QLabel(this)),
      platform_(new QPlainTextEdit(this))
{
    setObjectName("aboutDialog");
    version_->setObjectName("aboutVersion");
    legal_->setObjectName("aboutLegal");
    legal_->setWordWrap(true);
    special_->setObjectName("aboutSpecialBuild");
    platform_->setObjectName("aboutPlatform");
    platform_->setReadOnly(true);
    platform_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    platform_->setMaximumBlockCount(kTextLimit);
    // Room for three lines: the text height plus the frame and the document margin at top and
    // bottom, so the size follows the font.
    platform_->setFixedHeight(platform_->fontMetrics().lineSpacing() * kPlatformLines + 2 * platform_->frameWidth() +
                              2 * static_cast<int>(platform_->document()->documentMargin()));
    setMinimumWidth(kMinimumWidth);

    QFont heading = version_->font();
    heading.setBold(true);
    version_->setFont(heading);

    auto* icon = new QLabel(this);
    const QIcon programIcon =
        QApplication::windowIcon().isNull() ? GetIcon("internet-mail") : QApplication::windowIcon();
    icon->setPixmap(programIcon.pixmap(kIconSize, kIconSize));
    icon->setAlignment(Qt::AlignTop);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 4, 1);
    layout->addWidget(version_, 0, 1);
    layout->addWidget(new QLabel(tr("Offline Internet Reader"), this), 1, 1);
    layout->addWidget(legal_, 2, 1);
    layout->addWidget(special_, 3, 1);
    layout->addWidget(platform_, 4, 0, 1, 2);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok), 5, 0, 1, 2);
    layout->setColumnStretch(1, 1);
}

void skeinAboutDlg::SetupWindow()
{
    const auto name = reader_.GetProductName();
    const auto number = reader_.GetProductVersion();
    // The label's own text becomes the middle word, so this step is meant for a label still
    // holding just that word. With the name "A" and the number "1.2" it gives "A Version 1.2"; a
    // second run would wrap that text again.
    if (name && number)
        version_->setText(Limited(*name + " " + FromQ(version_->text()) + " " + *number));
    if (const auto legal = reader_.GetLegalCopyright())
        legal_->setText(Limited(*legal));
    if (const auto special = reader_.GetSpecialBuild())
        special_->setText(Limited(*special));
    // Has to follow the assignment above: without a special build the text is still empty, and the
    // label is hidden.
    special_->setVisible(!special_->text().isEmpty());
    platform_->setPlainText(ToQ(FormatPlatformVersions()));
}

void RunAboutDialog(QWidget* parent)
{
    skeinAboutDlg dialog(parent);
    dialog.exec();
}

} // namespace quillet
