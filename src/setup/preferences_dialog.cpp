/*
 * Builds a tabbed settings dialog and writes back only what the user changed. The page builders
 * create controls and add a record to bindings_ that holds the setting's text at opening and a
 * function reading the control's present text. Once the dialog is accepted, StoreChanges compares
 * the two and writes a differing value through the record's own store function or, without one,
 * straight to the configuration. RunConfigurationDialog drives this and then notifies the open
 * windows. The records keep raw control pointers, so they may be used only while the dialog
 * exists.
 */
#include "setup/preferences_dialog.h"

#include "mime/mess_properties.h"
#include "platform/qt_text.h"
#include "services/config.h"
#include "services/notifier.h"
#include "services/ui/fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <array>

namespace quillet {
namespace {

using C = TQuilletConfig;

constexpr std::string_view kConfig = "Config";
constexpr std::string_view kDefaultProperties = "DefMessProp";
// Serves both as the fallback for the setting and as its stored mark, so MakeProgramPage has to
// translate it to and from an empty field.
constexpr std::string_view kNoBrowserChosen = "???";
constexpr int kPreferencesHelpTopic = 11;

// Picks the font in ReadFont and WriteFont. Both treat kAlternateFont as the default branch, so a
// further kind needs its own case in each, or it would overwrite the alternate font.
enum FontKind { kListFont, kMessageFont, kAlternateFont };

QFont ReadFont(int which)
{
    switch (which) {
    case kListFont: return GetListFont();
    case kMessageFont: return GetMessageFont();
    default: return GetAlternateMessageFont();
    }
}

void WriteFont(int which, const QFont& font)
{
    switch (which) {
    case kListFont: SetListFont(font); break;
    case kMessageFont: SetMessageFont(font); break;
    default: SetAlternateMessageFont(font); break;
    }
}

QString DescribeFont(const QFont& font)
{
    return QStringLiteral("%1, %2 pt").arg(font.family()).arg(font.pointSize());
}

/// A page whose controls stand in one form, labels on the left.
std::pair<TPropertyPageImp*, QFormLayout*> MakeFormPage()
{
    // Neither has a parent yet: the form belongs to the page as its layout, and the page goes to
    // AddPage through the builder's result.
    auto* page = new TPropertyPageImp;
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return {page, form};
}

/// How replies quote, as the settings number them.
constexpr std::array kQuoteStyles{
    std::pair{0, "Enclose the quotation in the marker"},
    std::pair{1, "Put the marker before every line"},
    std::pair{2, "Write a line naming the date and sender above it"},
};

// The position is the stored priority, 0 for None up to 3 for High, so reordering the names would
// change the meaning of saved settings.
constexpr std::array kPriorities{"None", "Low", "Medium", "High"};

/// The properties that new messages start with; without a setting they are sent as HTML.
TMessProperties ReadDefaultProperties()
{
    TMessProperties properties;
    const std::string text = C::GetString(kConfig, kDefaultProperties);
    if (text.empty())
        properties.sendAsHtml = true;
    else
        properties.ReadFromText(text);
    return properties;
}

} // namespace

TConfigurationDialog::TConfigurationDialog(QWidget* parent) : TPropertyDialog(parent, "Preferences")
{
    setObjectName(QStringLiteral("preferences"));
    SetHelpTopic(kPreferencesHelpTopic);
    AddPage(MakeTextPage(), "Fonts and Text");
    AddPage(MakeMessagePage(), "New Messages");
    AddPage(MakeMailPage(), "Mail");
    AddPage(MakeCabinetPage(), "Cabinets");
    AddPage(MakeProgramPage(), "Programs");
}

TConfigurationDialog::~TConfigurationDialog() = default;

void TConfigurationDialog::BindCheck(QFormLayout& form, std::string_view label, std::string_view section,
                                     std::string_view key, int fallback, std::string_view objectName)
{
    auto* box = new QCheckBox(ToQ(label));
    box->setObjectName(ToQ(objectName));
    // Any non-zero number counts as on, and the start text is made from the flag, not from the
    // stored number. A stored 5 ticks the box and is recorded as "1"; left alone it reads "1"
    // again, so the 5 stays in the configuration.
    const bool on = C::GetInt(section, key, fallback) != 0;
    box->setChecked(on);
    form.addRow(box);
    bindings_.push_back({std::string(section),
                         std::string(key),
                         on ? "1" : "0",
                         [box] { return std::string(box->isChecked() ? "1" : "0"); },
                         {}});
}

// Binds a free text setting, compared and stored just as typed, without trimming. A fallback that
// is shown also becomes the start text, so it is not written unless the user edits the field.
void TConfigurationDialog::BindText(QFormLayout& form, std::string_view label, std::string_view section,
                                    std::string_view key, std::string_view fallback, std::string_view objectName,
                                    std::string_view help)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(ToQ(objectName));
    const std::string value = C::GetString(section, key, fallback);
    edit->setText(ToQ(value));
    if (!help.empty())
        SetControlHelpText(*edit, help);
    form.addRow(ToQ(label), edit);
    bindings_.push_back({std::string(section), std::string(key), value, [edit] { return FromQ(edit->text()); }, {}});
}

