/*
 * Asks which of three kinds of data to rebuild and returns the ticked boxes as a choice, or
 * nothing when the user cancels.
 */
#include "store/ui/rebuild_dialog.h"

#include "platform/qt_text.h"
#include "services/ui/control_id.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace quillet {
namespace {

/// The page on keeping the message files, which covers the rebuild.
constexpr int kMaintenanceHelpTopic = 60;

} // namespace

TRebuildDialog::TRebuildDialog(QWidget* parent) : TEasyDialog(parent, "Rebuild Quillet Databases")
{
    setObjectName("rebuildDlg");
    auto* group = new QGroupBox(ToQ("Rebuild"), this);
    auto* boxes = new QVBoxLayout(group);
    for (const auto& [id, label] : {std::pair{IdCabinets, "&Filing Cabinets"}, std::pair{IdAddresses, "&Address Book"},
                                    std::pair{IdMessages, "&Messages"}}) {
        auto* box = new QCheckBox(ToQ(label), group);
        // The id comes before SetCheck, which addresses the box by that id. GetChoice later reads
        // the boxes through the same three ids.
        SetControlId(*box, id);
        boxes->addWidget(box);
        SetCheck(id, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
    SetHelpTopic(kMaintenanceHelpTopic);
}

TRebuildChoice TRebuildDialog::GetChoice() const
{
    return {.cabinets = GetCheck(IdCabinets) != 0,
            .addresses = GetCheck(IdAddresses) != 0,
            .messages = GetCheck(IdMessages) != 0};
}

// An empty optional means that the user cancelled. OK with no box ticked is different: it gives a
// choice in which all three flags are false.
std::optional<TRebuildChoice> RunRebuildDialog(QWidget* parent)
{
    TRebuildDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetChoice();
}

} // namespace quillet
