#pragma once

#include "fhtool/ui/easy_dialog.h"
#include "store/rebuild.h"

#include <optional>

namespace quillet {

/// Asks which parts of the data a rebuild checks; all of them start ticked.
class TRebuildDialog : public TEasyDialog {
    Q_OBJECT

public:
    enum : int { IdCabinets = 101, IdAddresses = 102, IdMessages = 103 };

    explicit TRebuildDialog(QWidget* parent = nullptr);

    TRebuildChoice GetChoice() const;
};

/// Runs the dialog over the main window; nothing when the user cancels.
std::optional<TRebuildChoice> RunRebuildDialog(QWidget* parent);

} // namespace quillet