void TConfigurationDialog::BindNumber(QFormLayout& form, std::string_view label, std::string_view key, int fallback,
                                      int low, int high, std::string_view objectName)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(ToQ(objectName));
    spin->setRange(low, high);
    const int value = C::GetInt(kConfig, key, fallback);
    spin->setValue(value);
    form.addRow(ToQ(label), spin);
    // A stored value outside the range stays as it is until the user moves the control.
    const int start = spin->value();
    // With the range 10 to 999 a stored 5 shows as 10, so value is 5 and start is 10. Untouched,
    // the control reports "5", equal to the start text, and nothing is written; moved to 12 it
    // reports "12", and moved back to 10 it reports "5" again.
    bindings_.push_back(
        {std::string(kConfig),
         std::string(key),
         std::to_string(value),
         [spin, value, start] { return std::to_string(spin->value() == start ? value : spin->value()); },
         {}});
}

// Binds a path with a Browse button beside it. The button only fills the line edit, so a typed and
// a picked path reach the setting the same way; directory chooses between a folder picker and a
// file picker.
void TConfigurationDialog::BindPath(QFormLayout& form, std::string_view label, std::string_view key,
                                    std::string_view fallback, bool directory, std::string_view objectName)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit;
    edit->setObjectName(ToQ(objectName));
    const std::string value = C::GetString(kConfig, key, fallback);
    edit->setText(ToQ(value));
    auto* browse = new QPushButton(QStringLiteral("Browse..."));
    browse->setObjectName(ToQ(objectName) + QStringLiteral("Browse"));
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this, edit, directory] {
        const QString chosen = directory ? QFileDialog::getExistingDirectory(this, QString(), edit->text())
                                         : QFileDialog::getOpenFileName(this, QString(), edit->text());
        // A cancelled picker returns an empty string, which must not wipe the path already there.
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
    // The form would make the whole row the label's buddy; an explicit label sends its shortcut
    // key to the line edit.
    auto* caption = new QLabel(ToQ(label));
    caption->setBuddy(edit);
    form.addRow(caption, row);
    bindings_.push_back({std::string(kConfig), std::string(key), value, [edit] { return FromQ(edit->text()); }, {}});
}

void TConfigurationDialog::BindFont(QFormLayout& form, std::string_view label, int which, std::string_view objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(ToQ(objectName));
    // The click handler and both binding functions share this one font, and the shared pointer
    // keeps it alive after this function returns. A pick changes only this copy; the program's
    // font is set when StoreChanges calls the store function.
    auto chosen = std::make_shared<QFont>(ReadFont(which));
    button->setText(DescribeFont(*chosen));
    button->setFont(*chosen);
    connect(button, &QPushButton::clicked, this, [this, button, chosen] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, *chosen, this);
        if (!ok)
            return;
        *chosen = font;
        button->setText(DescribeFont(font));
        button->setFont(font);
    });
    form.addRow(ToQ(label), button);
    // Section and key are not used for writing here, since store is set: the font is passed on as
    // a QFont, and the text from toString serves only to detect a change. Going back to the first
    // font counts as unchanged.
    bindings_.push_back({"Fonts", std::string(objectName), chosen->toString().toStdString(),
                         [chosen] { return chosen->toString().toStdString(); },
                         [chosen, which](const std::string&) { WriteFont(which, *chosen); }});
}

TPropertyPageImp* TConfigurationDialog::MakeTextPage()
{
    auto [page, form] = MakeFormPage();
    BindFont(*form, "&List font:", kListFont, "listFont");
    BindFont(*form, "&Message font:", kMessageFont, "messageFont");
    BindFont(*form, "&Rich text font:", kAlternateFont, "alternateFont");
    BindNumber(*form, "&Wrap lines at column:", "TextWrapWidth", 71, 10, 999, "textWrapWidth");
    BindText(*form, "&Quote marker:", kConfig, "QuoteChar", ">>", "quoteChar");

    auto* style = new QComboBox;
    style->setObjectName(QStringLiteral("quoteStyle"));
    for (const auto& [value, text] : kQuoteStyles)
        style->addItem(QString::fromUtf8(text), value);
    const int stored = C::GetInt(kConfig, "QuoteStyle", 0);
    const int index = style->findData(stored);
    // Any other number prefixes every line, as style 1 does.
    style->setCurrentIndex(index >= 0 ? index : 1);
    // For an unknown number the start text is the "1" being shown, not the stored number. A stored
    // 7 gives index -1, shows style 1 and records "1"; without a new choice the texts match and
    // the 7 is kept.
    const std::string initial = index >= 0 ? std::to_string(stored) : std::to_string(1);
    form->addRow(QStringLiteral("Q&uoting:"), style);
    // Reads the item's data, not its row, which ties the stored number to kQuoteStyles. The
    // fallback index above is a row, though, and expects style 1 to stand second.
    bindings_.push_back({std::string(kConfig),
                         "QuoteStyle",
                         initial,
                         [style] { return std::to_string(style->currentData().toInt()); },
                         {}});
    return page;
}

