// The Help buttons of the dialogs that the other folders build ask for the pages of their topics.

#include "addrbook/address_books.h"
#include "addrbook/ui/address_dialog.h"
#include "fhtool/ui/get_string_dialog.h"
#include "fhtool/ui/tool_bars.h"
#include "platform/commands.h"
#include "rules/ui/spam_dialog.h"
#include "services/ui/command_table.h"
#include "services/ui/control_id.h"
#include "services/ui/help.h"
#include "setup/preferences_dialog.h"
#include "shell/frame.h"
#include "shell/help_topics.h"
#include "shell/shown_frame.h"
#include "store/skein_fixture.h"
#include "store/ui/rebuild_dialog.h"
#include "support/ui/modal.h"

#include <QDialog>
#include <QMainWindow>
#include <QPushButton>

#include <gmock/gmock.h>

#include <functional>

namespace quillet {
namespace {

using ::testing::ElementsAre;

// Puts a recording handler in place of the application's help, so that pressing Help leaves a
// topic number in asked_.
class DialogHelp : public DataObjectTest {
protected:
    DialogHelp()
    {
        Open();
        SetHelpHandler([this](QWidget*, int topic) { asked_.push_back(topic); });
    }
    // The handler captures this and is shared by the whole program, so it has to be removed before
    // the fixture goes away.
    ~DialogHelp() override { SetHelpHandler({}); }

    /// Opens a dialog with `open`, presses its Help and closes it: the topics that Help asked for.
    std::vector<int> PressHelp(const std::function<void()>& open)
    {
        asked_.clear();
        // Registered before open(), which blocks until the dialog closes; reject() is what lets it
        // return.
        WhenModal([](QWidget& shown) {
            auto* help = FindControlAs<QPushButton>(shown, IdHelp);
            ASSERT_NE(help, nullptr);
            EXPECT_TRUE(help->isEnabled());
            help->click();
            static_cast<QDialog&>(shown).reject();
        });
        open();
        return asked_;
    }

    std::vector<int> asked_;
};

template <class Dialog, class... Arguments>
std::function<void()> Opens(Arguments&... arguments)
{
    // The dialog is built when the function is called, not here. The arguments are captured by
    // reference, so they must be variables that outlive the returned function; temporaries do not
    // bind to the parameters.
    return [&arguments...] { Dialog(nullptr, arguments...).exec(); };
}

TEST_F(DialogHelp, EachHelpButtonAsksForThePageOfItsDialog)
{
    TAddressBookTable books;
    const TGetStrList choices{{"First", 1}, {"Second", 2}};
    TGetStrList chosen;
    bool multiSelect = false;
    std::string none;
    QMainWindow toolFrame;
    TMemHarbor harbour(toolFrame);
    const std::unique_ptr<TSkeinSDIFrame> frame = ShowFrame(skein_, false);

    struct TCase {
        const char* dialog;
        std::function<void()> open;
        int topic;
    };
    // Most dialogs can be built directly through Opens. The address book goes through a command of
    // the frame and the tool bars through a function, so these two have lambdas of their own.
    const TCase cases[] = {
        {"address", Opens<TAddrDlg>(books), kHelpAddresses},
        {"address book", [&] { DispatchCommand(Command::AddressBook, frame.get()); }, kHelpAddresses},
        {"get string", Opens<GetStringDlg>(choices, chosen, multiSelect), kHelpAddresses},
        {"spam settings", Opens<TSpamDialog>(), kHelpSpam},
        {"spam wizard", Opens<TSpamWizardDialog>(none, none), kHelpSpamWizard},
        {"rebuild", Opens<TRebuildDialog>(), kHelpMaintenance},
        {"preferences", Opens<TConfigurationDialog>(), kHelpPreferences},
        {"tool bars", [&] { ShowToolBarDialog(harbour); }, kHelpToolBars},
    };
    // ElementsAre with one topic also fails if Help asks twice or not at all. The dialog's name
    // tells which case it was.
    for (const TCase& c : cases)
        EXPECT_THAT(PressHelp(c.open), ElementsAre(c.topic)) << c.dialog;
}

} // namespace
} // namespace quillet
