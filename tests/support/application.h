#pragma once

#include "support/scratch.h"

#include <QCoreApplication>

#include <cstdlib>
#include <memory>

namespace quillet {

/// Defined twice: support/ui/ makes an application with widgets, and is linked first where there are windows.
std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv);

/// The application object of a test or benchmark program, shut off from the user's home and display.
class TTestApplication {
public:
    TTestApplication(int& argc, char** argv)
    {
        for (const char* name : {"QUILLET_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            unsetenv(name);
        setenv("HOME", home_.GetPath().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home_.GetPath().c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        application_ = MakeTestApplication(argc, argv);
    }

private:
    TScratchDirectory home_;
    std::unique_ptr<QCoreApplication> application_;
};

} // namespace quillet
