/*
 * Operates the preferences dialog as a user would and checks what lands in the configuration and
 * which notices go out. PreferencesTest gives each test a scratch home and a log of notices, and
 * the helpers find controls by object name, bringing the right tab forward before they are used.
 * Tests of the running dialog register their steps with WhenModal before they call
 * RunConfigurationDialog, which blocks until the dialog closes. The last test shows the dialog
 * without running it modally and examines the layout page by page.
 */
#include "mime/mess_properties.h"
#include "services/config.h"
#include "services/notifier.h"
#include "services/ui/fonts.h"
#include "setup/preferences_dialog.h"
#include "support/scratch.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gmock/gmock.h>

#include <map>

namespace quillet {
namespace {

using C = TQuilletConfig;
using ::testing::ElementsAre;

/// The control of that name, with its tab brought to the front so that it takes input as the user's would.
template <class Control>
Control& Find(QWidget& window, const char* name)
{
    // A name that does not exist throws with the name in the message, which is easier to trace
    // than a crash on a null pointer.
    auto* control = window.findChild<Control*>(QString::fromLatin1(name));
    if (!control)
        throw std::runtime_error(std::string("no control ") + name);
    if (auto* tabs = window.findChild<QTabWidget*>()) {
        // isAncestorOf also finds controls nested in group boxes. A control outside the tabs
        // matches no page and leaves the current tab alone.
        for (int index = 0; index < tabs->count(); ++index)
            if (tabs->widget(index)->isAncestorOf(control))
                tabs->setCurrentIndex(index);
        // Lets the newly shown page be laid out, so that later clicks use the control's final size
        // and position.
        QCoreApplication::processEvents();
    }
    return *control;
}

/// Clicks the box where its mark is drawn.
void Toggle(QWidget& window, const char* name)
{
    // The mark sits at the left end, so half the height serves for both x and y: a box 20 high is
    // clicked at (10, 10). The middle of a wide box could miss its mark and text, and Qt would
    // ignore the click.
    auto& box = Find<QCheckBox>(window, name);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.height() / 2, box.height() / 2));
}

void Click(QWidget& window, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(window.findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
}

void Retype(QWidget& window, const char* name, const char* text)
{
    auto& edit = Find<QLineEdit>(window, name);
    edit.setFocus();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, QString::fromUtf8(text));
}

/// Records the notices that tell the windows to show the preferences again.
class TNoticeLog {
public:
    TNoticeLog()
    {
        // The callback captures this, so a log must stay at its address while it is registered;
        // the QObject member already rules out copying. Notices are kept in order of arrival,
        // duplicates included, which lets tests check both order and number.
        for (Notice notice :
             {Notice::UpdateListFont, Notice::UpdateTextFont, Notice::UpdateTextWrap, Notice::UpdateHighlight})
            TWindowNotifier::AddWindow(&owner_, notice, [this](const TNotice& n) { seen.push_back(n.notice); });
    }
    std::vector<Notice> seen;

private:
    QObject owner_;
};

class PreferencesTest : public ::testing::Test {
protected:
    // Declared before the log, so the scratch home is in place before anything else in the fixture
    // is set up.
    TScratchHome home_;
    TNoticeLog notices_;
};

