/*
 * Drives the rebuild dialog as a user would and checks the choice that RunRebuildDialog returns.
 * The lambda is handed to WhenModal first, because the call that opens the dialog does not come
 * back until a button closes it.
 */
#include "services/ui/control_id.h"
#include "store/ui/rebuild_dialog.h"
#include "support/ui/modal.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

void Press(QWidget& dialog, int id)
{
    QTest::mouseClick(FindControlAs<QPushButton>(dialog, id), Qt::LeftButton);
}

TEST(RebuildDialog, EveryBoxStartsTickedAndOkGivesWhatIsTicked)
{
    WhenModal([](QWidget& shown) {
        EXPECT_EQ(shown.windowTitle(), "Rebuild Quillet Databases");
        for (const int id : {TRebuildDialog::IdCabinets, TRebuildDialog::IdAddresses, TRebuildDialog::IdMessages})
            EXPECT_TRUE(FindControlAs<QCheckBox>(shown, id)->isChecked()) << id;
        EXPECT_NE(FindControlAs<QPushButton>(shown, IdHelp), nullptr);
        // Space unticks the middle box alone, so the result has to be true, false, true; an
        // addresses field filled from a neighbouring box would show.
        QTest::keyClick(FindControlAs<QCheckBox>(shown, TRebuildDialog::IdAddresses), Qt::Key_Space);
        Press(shown, IdOk);
    });
    const std::optional<TRebuildChoice> choice = RunRebuildDialog(nullptr);
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->cabinets);
    EXPECT_FALSE(choice->addresses);
    EXPECT_TRUE(choice->messages);
}

TEST(RebuildDialog, CancelGivesNothing)
{
    WhenModal([](QWidget& shown) { Press(shown, IdCancel); });
    EXPECT_FALSE(RunRebuildDialog(nullptr));
}

} // namespace
} // namespace quillet
