/*
 * Checks how TSkein starts over a data directory, keeps its settings and tests the download
 * directory, along with the free functions that register application types, lay out the shipped
 * files and write the mailto desktop entry. Settings pass through the static TQuilletConfig, so a
 * test can write a key there and read it through the skein, or the other way round. The
 * application types and the download directory are static as well and would leak from one test
 * into the next unless they are cleared. Where messages matter, a scripted prompter is created
 * before the call that may show one and is questioned afterwards.
 */
#include "mime/mime_object.h"
#include "platform/locations.h"
#include "platform/text.h"
#include "store/skein.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <optional>

namespace quillet {
namespace {

using ::testing::HasSubstr;

/// Keeps the user's own desktop folders out of reach of a test.
class TDesktopHome {
public:
    explicit TDesktopHome(const Path& folder)
    {
        // An unset variable leaves the optional empty, which the destructor tells apart from a
        // variable set to nothing. The value is copied because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* former = std::getenv("XDG_DATA_HOME"))
            former_ = former;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    // A copy would restore the variable a second time, perhaps while another object still relies
    // on its own value.
    TDesktopHome(const TDesktopHome&) = delete;
    TDesktopHome& operator=(const TDesktopHome&) = delete;
    ~TDesktopHome()
    {
        if (former_)
            setenv("XDG_DATA_HOME", former_->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

private:
    std::optional<std::string> former_;
};

class SkeinTest : public ::testing::Test {
protected:
    // Entries left by an earlier test would shift the type count and the indexes checked below.
    SkeinTest() { TMimeApplicationObject::ClearTypes(); }
    ~SkeinTest() override
    {
        TMimeApplicationObject::ClearTypes();
        TMimeObject::SetDownloadDirectory({});
    }

    // The order matters: desktop_ is built from home_, and skein_ is destroyed first, while the
    // scratch home and the redirected variable are still in place.
    TScratchHome home_;
    TDesktopHome desktop_{home_ / "share"};
    TSkein skein_;
};

TEST_F(SkeinTest, SettingsHaveTheirDefaultsAndKeepWhatIsSet)
{
    ASSERT_TRUE(skein_.InitAppData(home_.GetPath()));
    EXPECT_EQ(skein_.GetQueryDLSize(), 0);
    EXPECT_EQ(skein_.GetTextWrapWidth(), 71);
    EXPECT_EQ(skein_.GetDownloadDir(), "DL");
    EXPECT_EQ(skein_.GetWebBrowse(), "???");
    EXPECT_EQ(skein_.GetDictionary(), "american");
    EXPECT_EQ(skein_.GetCustomDic(), "private.dic");
    EXPECT_EQ(skein_.GetFCHighSent(), 1);
    EXPECT_TRUE(skein_.SetAutoSend(5));
    EXPECT_EQ(skein_.GetAutoSend(), 5);
    // The result follows the value, not success: 0 comes back as false although it was stored. The
    // fallback of 7 on the next line would show up if the key were missing.
    EXPECT_FALSE(skein_.SetSendOnCheck(0));
    EXPECT_EQ(TQuilletConfig::GetInt("Online", "SendOnCheck", 7), 0);
    EXPECT_EQ(skein_.SetDownloadDir("/tmp/x"), "/tmp/x");
    EXPECT_EQ(TQuilletConfig::GetString("General", "AppDir"), TConfigBase::GetDataDirectory().string());
}

TEST_F(SkeinTest, FlagsDefaultToOnAndAreReadAsStored)
{
    using Getter = int16_t (TSkein::*)() const;
    // Each getter is paired with its key in the "Config" section, so one loop covers them all.
    const std::pair<Getter, std::string_view> flags[] = {
        {&TSkein::GetUseTaskBar, "UseTaskBar"},
        {&TSkein::GetBallonHelpOn, "BallonHelpOn"},
        {&TSkein::GetUseDefaultWebBrowser, "UseDefaultWebBrowser"},
        {&TSkein::GetFCHighAll, "FCHighAll"},
        {&TSkein::GetFCHighInBox, "FCHighInBox"},
        {&TSkein::GetFCHighOutBox, "FCHighOutBox"},
        {&TSkein::GetFCHigh, "FCHigh"},
    };
    for (const auto& [get, key] : flags) {
        EXPECT_EQ((skein_.*get)(), 1) << key;
        // Stored as text and read back as a number; -3 also shows that a flag is not reduced to 0
        // or 1.
        TQuilletConfig::WriteString("Config", key, "-3");
        EXPECT_EQ((skein_.*get)(), -3) << key << ": values are not clamped";
    }
}

TEST_F(SkeinTest, ApplicationTypesComeBuiltInAndFromTheList)
{
    // The four lines cover a padded subtype, an empty subtype that drops the line, a surplus
    // fourth field and a subtype standing alone, with both kinds of line ending. The list must
    // exist before InitAppData, which reads it.
    home_.Write("apptype.txt",
                " pdf ,PDF,PDF documents\r\n,EXE,skipped\n  x-thing , T X , with blanks ,ignored\nbare\n");
    skein_.InitAppData(home_.GetPath());
    // Two built-in entries at 0 and 1, then the three lines kept: pdf, x-thing and bare.
    ASSERT_EQ(TMimeApplicationObject::GetTypeCount(), 5u);
    EXPECT_EQ(TMimeApplicationObject::GetTypeEntry(0).description, "Any Binary data");
    EXPECT_EQ(TMimeApplicationObject::GetTypeEntry(1).extension, "PS");
    EXPECT_EQ(TMimeApplicationObject::GetTypeEntry(2).subtype, "pdf");
    const auto thing = TMimeApplicationObject::GetTypeEntry(3);
    // Only the subtype is trimmed; extension and description keep their blanks.
    EXPECT_EQ(thing.subtype, "x-thing");
    EXPECT_EQ(thing.extension, " T X ");
    EXPECT_EQ(thing.description, " with blanks ");
    EXPECT_EQ(TMimeApplicationObject::GetTypeEntry(4).extension, "");

    // Cleared so that the entries registered above cannot answer the lookups below.
    TMimeApplicationObject::ClearTypes();
    RegisterApplicationTypes(ReadFile(TestFile("../resources/apptype.txt")));
    EXPECT_EQ(TMimeApplicationObject::FindSubtypeForFile("report.pdf"), "pdf");
    EXPECT_EQ(TMimeApplicationObject::FindSubtypeForFile("sheet.xlsx"),
              "vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

TEST_F(SkeinTest, TheDownloadDirectoryBecomesAbsoluteOrIsReported)
{
    skein_.InitAppData(home_.GetPath());
    MakeDirectory(home_ / "DL");
    TScriptedPrompter prompter;
    skein_.CheckDownloadDir();
    const std::string stored = skein_.GetDownloadDir();
    // The trailing slash counts, since a Path of "DL" does not equal one of "DL/".
    EXPECT_EQ(Path(stored), (home_ / "DL/").lexically_normal());
    EXPECT_TRUE(stored.ends_with('/'));
    EXPECT_EQ(TMimeObject::GetDownloadDirectory(), Path(stored));
    EXPECT_THAT(prompter.TakeTexts(), ::testing::IsEmpty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_ / "DL"), {}), 0) << "the probe stayed";
    // With XDG_DATA_HOME redirected by desktop_, this entry lies inside the scratch home.
    const std::string entry = ReadFile(GetUserDataHome() / "applications/quillet-mailto.desktop");
    EXPECT_THAT(entry, HasSubstr("MimeType=x-scheme-handler/mailto;"));
    EXPECT_THAT(entry, HasSubstr(" /n /nTo %u"));

    // Unlike the default DL folder, another missing folder is not made: the setting stays relative
    // and one message is shown.
    skein_.SetDownloadDir("missing");
    skein_.CheckDownloadDir();
    EXPECT_EQ(skein_.GetDownloadDir(), "missing");
    EXPECT_THAT(prompter.TakeTexts(),
                ::testing::ElementsAre("Directory <missing> not accessible\r\nFile downloads will fail until this is "
                                       "rectified"));
}

TEST_F(SkeinTest, TheDefaultDownloadFolderIsMadeAndTheBalloonHelpSwitchIsTold)
{
    skein_.InitAppData(home_.GetPath());
    TScriptedPrompter prompter;
    std::optional<bool> balloonHelp;
    // Connected before the check, which sends the signal. The optional stays empty if nothing
    // arrives, so comparing it with false also proves that the signal came.
    QObject::connect(&skein_.Signals(), &TSkeinSignals::BalloonHelpSwitched, [&](bool on) { balloonHelp = on; });
    TQuilletConfig::WriteInt("Config", "BallonHelpOn", 0);
    skein_.CheckDownloadDir();
    // The test never made DL, so an absolute path without a prompt means that the check created
    // it.
    EXPECT_EQ(Path(skein_.GetDownloadDir()), (home_ / "DL/").lexically_normal());
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_EQ(balloonHelp, false);

    // Nobody can make a file below a plain file.
    home_.Write("plain.txt", "");
    skein_.SetDownloadDir("plain.txt/DL");
    skein_.CheckDownloadDir();
    EXPECT_EQ(skein_.GetDownloadDir(), "plain.txt/DL") << "the setting keeps the value as read";
    ASSERT_EQ(prompter.Prompts().size(), 1u);
    EXPECT_EQ(prompter.Prompts()[0].caption, "Download Directory Error");
}

TEST(InitAppData, ANewDirectoryGetsTheShippedFilesAndAsksForTheWelcome)
{
    TScratchHome home;
    TScratchDirectory place;
    // Only named here; InitAppData has to create the directory itself.
    const Path data = place / "data";
    {
        TSkein skein;
        ASSERT_TRUE(skein.InitAppData(data, "/opt/quillet/bin/quillet"));
        EXPECT_EQ(skein.GetAppDirectory(), "/opt/quillet/bin");
        // canonical resolves links in the scratch path, as the working directory is reported
        // without them.
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(data));
        EXPECT_EQ(TQuilletConfig::GetString("General", "AppDir"), data.native());
        EXPECT_EQ(TQuilletConfig::GetInt("Setup", "Welcome", 0), 1);
        EXPECT_EQ(TMimeApplicationObject::FindSubtypeForFile("paper.ps"), "postscript");
        EXPECT_EQ(TMimeApplicationObject::FindSubtypeForFile("paper.pdf"), "pdf") << "from the shipped apptype.txt";
        for (const char* file : {"DATADIC.INI", "apptype.txt", "welcome.msg", "htmlchar.chr"})
            EXPECT_TRUE(FileExists(data / file)) << file;
        // Cleared while the first skein still runs, so that a second start setting it again would
        // be noticed.
        TQuilletConfig::WriteInt("Setup", "Welcome", 0);
        skein.Shutdown();
    }
    TSkein again;
    again.InitAppData(data, "/opt/quillet/bin/quillet");
    EXPECT_EQ(TQuilletConfig::GetInt("Setup", "Welcome", 0), 0) << "only a directory without settings";
    again.Shutdown();
    // No fixture clears the static type list for this test.
    TMimeApplicationObject::ClearTypes();
}

TEST(LayShippedFiles, TheDictionaryIsReplacedOnlyByAHigherVersion)
{
    TScratchDirectory shipped;
    TScratchDirectory data;
    shipped.Write("DATADIC.INI", "[DataDic]\nVersion=3\n");
    shipped.Write("apptype.txt", "pdf,PDF,Shipped\n");
    data.Write("apptype.txt", "mine,MIN,Kept\n");
    // Version 2 is below the shipped 3 and is replaced; version 4 is above it and stays as it was.
    const std::pair<std::string, std::string> cases[] = {
        {"[DataDic]\nVersion=2\n", "[DataDic]\nVersion=3\n"},
        {"[DataDic]\nVersion=4\n", "[DataDic]\nVersion=4\n"},
    };
    for (const auto& [before, after] : cases) {
        data.Write("DATADIC.INI", before);
        LayShippedFiles(shipped.GetPath(), data.GetPath());
        EXPECT_EQ(ReadFile(data / "DATADIC.INI"), after);
    }
    EXPECT_EQ(ReadFile(data / "apptype.txt"), "mine,MIN,Kept\n") << "the user's own file stays";
}

TEST(RegisterMailtoHandler, OffersTheProgramWithoutMakingItTheDefault)
{
    TScratchDirectory desktop;
    const Path applications = desktop / "applications";
    // The path holds a blank, a percent sign and quotes. In the Exec line the whole path is
    // quoted, % becomes %% and each inner quote gets two backslashes, which the raw string below
    // shows literally.
    ASSERT_TRUE(RegisterMailtoHandler(applications, "/home/ann/My Mail/100%\"quillet\""));
    const std::string entry = ReadFile(applications / std::string(kMailtoDesktopEntry));
    EXPECT_THAT(entry, HasSubstr("MimeType=x-scheme-handler/mailto;\n"));
    EXPECT_THAT(entry, HasSubstr("Name=Quillet\n"));
    EXPECT_THAT(entry, HasSubstr(R"(Exec="/home/ann/My Mail/100%%\\"quillet\\"" /n /nTo %u)"));
    // A default handler would be recorded in mimeapps.list, so neither likely place may have one.
    EXPECT_FALSE(FileExists(desktop / "mimeapps.list"));
    EXPECT_FALSE(FileExists(applications / "mimeapps.list"));
    EXPECT_FALSE(RegisterMailtoHandler(desktop.Write("file", ""), "/bin/quillet"))
        << "a file where the folder should be";
}

} // namespace
} // namespace quillet
