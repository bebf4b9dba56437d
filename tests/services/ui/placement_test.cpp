/*
 * Checks window places, program arguments and the list font as they pass through saved settings or
 * another process and come back. Tests that touch the configuration first set up a scratch home,
 * write a value, read it back through the service, and expect the default whenever the saved text
 * cannot be used.
 */
#include "services/config.h"
#include "services/ui/desktop.h"
#include "services/ui/fonts.h"
#include "services/ui/window_placement.h"
#include "support/scratch.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gmock/gmock.h>

namespace quillet {
namespace {

TEST(WindowPlacement, ASavedPlaceComesBackWithTheOwnersWords)
{
    TScratchHome home;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(screen.left() + 40, screen.top() + 30, 320, 200);
    TWindowPlacement placement("Windows", "Browse");
    placement.Save(window, "1 33 33 0");

    QWidget again;
    // Starts from another place and size, so that the comparison passes only if Restore() really
    // moved the window.
    again.setGeometry(screen.left(), screen.top(), 100, 100);
    EXPECT_TRUE(placement.Restore(again));
    EXPECT_EQ(again.geometry(), QRect(screen.left() + 40, screen.top() + 30, 320, 200));
    EXPECT_EQ(placement.GetTail(), "1 33 33 0");
}

TEST(WindowPlacement, AMalformedPlaceOrOneOffEveryScreenLeavesTheDefault)
{
    TScratchHome home;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string offScreen =
        std::to_string(screen.right() + 500) + " " + std::to_string(screen.top()) + " 300 200 0";
    const std::string aboveScreen = std::to_string(screen.left()) + " -5000 300 200 0";
    // The bad forms are no text, words, too few numbers, zero width, negative height, a final
    // number of 7, letters after digits, and places to the right of or above the screen.
    for (const std::string& saved :
         {std::string(""), std::string("garbage"), std::string("10 10 300"), std::string("10 10 0 200 0"),
          std::string("10 10 300 -4 0"), std::string("10 10 300 200 7"), std::string("10x 10 300 200 0"), offScreen,
          aboveScreen}) {
        TQuilletConfig::WriteString("Windows", "Main", saved);
        QWidget window;
        const QRect fallback(screen.left() + 5, screen.top() + 5, 111, 99);
        window.setGeometry(fallback);
        TWindowPlacement placement("Windows", "Main");
        EXPECT_FALSE(placement.Restore(window)) << saved;
        EXPECT_EQ(window.geometry(), fallback) << saved;
    }
}

TEST(Desktop, EachArgumentReachesTheProgramWhole)
{
    TScratchDirectory scratch;
    const Path script =
        scratch.Write("record", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.log\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string tricky = "http://example.org/a b;$(touch pwned)|`id`";
    ASSERT_TRUE(StartProgram(script.string(), {tricky, FileArgument("-rf")}));
    const Path written = Path(script.string() + ".log");
    // The program runs on its own, so the test polls for up to 200 x 10 ms = 2 s. The extra 50 ms
    // are needed because the shell creates the file before the loop has printed into it.
    for (int wait = 0; wait < 200 && !std::filesystem::exists(written); ++wait)
        QTest::qWait(10);
    QTest::qWait(50);
    const std::string expected = "[" + tricky + "]\n[" + (std::filesystem::current_path() / "-rf").string() + "]\n";
    EXPECT_EQ(ReadFile(written), expected);
    EXPECT_FALSE(std::filesystem::exists(scratch / "pwned"));
    EXPECT_FALSE(StartProgram("", {}));
}

} // namespace
} // namespace quillet

namespace quillet {
namespace {

TEST(Fonts, AChosenFontComesBackAndAnUnreadableOneGivesTheSystemsFont)
{
    TScratchHome home;
    // Taken before a font is saved, as this is what the unreadable entry must fall back to.
    const QFont system = GetListFont();
    QFont chosen("DejaVu Serif", 13);
    SetListFont(chosen);
    EXPECT_EQ(GetListFont().family(), chosen.family());
    EXPECT_EQ(GetListFont().pointSize(), 13);
    TQuilletConfig::WriteString("Fonts", "List", "not a font description at all,,,,");
    EXPECT_EQ(GetListFont(), system);
}

} // namespace
} // namespace quillet
