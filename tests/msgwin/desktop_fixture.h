#pragma once

#include "platform/qt_text.h"
#include "services/ui/desktop.h"
#include "support/scratch.h"

#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

namespace quillet {

/// A desktop of the test's own: it opens PDF files with "paperview", knows no program for any other type, and
/// records each file that it is asked to open instead of starting anything.
class TTestDesktop {
public:
    TTestDesktop()
    {
        for (const char* folder : {"data/applications", "config", "share"})
            std::filesystem::create_directories(root_ / folder);
        // The system's types of files, without its programs.
        std::filesystem::create_directory_symlink("/usr/share/mime", root_ / "share/mime");
        root_.Write("data/applications/paperview.desktop",
                    "[Desktop Entry]\nType=Application\nName=Paper View\nExec=/opt/paper/bin/paperview --new %f\n");
        root_.Write("config/mimeapps.list", "[Added Associations]\ntext/plain=missing.desktop;\n\n"
                                            "[Default Applications]\napplication/pdf=paperview.desktop;\n");
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root_ / "share").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root_ / "share").c_str(), 1);
        SetDesktopOpener([this](const QUrl& url) {
            opened.push_back(FromQ(url.toLocalFile()));
            return opens;
        });
    }
    ~TTestDesktop()
    {
        SetDesktopOpener(nullptr);
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
            unsetenv(name);
    }

    /// A program that writes its arguments, one a line, to the file it gives.
    Path WriteRecorder(const char* name) const
    {
        const Path script =
            root_.Write(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.log\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }

    /// What the recorder was started with, once it has written it.
    static std::string WaitForRecord(const Path& script)
    {
        const Path log = Path(script.string() + ".log");
        for (int wait = 0; wait < 300 && !std::filesystem::exists(log); ++wait)
            QTest::qWait(10);
        QTest::qWait(50);
        return std::filesystem::exists(log) ? ReadFile(log) : std::string();
    }

    std::vector<std::string> opened;
    bool opens = true;

private:
    TScratchDirectory root_;
};

} // namespace quillet