TEST_F(PreferencesTest, OkStoresEachChangedControlUnderItsSectionAndKey)
{
    WhenModal([](QWidget& dialog) {
        Toggle(dialog, "showAll");
        Toggle(dialog, "highSent");
        Toggle(dialog, "useTaskBar");
        Retype(dialog, "supportAddress", "help@example.org");
        Retype(dialog, "hostLoginDomain", "isp.example");
        Retype(dialog, "downloadDir", "/home/ada/Downloads");
        Retype(dialog, "timeZone", "+0100");
        Retype(dialog, "quoteChar", "|");
        Retype(dialog, "dictionary", "british");
        auto& width = Find<QSpinBox>(dialog, "textWrapWidth");
        width.setFocus();
        // Selecting the old number makes the digits replace it. Without this they would be
        // inserted into the number shown.
        width.selectAll();
        QTest::keyClicks(&width, "76");
        auto& limit = Find<QSpinBox>(dialog, "queryDlSize");
        limit.selectAll();
        QTest::keyClicks(&limit, "512");
        Find<QComboBox>(dialog, "quoteStyle").setCurrentIndex(2);
        Click(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(RunConfigurationDialog(nullptr));

    // Control names and stored keys differ, so the pairs are spelled out. A toggle flips the
    // default: "1" belongs to a box that starts unticked, such as FCShowAll, and "0" to one that
    // starts ticked, such as FCHighSent.
    const std::vector<std::pair<const char*, const char*>> expected{
        {"FCShowAll", "1"},
        {"FCHighSent", "0"},
        {"UseTaskBar", "0"},
        {"SupportAddress", "help@example.org"},
        {"HostLoginDomain", "isp.example"},
        {"DownloadDir", "/home/ada/Downloads"},
        {"TimeZone", "+0100"},
        {"QuoteChar", "|"},
        {"Dictionary", "british"},
        {"TextWrapWidth", "76"},
        {"QueryDLSize", "512"},
        {"QuoteStyle", "2"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(C::GetString("Config", key, "(missing)"), value) << key;
    // Controls left alone write nothing, so that their defaults may still change.
    for (const char* key : {"FCHighAll", "ViewRTF", "SocketLog", "WebBrowse", "DefMessProp", "NewMail_PlaySound"})
        EXPECT_FALSE(C::HasKey("Config", key)) << key;
    // No font was chosen, so no font is stored, yet both font notices are expected. An accepted
    // change sends all four notices, once each and in this order, whichever settings it touched.
    EXPECT_TRUE(C::GetKeys("Fonts").empty());
    EXPECT_THAT(notices_.seen, ElementsAre(Notice::UpdateListFont, Notice::UpdateTextFont, Notice::UpdateTextWrap,
                                           Notice::UpdateHighlight));
}

TEST_F(PreferencesTest, CancelAndUnchangedOkStoreNothingAndTellNobody)
{
    // Neither value fits its control, so the dialog opens showing something else. If OK compared
    // the controls with the stored text, it would take that difference for an edit and overwrite
    // 5000 and 5.
    C::WriteString("Config", "TextWrapWidth", "5000");
    C::WriteString("Config", "QuoteStyle", "5");
    for (auto button : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        WhenModal([button](QWidget& dialog) {
            // The Cancel round edits two controls to prove that the edits are dropped; the OK
            // round edits nothing. Both must return false, so false means that nothing was stored,
            // not that the dialog was cancelled.
            if (button == QDialogButtonBox::Cancel) {
                Toggle(dialog, "showLogWin");
                Retype(dialog, "supportAddress", "help@example.org");
            }
            Click(dialog, button);
        });
        EXPECT_FALSE(RunConfigurationDialog(nullptr));
    }
    // Also proves that no further key was added in either round.
    EXPECT_THAT(C::GetKeys("Config"), ElementsAre("TextWrapWidth", "QuoteStyle"));
    // Stored values that the controls cannot show are kept as they were.
    EXPECT_EQ(C::GetString("Config", "TextWrapWidth"), "5000");
    EXPECT_EQ(C::GetString("Config", "QuoteStyle"), "5");
    EXPECT_TRUE(notices_.seen.empty());
}

TEST_F(PreferencesTest, DefaultMessagePropertiesStartAsHtmlAndKeepTheirOtherFields)
{
    TMessProperties stored;
    stored.sendAsHtml = true;
    // This test touches no control for the encoding. The 8 survives only if the dialog changes the
    // stored properties rather than building new ones from its controls.
    stored.encoding = 8;
    C::WriteString("Config", "DefMessProp", stored.WriteToText());
    WhenModal([](QWidget& dialog) {
        EXPECT_TRUE(Find<QCheckBox>(dialog, "sendHtml").isChecked());
        Toggle(dialog, "sendHtml");
        Toggle(dialog, "sendRtf");
        Toggle(dialog, "readReceipt");
        // The list index is stored as it is: entry 3 becomes priority 3.
        Find<QComboBox>(dialog, "priority").setCurrentIndex(3);
        Click(dialog, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(RunConfigurationDialog(nullptr));

    TMessProperties read;
    read.ReadFromText(C::GetString("Config", "DefMessProp"));
    EXPECT_FALSE(read.sendAsHtml);
    EXPECT_TRUE(read.sendAsRtf);
    EXPECT_TRUE(read.readReceipt);
    EXPECT_EQ(read.priority, 3);
    EXPECT_EQ(read.encoding, 8);
}

TEST_F(PreferencesTest, AFontChosenInTheFontDialogIsStored)
{
    // Taken before the dialog opens, to show later that choosing a message font leaves the list
    // font alone.
    const QFont listBefore = GetListFont();
    WhenModal([](QWidget& dialog) {
        // The font dialog opens on top of the preferences, so its handler is registered from
        // within the outer one, just before the click that opens it. That click does not return
        // until accept() closes the font dialog.
        WhenModal([](QWidget& fonts) {
            auto& chooser = dynamic_cast<QFontDialog&>(fonts);
            QFont font(QStringLiteral("Monospace"));
            font.setPointSize(17);
            chooser.setCurrentFont(font);
            chooser.accept();
        });
        QTest::mouseClick(&Find<QPushButton>(dialog, "messageFont"), Qt::LeftButton);
        // The button shows the new size right away, before OK stores it.
        EXPECT_THAT(Find<QPushButton>(dialog, "messageFont").text().toStdString(), ::testing::HasSubstr("17 pt"));
        Click(dialog, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(RunConfigurationDialog(nullptr));
    EXPECT_EQ(GetMessageFont().pointSize(), 17);
    EXPECT_EQ(GetListFont(), listBefore);
    EXPECT_FALSE(C::HasKey("Config", "TextWrapWidth"));
}

TEST_F(PreferencesTest, TheOtherBrowserIsTypedOnceTheDesktopsIsNotUsed)
{
    WhenModal([](QWidget& dialog) {
        auto& browser = Find<QLineEdit>(dialog, "webBrowse");
        EXPECT_EQ(browser.text(), QString());
        EXPECT_FALSE(browser.isEnabled());
        // The box starts ticked and blocks the field. It has to be cleared first, because a
        // disabled line edit takes no typed keys.
        Toggle(dialog, "useDefaultBrowser");
        ASSERT_TRUE(browser.isEnabled());
        Retype(dialog, "webBrowse", "/usr/bin/firefox");
        Click(dialog, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(RunConfigurationDialog(nullptr));
    EXPECT_EQ(C::GetString("Config", "UseDefaultWebBrowser"), "0");
    EXPECT_EQ(C::GetString("Config", "WebBrowse"), "/usr/bin/firefox");
}

TEST_F(PreferencesTest, EveryTabIsLaidOutAndItsControlsTakeTheFocus)
{
    // Built and shown directly instead of run modally, so the test can step through the pages
    // without a handler.
    TConfigurationDialog dialog;
    dialog.show();
    QTabWidget& tabs = dialog.GetTabs();
    for (int index = 0; index < tabs.count(); ++index) {
        tabs.setCurrentIndex(index);
        QCoreApplication::processEvents();
        Snapshot(dialog, "preferences-" + std::to_string(index));
        // The dark palette is for a second picture of the same page, where text in a fixed dark
        // colour would stand out as unreadable. The default palette is restored afterwards so that
        // the next page starts in normal colours.
        QPalette dark(QColor(0x30, 0x30, 0x30), QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::ButtonText, Qt::white);
        dialog.setPalette(dark);
        Snapshot(dialog, "preferences-dark-" + std::to_string(index));
        dialog.setPalette(QPalette());
        // Every label and box has a key of its own on its page.
        std::map<QChar, QString> keys;
        for (QWidget* control : tabs.widget(index)->findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(control))
                text = label->text();
            else if (auto* box = qobject_cast<QCheckBox*>(control))
                text = box->text();
            // The character after the first ampersand is the Alt key. Texts without an ampersand,
            // or with it as the last character, have none and are skipped.
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (amp < 0 || amp + 1 >= text.size())
                continue;
            // Lower case, because Alt shortcuts ignore case: "&Name" and "&notify" both give n and
            // would clash. The map starts empty for each page, so different pages may use the same
            // key.
            const QChar key = text[amp + 1].toLower();
            EXPECT_FALSE(keys.contains(key)) << text.toStdString() << " and " << keys[key].toStdString();
            keys[key] = text;
        }
        for (QWidget* control : tabs.widget(index)->findChildren<QWidget*>()) {
            if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus)
                continue;
            // Tests the bit rather than the whole value, since strong and wheel focus include tab
            // focus. A control that takes focus by click alone fails here.
            EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus) << control->objectName().toStdString();
            // Nothing is cut off at the right edge of its page.
            const QRect place(control->mapTo(tabs.widget(index), QPoint()), control->size());
            // mapTo gives the position on the page even for a control nested in a group box. With
            // x 10 and width 90 the right edge is 10 + 90 - 1 = 99, which fits a page 100 wide.
            EXPECT_LE(place.right(), tabs.widget(index)->width()) << control->objectName().toStdString();
        }
    }
}

} // namespace
} // namespace quillet
