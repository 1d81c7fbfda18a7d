/*
 * Drives the program information dialog and the conditional access dialog through their widgets,
 * as a user would. Picking a row copies its texts into the edits. The first dialog stores them
 * back when its modify button is clicked, the second when an edit is left. The static Edit
 * functions are run under a DialogScript, which answers the modal dialog, and the caller's rows
 * may change only when the dialog was accepted.
 */
#include "widgets/dialogs/TAboutBox13.h"
#include "widgets/dialogs/TfrmMoodifyCA.h"

#include "support/qt/DialogScript.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// Three rows with different texts, so a change that lands in the wrong row or column shows up when
// the whole list is compared.
const std::vector<ProgramInfoRow> kProgram = {
    {"Program Number", "u16", "0001"},
    {"PMT PID", "u16", "0100"},
    {"Name", "text", "News"},
};

// The picked row is the list's current item. The row must exist, since topLevelItem gives null for
// an index out of range and nothing would be picked.
void Pick(QTreeWidget* list, int row)
{
    list->setCurrentItem(list->topLevelItem(row));
}

}  // namespace

TEST(ProgramInfoDialog, ModifyChangesTypeAndValueOfThePickedRowOnly)
{
    TAboutBox13 box;
    box.SetRows(kProgram);
    Pick(box.lvPrgInfo, 1);
    EXPECT_EQ(box.edtType->text(), "u16");
    EXPECT_EQ(box.edtValue->text(), "0100");
    EXPECT_EQ(box.lblDesc->text(), "PMT PID");

    box.edtType->setText("u8");
    box.edtValue->setText("1FFE");
    box.BitBtn3->click();
    std::vector<ProgramInfoRow> expected = kProgram;
    // Type and value are replaced together, while the description, which the dialog shows in a
    // label, stays as it was.
    expected[1] = {"PMT PID", "u8", "1FFE"};
    EXPECT_EQ(box.Rows(), expected);
}

TEST(ProgramInfoDialog, ModifyWithoutAPickedRowChangesNothing)
{
    TAboutBox13 box;
    // Nothing is picked after this call, so the test also relies on SetRows leaving the list
    // without a current row.
    box.SetRows(kProgram);
    box.edtType->setText("x");
    box.edtValue->setText("y");
    box.BitBtn3->click();
    EXPECT_EQ(box.Rows(), kProgram);
}

TEST(ProgramInfoDialog, EditReturnsTheRowsOnlyOnConfirm)
{
    std::vector<ProgramInfoRow> rows = kProgram;
    {
        DialogScript dialogs;
        // The change is stored in the dialog's list before the dialog is left by BitBtn2. Edit
        // must still return false and leave the rows alone, because they are taken over on Confirm
        // and not on modify.
        dialogs.answerModal([](QDialog& d) {
            auto& box = static_cast<TAboutBox13&>(d);
            EXPECT_EQ(box.BitBtn1->text(), "Confirm");
            EXPECT_EQ(box.lvPrgInfo->headerItem()->text(2), "Value(0x)");
            Pick(box.lvPrgInfo, 0);
            box.edtValue->setText("0002");
            box.BitBtn3->click();
            box.BitBtn2->click();
            return box.result();
        });
        EXPECT_FALSE(TAboutBox13::Edit(rows));
    }
    EXPECT_EQ(rows, kProgram);
    {
        DialogScript dialogs;
        dialogs.answerModal([](QDialog& d) {
            auto& box = static_cast<TAboutBox13&>(d);
            Pick(box.lvPrgInfo, 0);
            box.edtValue->setText("0002");
            box.BitBtn3->click();
            box.BitBtn1->click();
            return box.result();
        });
        EXPECT_TRUE(TAboutBox13::Edit(rows));
    }
    EXPECT_EQ(rows[0].value, "0002");
}

TEST(ModifyCaDialog, LeavingAnEditStoresItInThePickedRow)
{
    TfrmMoodifyCA dialog;
    EXPECT_EQ(dialog.windowTitle(), "Modify CA");
    dialog.SetRows({{"0100", "0B00"}, {"0200", "0604"}});

    // Without a picked row nothing is stored.
    dialog.edtEmmPid->setText("0999");
    // The exit handler is called directly in place of a real loss of focus, so the test does not
    // depend on window activation.
    dialog.edtEmmPidExit();
    EXPECT_EQ(dialog.Rows(), (std::vector<CaEntryText>{{"0100", "0B00"}, {"0200", "0604"}}));

    Pick(dialog.lvCa, 1);
    EXPECT_EQ(dialog.edtEmmPid->text(), "0200");
    EXPECT_EQ(dialog.edtCaSystemId->text(), "0604");
    // Each edit is stored by its own handler, so 0300 goes in first and 4A02 joins it in the same
    // row.
    dialog.edtEmmPid->setText("0300");
    dialog.edtEmmPidExit();
    dialog.edtCaSystemId->setText("4A02");
    dialog.edtCaSystemIdExit();
    EXPECT_EQ(dialog.Rows(), (std::vector<CaEntryText>{{"0100", "0B00"}, {"0300", "4A02"}}));
}

TEST(ModifyCaDialog, EditKeepsTheRowsOnCancelAndTakesThemOnOk)
{
    const std::vector<CaEntryText> start = {{"0100", "0B00"}};
    // Both rounds make the same change and differ in the button alone, so the button must decide
    // whether 0500 reaches the caller.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        std::vector<CaEntryText> rows = start;
        DialogScript dialogs;
        dialogs.answerModal([ok](QDialog& d) {
            auto& dialog = static_cast<TfrmMoodifyCA&>(d);
            Pick(dialog.lvCa, 0);
            dialog.edtCaSystemId->setText("0500");
            dialog.edtCaSystemIdExit();
            (ok ? dialog.btnOk : dialog.btnCancel)->click();
            return dialog.result();
        });
        EXPECT_EQ(TfrmMoodifyCA::Edit(rows), ok);
        EXPECT_EQ(rows, (ok ? std::vector<CaEntryText>{{"0100", "0500"}} : start));
    }
}
