/*
 * Drives the help pages and the About box through live widgets. A dialog number, dialog name or
 * menu command is looked up to give a topic, the topic gives a page file, and THelpWindow shows
 * that page and reports its topic. The help handler, the shared help window and the application
 * palette belong to the whole process, so a test that changes one of them puts it back at its end.
 */
#include "services/ui/command_actions.h"
#include "services/ui/help.h"
#include "shell/about_dialog.h"
#include "shell/help_topics.h"
#include "shell/help_window.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include <gmock/gmock.h>

#include <filesystem>
#include <set>

namespace quillet {
namespace {

using ::testing::HasSubstr;

/// The first link of the page shown.
QUrl FirstLink(const QTextBrowser& browser)
{
    // A link is a text fragment whose character format carries an anchor address. Blocks and
    // fragments come in reading order, so the first hit is the topmost link; a page without links
    // gives an empty QUrl.
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QString href = fragment.fragment().charFormat().anchorHref();
            if (!href.isEmpty())
                return QUrl(href);
        }
    }
    return {};
}

QPalette DarkPalette()
{
    // setColor without a colour group covers active, inactive and disabled alike, so disabled text
    // turns white as well. Roles not named here keep what a default palette holds.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x5a, 0xb0, 0xff));
    return palette;
}

TEST(HelpTopicsTest, EveryTopicOfTheProgramHasAPageWithATitle)
{
    // The set checks a page once even when several dialogs share it. The contents page is put in
    // by hand, so it is checked whether or not a dialog names it.
    std::set<int> topics{kHelpContents};
    for (const TDialogHelpTopic& entry : GetDialogHelpTopics())
        topics.insert(entry.topic);
    for (int topic : topics) {
        const Path page = GetHelpDirectory() / HelpPageName(topic);
        ASSERT_TRUE(std::filesystem::is_regular_file(page)) << page;
        // A new window for each topic keeps a title from the page before from hiding a missing
        // one.
        THelpWindow window;
        window.ShowTopic(topic);
        EXPECT_EQ(window.GetCurrentTopic(), topic);
        EXPECT_FALSE(window.GetBrowser().documentTitle().isEmpty()) << page;
    }
}

TEST(HelpTopicsTest, DialogsFindTheirTopicByNumberOrName)
{
    // 999 belongs to no dialog: an unknown number, like an unknown name below, leads to the
    // contents page instead of failing.
    const std::pair<int, int> byNumber[] = {{35, kHelpRules}, {7, kHelpEditor}, {20, kHelpFind}, {999, kHelpContents}};
    for (auto [dialog, topic] : byNumber)
        EXPECT_EQ(FindDialogHelpTopic(dialog), topic) << dialog;
    const std::pair<std::string_view, int> byName[] = {{"spamWizard", kHelpSpamWizard},
                                                       {"browseFilingCabinets", kHelpCabinets},
                                                       {"IDD_URL_EDIT", kHelpWebAddresses},
                                                       {"noSuchDialog", kHelpContents}};
    for (auto [dialog, topic] : byName)
        EXPECT_EQ(FindDialogHelpTopic(dialog), topic) << dialog;
}

TEST(HelpWindowTest, FollowsALinkAndComesBack)
{
    THelpWindow window;
    window.ShowTopic(kHelpContents);
    const QUrl link = FirstLink(window.GetBrowser());
    ASSERT_FALSE(link.isEmpty());
    // The signal stands in for a mouse click, so the link's place on the screen does not matter.
    // The checks that follow tie the first link of the contents page to the page on fetching;
    // reordering the contents breaks them.
    Q_EMIT window.GetBrowser().anchorClicked(link);
    EXPECT_EQ(window.GetCurrentTopic(), kHelpFetching);
    EXPECT_THAT(window.GetBrowser().toPlainText().toStdString(), HasSubstr("Fetching and sending mail"));

    auto* back = window.findChild<QPushButton*>("helpBack");
    ASSERT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(window.GetCurrentTopic(), kHelpContents);
}

TEST(HelpWindowTest, ATopicWithoutAPageSaysSoAndLeadsToTheContents)
{
    THelpWindow window;
    window.ShowTopic(4242);
    // -1 tells that no topic is current although the window shows a text. That text has a link of
    // its own, which is followed next.
    EXPECT_EQ(window.GetCurrentTopic(), -1);
    EXPECT_THAT(window.GetBrowser().toPlainText().toStdString(), HasSubstr("no help page for topic 4242"));
    Q_EMIT window.GetBrowser().anchorClicked(FirstLink(window.GetBrowser()));
    EXPECT_EQ(window.GetCurrentTopic(), kHelpContents);
}

TEST(HelpWindowTest, HelpRequestsOpenTheSharedWindowOnTheirTopic)
{
    InstallHelpWindow();
    ASSERT_TRUE(ShowHelpTopic(nullptr, kHelpSpam));
    THelpWindow& window = THelpWindow::Shared();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.GetCurrentTopic(), kHelpSpam);
    ASSERT_TRUE(ShowHelpTopic(nullptr, kHelpCabinets));
    EXPECT_EQ(&THelpWindow::Shared(), &window) << "one window for every request";
    EXPECT_EQ(window.GetCurrentTopic(), kHelpCabinets);
    window.close();
    // An empty handler takes the installed one away, so later tests start without it.
    SetHelpHandler({});
}

