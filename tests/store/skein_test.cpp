#include "mime/mime_object.h"
#include "platform/locations.h"
#include "store/skein.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::HasSubstr;

class SkeinTest : public ::testing::Test {
protected:
    SkeinTest() { TMimeApplicationObject::ClearTypes(); }
    ~SkeinTest() override
    {
        TMimeApplicationObject::ClearTypes();
        TMimeObject::SetDownloadDirectory({});
    }

    TScratchHome home_;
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
    EXPECT_FALSE(skein_.SetSendOnCheck(0));
    EXPECT_EQ(TQuilletConfig::GetInt("Online", "SendOnCheck", 7), 0);
    EXPECT_EQ(skein_.SetDownloadDir("/tmp/x"), "/tmp/x");
    EXPECT_EQ(TQuilletConfig::GetString("General", "AppDir"), TConfigBase::GetDataDirectory().string());
}

TEST_F(SkeinTest, ApplicationTypesComeBuiltInAndFromTheList)
{
    home_.Write("apptype.txt",
                " pdf ,PDF,PDF documents\r\n,EXE,skipped\n  x-thing , T X , with blanks ,ignored\nbare\n");
    skein_.InitAppData(home_.GetPath());
    ASSERT_EQ(TMimeApplicationObject::GetTypeCount(), 5u);
    EXPECT_EQ(TMimeApplicationObject::GetTypeEntry(0).description, "Any Binary data");
    EXPECT_EQ(TMimeApplicationObject::GetTypeEntry(1).extension, "PS");
    EXPECT_EQ(TMimeApplicationObject::GetTypeEntry(2).subtype, "pdf");
    const auto thing = TMimeApplicationObject::GetTypeEntry(3);
    EXPECT_EQ(thing.subtype, "x-thing");
    EXPECT_EQ(thing.extension, " T X ");
    EXPECT_EQ(thing.description, " with blanks ");
    EXPECT_EQ(TMimeApplicationObject::GetTypeEntry(4).extension, "");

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
    EXPECT_EQ(Path(stored), (home_ / "DL/").lexically_normal());
    EXPECT_TRUE(stored.ends_with('/'));
    EXPECT_EQ(TMimeObject::GetDownloadDirectory(), Path(stored));
    EXPECT_THAT(prompter.TakeTexts(), ::testing::IsEmpty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_ / "DL"), {}), 0) << "the probe stayed";
    const std::string entry = ReadFile(GetUserDataHome() / "applications/quillet-mailto.desktop");
    EXPECT_THAT(entry, HasSubstr("MimeType=x-scheme-handler/mailto;"));
    EXPECT_THAT(entry, HasSubstr(" /n /nTo %u"));

    skein_.SetDownloadDir("missing");
    skein_.CheckDownloadDir();
    EXPECT_EQ(skein_.GetDownloadDir(), "missing");
    EXPECT_THAT(prompter.TakeTexts(),
                ::testing::ElementsAre("Directory <missing> not accessible\r\nFile downloads will fail until this is "
                                       "rectified"));
}

} // namespace
} // namespace quillet