TPropertyPageImp* TConfigurationDialog::MakeMessagePage()
{
    auto [page, form] = MakeFormPage();
    const TMessProperties initial = ReadDefaultProperties();
    auto* html = new QCheckBox(QStringLiteral("Send as &HTML"));
    auto* rtf = new QCheckBox(QStringLiteral("Send as &RTF"));
    auto* enriched = new QCheckBox(QStringLiteral("Send as &ETF (enriched text)"));
    auto* vcard = new QCheckBox(QStringLiteral("Attach my &vCard"));
    auto* delivery = new QCheckBox(QStringLiteral("Ask for a &delivery receipt"));
    auto* read = new QCheckBox(QStringLiteral("Ask for a read re&ceipt"));
    auto* priority = new QComboBox;
    for (const char* text : kPriorities)
        priority->addItem(QString::fromUtf8(text));
    html->setObjectName(QStringLiteral("sendHtml"));
    rtf->setObjectName(QStringLiteral("sendRtf"));
    enriched->setObjectName(QStringLiteral("sendEnriched"));
    vcard->setObjectName(QStringLiteral("sendVCard"));
    delivery->setObjectName(QStringLiteral("deliveryReceipt"));
    read->setObjectName(QStringLiteral("readReceipt"));
    priority->setObjectName(QStringLiteral("priority"));
    html->setChecked(initial.sendAsHtml);
    rtf->setChecked(initial.sendAsRtf);
    enriched->setChecked(initial.sendAsEnriched);
    vcard->setChecked(initial.sendVCard);
    delivery->setChecked(initial.deliveryReceipt);
    read->setChecked(initial.readReceipt);
    // The index must name one of the four entries: a stored -2 shows as None and a 9 as High.
    priority->setCurrentIndex(std::clamp<int>(initial.priority, 0, 3));
    for (QCheckBox* box : {html, rtf, enriched, vcard, delivery, read})
        form->addRow(box);
    form->addRow(QStringLiteral("&Priority:"), priority);

    // Starts from a copy of the initial properties, so whatever they hold beyond these seven
    // controls is carried along. The pointers and initial are captured by value because the
    // function runs after this builder has returned.
    auto current = [=] {
        TMessProperties properties = initial;
        properties.sendAsHtml = html->isChecked();
        properties.sendAsRtf = rtf->isChecked();
        properties.sendAsEnriched = enriched->isChecked();
        properties.sendVCard = vcard->isChecked();
        properties.deliveryReceipt = delivery->isChecked();
        properties.readReceipt = read->isChecked();
        properties.priority = static_cast<int16_t>(priority->currentIndex());
        return properties.WriteToText();
    };
    // All the controls above share one setting, hence one binding. Both texts come from
    // WriteToText, so a stored text that is merely written differently does not count as a change.
    bindings_.push_back({std::string(kConfig), std::string(kDefaultProperties), initial.WriteToText(), current, {}});
    BindCheck(*form, "Show messages as rich te&xt", kConfig, "ViewRTF", 1, "viewRtf");
    return page;
}

TPropertyPageImp* TConfigurationDialog::MakeMailPage()
{
    auto [page, form] = MakeFormPage();
    BindPath(*form, "&Download directory:", "DownloadDir", "DL", true, "downloadDir");
    BindNumber(*form, "Fetch only the &headers above (KB):", "QueryDLSize", 0, 0, 2147483647, "queryDlSize");
    BindText(*form, "&Time zone:", kConfig, "TimeZone", "", "timeZone",
             "An offset such as +0100 for the Date of sent mail; empty uses the system's");
    BindText(*form, "Sp&ool directory:", kConfig, "SpoolDrive", "", "spoolDrive");
    BindCheck(*form, "Play a &sound when new mail arrives", kConfig, "NewMail_PlaySound", 1, "playSound");
    BindPath(*form, "Sound &file:", "NewMail_PlaySoundFileName", "", false, "soundFile");
    BindCheck(*form, "&Bring the window to the front when new mail arrives", kConfig, "NewMail_ShowInbox", 0,
              "showInbox");
    BindCheck(*form, "&Log the sessions with the servers", kConfig, "SocketLog", 1, "socketLog");
    BindCheck(*form, "Show the session log &window", kConfig, "ShowLogWin", 0, "showLogWin");
    BindText(*form, "Su&pport address:", kConfig, "SupportAddress", "", "supportAddress",
             "Where \"Send Support Request\" addresses its report");
    BindText(*form, "Pro&vider domain:", kConfig, "HostLoginDomain", "", "hostLoginDomain",
             "Addresses at this domain log in with the part after the \"@\"");
    return page;
}