TEST(HelpWindowTest, FOneOnAMenuEntryOpensThePageOfItsCommand)
{
    InstallHelpWindow();
    constexpr TMenuItem kItems[] = {{Command::Preferences, "&Preferences"},
                                    {Command::SpamSentry, "Spam Sentry"},
                                    {Command::HelpAbout, "&About..."}};
    const std::pair<Command, int> cases[] = {{Command::Preferences, kHelpPreferences},
                                             {Command::SpamSentry, kHelpSpam},
                                             {Command::HelpAbout, kHelpContents}};
    for (auto [command, topic] : cases) {
        QMenu menu;
        AddMenuItems(menu, kItems);
        menu.popup({0, 0});
        // The action belongs to the command and not to this menu, so the one looked up here is the
        // very entry that AddMenuItems placed.
        QAction* entry = TCommandActions::Get().Action(command);
        entry->setEnabled(true); // as when a window answers the command
        menu.setActiveAction(entry);
        ASSERT_EQ(menu.activeAction(), entry);
        QTest::keyClick(&menu, Qt::Key_F1);
        EXPECT_FALSE(menu.isVisible());
        // About has no topic of its own, so F1 on it falls back to the contents page.
        EXPECT_EQ(THelpWindow::Shared().GetCurrentTopic(), topic) << static_cast<int>(command);
    }
    THelpWindow::Shared().close();
    SetHelpHandler({});
}

TEST(HelpTopicsTest, EveryMenuCommandWithATopicLeadsToAPage)
{
    for (const auto& [command, topic] : GetCommandHelpTopics()) {
        // Commands without an entry get the contents page anyway, as Exit shows below, so an entry
        // that names it would add nothing.
        EXPECT_NE(topic, kHelpContents) << static_cast<int>(command);
        EXPECT_TRUE(std::filesystem::is_regular_file(GetHelpDirectory() / HelpPageName(topic))) << topic;
    }
    EXPECT_EQ(FindCommandHelpTopic(Command::CheckMail), kHelpFetching);
    EXPECT_EQ(FindCommandHelpTopic(Command::Exit), kHelpContents);
}

TEST(AboutDialogTest, ShowsNameVersionLegalTextAndPlatform)
{
    skeinAboutDlg dialog;
    // The dialog has to be shown first: isVisible is false for any child of a hidden window, and
    // the check on the special build label would then pass by itself.
    dialog.show();
    const ProjectRCVersion version;
    EXPECT_EQ(dialog.windowTitle(), "About Quillet");
    EXPECT_EQ(dialog.GetVersionLabel().text().toStdString(),
              *version.GetProductName() + " Version " + *version.GetProductVersion());
    EXPECT_EQ(dialog.GetLegalLabel().text().toStdString(), *version.GetLegalCopyright());
    EXPECT_FALSE(dialog.GetSpecialBuildLabel().isVisible());
    const std::string platform = dialog.GetPlatformText().toPlainText().toStdString();
    EXPECT_THAT(platform, HasSubstr(std::string("Qt version ") + qVersion() + "\n"));
    EXPECT_THAT(platform, HasSubstr("Kernel version " + QSysInfo::kernelVersion().toStdString()));
    EXPECT_TRUE(dialog.GetPlatformText().isReadOnly());
}

TEST(AboutDialogTest, ClosesWithOkAndWithEscape)
{
    const std::function<void(QWidget&)> answers[] = {
        [](QWidget& dialog) { dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); },
        [](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
    };
    for (const auto& answer : answers) {
        bool answered = false;
        // The answer is arranged before the dialog runs, because it must have been given by the
        // time RunAboutDialog returns. If no dialog comes up, or one of another type, answered
        // stays false and the test fails.
        WhenModal([&](QWidget& dialog) {
            answered = dynamic_cast<skeinAboutDlg*>(&dialog) != nullptr;
            answer(dialog);
        });
        RunAboutDialog(nullptr);
        EXPECT_TRUE(answered);
    }
}

TEST(AboutDialogTest, PicturesInLightAndDark)
{
    const QPalette light = QApplication::palette();
    for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", DarkPalette()}}) {
        QApplication::setPalette(palette);
        skeinAboutDlg about;
        about.show();
        Snapshot(about, std::string("about-") + name);
        THelpWindow help;
        help.ShowTopic(kHelpContents);
        help.show();
        Snapshot(help, std::string("help-") + name);
        // The browser has to follow the application's palette; a page with a fixed white ground
        // would fail in the dark pass.
        EXPECT_EQ(help.GetBrowser().palette().color(QPalette::Base), palette.color(QPalette::Base));
    }
    QApplication::setPalette(light);
}

} // namespace
} // namespace quillet
