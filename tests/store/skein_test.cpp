#include "mime/mime_object.h"
#include "platform/file.h"
#include "platform/locations.h"
#include "platform/text.h"
#include "store/skein.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

struct TTypeRow {
    std::string subtype, extension, description;
    bool operator==(const TTypeRow&) const = default;
};

std::vector<TTypeRow> RegisteredTypes()
{
    std::vector<TTypeRow> rows;
    for (size_t at = 0; at < TMimeApplicationObject::GetTypeCount(); ++at) {
        const TMimeApplicationObject::TTypeEntry entry = TMimeApplicationObject::GetTypeEntry(at);
        rows.push_back({entry.subtype, entry.extension, entry.description});
    }
    return rows;
}

/// Keeps the user's own desktop folders out of reach of a test.
class TDesktopHome {
public:
    explicit TDesktopHome(const Path& folder)
    {
        const char* former = std::getenv("XDG_DATA_HOME");
        former_ = former ? std::optional<std::string>(former) : std::nullopt;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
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

TEST(SettingsAccessors, AFreshStoreGivesTheDefaultsAndWritesGoToTheirKeys)
{
    TScratchHome home;
    TSkein skein;
    EXPECT_EQ(skein.GetUseTaskBar(), 1);
    EXPECT_EQ(skein.GetQueryDLSize(), 0);
    EXPECT_EQ(skein.GetBallonHelpOn(), 1);
    EXPECT_EQ(skein.GetTextWrapWidth(), 71);
    EXPECT_EQ(skein.GetDownloadDir(), "DL");
    EXPECT_EQ(skein.GetDictionary(), "american");
    EXPECT_EQ(skein.GetCustomDic(), "private.dic");
    EXPECT_EQ(skein.GetUseDefaultWebBrowser(), 1);
    EXPECT_EQ(skein.GetWebBrowse(), "???");
    EXPECT_EQ(skein.GetAutoSend(), 0);
    for (const int16_t value : {skein.GetFCHighAll(), skein.GetFCHighInBox(), skein.GetFCHighOutBox(),
                                skein.GetFCHigh(), skein.GetFCHighSent()})
        EXPECT_EQ(value, 1);

    EXPECT_TRUE(skein.SetAutoSend(5));
    EXPECT_EQ(skein.GetAutoSend(), 5);
    EXPECT_EQ(TQuilletConfig::GetInt("LastEntry", "AutoSend", 0), 5);
    EXPECT_FALSE(skein.SetSendOnCheck(0));
    EXPECT_TRUE(TQuilletConfig::HasKey("Online", "SendOnCheck"));
    EXPECT_EQ(skein.SetDownloadDir("/tmp/x/"), "/tmp/x/");
    EXPECT_EQ(TQuilletConfig::GetString("Config", "DownloadDir"), "/tmp/x/");
    TQuilletConfig::WriteString("Config", "TextWrapWidth", "-3");
    EXPECT_EQ(skein.GetTextWrapWidth(), -3) << "values are not clamped";
}

TEST(ApplicationTypes, LinesGiveSubtypeExtensionAndDescription)
{
    TScratchDirectory folder;
    TMimeApplicationObject::ClearTypes();
    LoadApplicationTypes(folder.Write("apptype.txt", "pdf,PDF,Portable document\r\n"
                                                     ",ZIP,no subtype\n"
                                                     "  x-tar ,TAR , Tape archive,ignored\n"
                                                     "lonely\n"
                                                     "\n"));
    EXPECT_THAT(RegisteredTypes(), ElementsAre(TTypeRow{"pdf", "PDF", "Portable document"},
                                               TTypeRow{"x-tar", "TAR ", " Tape archive"}, TTypeRow{"lonely", "", ""}));
    LoadApplicationTypes(folder / "missing.txt");
    EXPECT_EQ(RegisteredTypes().size(), 3u);
}

TEST(InitAppData, ANewDirectoryGetsTheShippedFilesAndAsksForTheWelcome)
{
    TScratchHome home;
    TScratchDirectory place;
    const Path data = place / "data";
    {
        TSkein skein;
        ASSERT_TRUE(skein.InitAppData("/opt/quillet/bin/quillet", data));
        EXPECT_EQ(skein.GetAppDirectory(), "/opt/quillet/bin");
        EXPECT_EQ(TQuilletConfig::GetString("General", "AppDir"), data.native());
        EXPECT_EQ(TQuilletConfig::GetInt("Setup", "Welcome", 0), 1);
        EXPECT_EQ(TMimeApplicationObject::FindSubtypeForFile("paper.ps"), "postscript");
        EXPECT_EQ(TMimeApplicationObject::FindSubtypeForFile("paper.pdf"), "pdf") << "from the shipped apptype.txt";
        for (const char* file : {"DATADIC.INI", "apptype.txt", "welcome.msg", "htmlchar.chr"})
            EXPECT_TRUE(FileExists(data / file)) << file;
        TQuilletConfig::WriteInt("Setup", "Welcome", 0);
        skein.Shutdown();
    }
    TSkein again;
    again.InitAppData("/opt/quillet/bin/quillet", data);
    EXPECT_EQ(TQuilletConfig::GetInt("Setup", "Welcome", 0), 0) << "only a directory without settings";
    again.Shutdown();
}

TEST(LayShippedFiles, TheDictionaryIsReplacedOnlyByAHigherVersion)
{
    TScratchDirectory shipped;
    TScratchDirectory data;
    shipped.Write("DATADIC.INI", "[DataDic]\nVersion=3\n");
    shipped.Write("apptype.txt", "pdf,PDF,Shipped\n");
    data.Write("apptype.txt", "mine,MIN,Kept\n");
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
    ASSERT_TRUE(RegisterMailtoHandler("/home/ann/My Mail/100%\"quillet\"", applications));
    const std::string entry = ReadFile(applications / std::string(kMailtoDesktopEntry));
    EXPECT_THAT(entry, HasSubstr("MimeType=x-scheme-handler/mailto;\n"));
    EXPECT_THAT(entry, HasSubstr("Name=Quillet\n"));
    EXPECT_THAT(entry, HasSubstr(R"(Exec="/home/ann/My Mail/100%%\\"quillet\\"" /n /nTo %u)"));
    EXPECT_FALSE(FileExists(desktop / "mimeapps.list"));
    EXPECT_FALSE(FileExists(applications / "mimeapps.list"));
    EXPECT_FALSE(RegisterMailtoHandler("/bin/quillet", desktop.Write("file", "")))
        << "a file where the folder should be";
}

TEST(CheckDownloadDir, TheDefaultBecomesAnAbsoluteFolderAndAFolderThatCannotBeWrittenIsReported)
{
    TScratchHome home;
    TDesktopHome desktop(home / "share");
    TScriptedPrompter prompter;
    TSkein skein;
    bool balloonHelp = false;
    QObject::connect(&skein.Signals(), &TSkeinSignals::BalloonHelpSwitched, [&](bool on) { balloonHelp = on; });
    skein.CheckDownloadDir();
    const std::string absolute = Concat(std::filesystem::canonical(home.GetPath()).native(), "/DL/");
    EXPECT_EQ(skein.GetDownloadDir(), absolute);
    EXPECT_EQ(TMimeObject::GetDownloadDirectory(), Path(absolute));
    EXPECT_TRUE(balloonHelp);
    EXPECT_TRUE(FileExists(home / "share" / "applications" / std::string(kMailtoDesktopEntry)));
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home / "DL"), {}), 0) << "the probe is gone";

    // Nobody can make a file below a plain file.
    home.Write("plain.txt", "");
    skein.SetDownloadDir("plain.txt/DL");
    skein.CheckDownloadDir();
    ASSERT_EQ(prompter.Prompts().size(), 1u);
    EXPECT_EQ(prompter.Prompts()[0].caption, "Download Directory Error");
    EXPECT_EQ(prompter.Prompts()[0].text,
              "Directory <plain.txt/DL> not accessible\r\nFile downloads will fail until this is rectified");
    EXPECT_EQ(skein.GetDownloadDir(), "plain.txt/DL") << "the setting keeps the value as read";
}

} // namespace
} // namespace quillet