TPropertyPageImp* TConfigurationDialog::MakeCabinetPage()
{
    auto [page, form] = MakeFormPage();
    BindCheck(*form, "Show the &All cabinet", kConfig, "FCShowAll", 0, "showAll");
    BindCheck(*form, "Highlight messages in A&ll", kConfig, "FCHighAll", 1, "highAll");
    BindCheck(*form, "Highlight messages in the &InBox", kConfig, "FCHighInBox", 1, "highInBox");
    BindCheck(*form, "Highlight messages in the &OutBox", kConfig, "FCHighOutBox", 1, "highOutBox");
    BindCheck(*form, "Highlight messages in the &Trash", kConfig, "FCHigh", 1, "highTrash");
    BindCheck(*form, "Highlight messages in &Sent", kConfig, "FCHighSent", 1, "highSent");
    return page;
}

TPropertyPageImp* TConfigurationDialog::MakeProgramPage()
{
    auto [page, form] = MakeFormPage();
    BindCheck(*form, "Use the desktop's &web browser for links", kConfig, "UseDefaultWebBrowser", 1,
              "useDefaultBrowser");
    BindPath(*form, "Other &browser:", "WebBrowse", kNoBrowserChosen, false, "webBrowse");
    // The stored mark for "no browser chosen" shows as an empty field.
    auto* browser = page->findChild<QLineEdit*>(QStringLiteral("webBrowse"));
    // An empty field would differ from the start text, which is the mark itself, and so look like
    // a change. The new reader turns empty back into the mark, and the two match until a path is
    // entered.
    if (browser->text() == ToQ(kNoBrowserChosen)) {
        browser->clear();
        // The last binding is the one BindPath has just added; another Bind call in between would
        // have its reader replaced instead.
        bindings_.back().current = [browser] {
            return browser->text().isEmpty() ? std::string(kNoBrowserChosen) : FromQ(browser->text());
        };
    }
    auto* useDefault = page->findChild<QCheckBox*>(QStringLiteral("useDefaultBrowser"));
    // The line edit's parent is the row widget made in BindPath, whose only button is Browse, so
    // the search cannot pick up another control of the page.
    const auto enableBrowser = [browser, useDefault] {
        browser->setEnabled(!useDefault->isChecked());
        browser->parentWidget()->findChild<QPushButton*>()->setEnabled(!useDefault->isChecked());
    };
    connect(useDefault, &QCheckBox::toggled, this, enableBrowser);
    // The toggled signal comes only on a change, so the state at opening has to be applied by
    // hand.
    enableBrowser();
    BindText(*form, "&Dictionary:", kConfig, "Dictionary", "american", "dictionary");
    BindText(*form, "&Own words:", kConfig, "CustomDic", "private.dic", "customDic");
    BindCheck(*form, "Show an icon in the &task bar", kConfig, "UseTaskBar", 1, "useTaskBar");
    BindCheck(*form, "Show tool t&ips", kConfig, "BallonHelpOn", 1, "toolTips");
    return page;
}

bool TConfigurationDialog::StoreChanges()
{
    bool changed = false;
    for (const TPreferenceBinding& binding : bindings_) {
        const std::string value = binding.current();
        if (value == binding.initial)
            continue;
        changed = true;
        if (binding.store)
            binding.store(value);
        else
            C::WriteString(binding.section, binding.key, value);
    }
    return changed;
}

// The notices do not depend on which setting changed, so windows are told to refresh even after a
// change that concerns none of them.
void BroadcastPreferenceUpdates()
{
    for (Notice notice :
         {Notice::UpdateListFont, Notice::UpdateTextFont, Notice::UpdateTextWrap, Notice::UpdateHighlight})
        TWindowNotifier::Broadcast(notice);
}

bool RunConfigurationDialog(QWidget* parent)
{
    TConfigurationDialog dialog(parent);
    // The order of the tests matters: StoreChanges writes, so it must not run after Cancel. It
    // also needs the dialog still alive, as the bindings read its controls.
    if (dialog.exec() != QDialog::Accepted || !dialog.StoreChanges())
        return false;
    BroadcastPreferenceUpdates();
    return true;
}

} // namespace quillet
