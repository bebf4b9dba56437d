#pragma once

// What the shell decides at start-up and the floors below it read.

namespace quillet {

/// Set by the "/tooloff" switch and after an unclean exit: tool bars dock at their default places in this run.
extern bool IgnoreToolBarPlacement;

/// What the program knows of the system it runs on.
class TSysInfo {
public:
    /// Whether the desktop has the newer shell, with its own colours for tool tips. The desktops this program runs
    /// on all count as the newer one.
    bool IsNewShell() const { return true; }
};

const TSysInfo& GetSysInfo();

} // namespace quillet
