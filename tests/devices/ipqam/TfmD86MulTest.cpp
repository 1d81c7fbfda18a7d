/*
 * Drives the 0x86 page against an emulated unit and checks two things: the request bytes it sends
 * and what its trees and selectors show. A test starts the page, acts as the operator would and
 * compares the order of command bytes, or the full requests of one command, with what is expected;
 * Forget beforehand drops requests made while setting up. Much of it turns on three source slots,
 * whose bindings are read with 0x09 and written together with 0x0A.
 */
#include "FirstGenerationRemuxFixture.h"

#include "devices/ipqam/TfmD86Mul.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "support/qt/DialogScript.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

using namespace vek;
using namespace vek::test;

class D86PageTest : public FirstGenerationRemuxTest<TfmD86Mul> {
protected:
    void Start86(int card = 1) { Start(0x86, card); }
    // The operator picks an item of a slot's selector.
    void Choose(int slot, const QString& text)
    {
        QComboBox* selector = page->Selector(slot);
        const int item = selector->findText(text);
        // A fatal assertion leaves just this helper, so after a missing item the calling test goes
        // on with the selector unchanged.
        ASSERT_GE(item, 0) << text.toStdString();
        selector->setCurrentIndex(item);
        // Qt emits activated for a person's choice and not for setCurrentIndex, so it is raised by
        // hand. It also reports a choice that leaves the index as it was, such as NO picked on a
        // slot already at NO.
        emit selector->activated(item);
    }
    QStringList Programs(int slot) const
    {
        // Takes the rows directly under the slot's root in tree order; the detail lines beneath a
        // program are left out.
        QStringList out;
        QTreeWidgetItem* root = page->SlotRoot(slot);
        for (int i = 0; i < root->childCount(); ++i)
            out << root->child(i)->text(0);
        return out;
    }
};

TEST_F(D86PageTest, StartsWithThreeEmptySlotRootsAndSelectorsAtNo)
{
    Start86();
    ASSERT_EQ(page->TreeView1->topLevelItemCount(), 3);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(page->SlotRoot(k)->text(0), "IN");
        EXPECT_EQ(page->SlotRoot(k)->childCount(), 0);
        QComboBox* selector = page->Selector(k);
        // NO takes index 0 and channels follow, so index and channel number agree: item 14 is CH14
        // and carries 14.
        ASSERT_EQ(selector->count(), 15);
        EXPECT_EQ(selector->currentText(), "NO");
        EXPECT_EQ(selector->itemText(14), "CH14");
        EXPECT_EQ(selector->itemData(14).toInt(), 14);
    }
    EXPECT_EQ(page->cbChSel02->objectName(), "cbChSel02");
    EXPECT_TRUE(page->gbPidMapping->isHidden());
    EXPECT_TRUE(page->edtTimeout->isHidden());
    EXPECT_EQ(page->Button1->text(), "Bind Source CH");
}

TEST_F(D86PageTest, LoadMuxStateShowsTheBindingsAndMarksSelectedPrograms)
{
    Start86();
    Forget();
    page->LoadMuxState();
    // One bound slot gives one 0x16, then a 0x17 and 0x1A pair for each of its two programs. 0x13
    // and 0x14 read the output, with one 0x14 here for its single program.
    EXPECT_EQ(Commands(), (std::vector<int>{0x07, 0x09, 0x16, 0x17, 0x1A, 0x17, 0x1A, 0x13, 0x14}));
    EXPECT_EQ(page->cbChSel01->currentText(), "CH01");
    EXPECT_EQ(page->cbChSel02->currentText(), "NO") << "a slot the unit reports as 15 shows NO";
    // The arrow marks a program that is already in the output, which is why program 1011 also
    // appears in tvOut.
    EXPECT_EQ(Programs(1), (QStringList{"Program 1011 IN1 Program 1 ->", "Program 1012 IN1 Program 2"}));
    // Behind the command come card 1, output 1, slot 1 and program 2, counted from 1.
    EXPECT_EQ(Sent(0x1A)[1], B({0x47, 0x86, 0x1A, 1, 1, 1, 2}));
    EXPECT_EQ(page->tvOut->topLevelItem(0)->text(0), "Program 1011 IN1 Program 1");
    EXPECT_TRUE(page->rbMultiplexing->isChecked());
    EXPECT_TRUE(Sent(0x0A).empty()) << "showing the bindings binds nothing";
}

TEST_F(D86PageTest, ChoosingAChannelForAnUnboundSlotBindsParsesAndLists)
{
    Start86();
    Forget();
    Choose(2, "CH05");
    EXPECT_EQ(Commands(), (std::vector<int>{0x09, 0x0A, 0x16, 0x15, 0x16, 0x17, 0x1A, 0x17, 0x1A}));
    // The bind carries all three slots, not just the chosen one: slot 1 keeps channel 1, slot 2
    // gets 5 and the unbound slot 3 goes out as 15.
    EXPECT_EQ(Sent(0x0A), (std::vector<Bytes>{B({0x47, 0x86, 0x0A, 1, 1, 1, 5, 15})}));
    EXPECT_EQ(Sent(0x15), (std::vector<Bytes>{B({0x47, 0x86, 0x15, 1, 5})}));
    EXPECT_EQ(Sent(0x16)[0], B({0x47, 0x86, 0x16, 1, 5}));
    EXPECT_EQ(Sent(0x1A)[0], B({0x47, 0x86, 0x1A, 1, 1, 2, 1}));
    EXPECT_EQ(Programs(2), (QStringList{"Program 1051 IN5 Program 1", "Program 1052 IN5 Program 2"}));

    // Bound now, and parsed: another choice only re-lists.
    Forget();
    Choose(2, "CH03");
    EXPECT_EQ(Commands(), (std::vector<int>{0x09, 0x16, 0x16, 0x17, 0x1A, 0x17, 0x1A}));
    Forget();
    Choose(2, "NO");
    // Choosing NO sends no 0x0A, so the unit's own binding stands although the list goes empty.
    EXPECT_EQ(Commands(), (std::vector<int>{0x09}));
    EXPECT_TRUE(Programs(2).isEmpty());
}

TEST_F(D86PageTest, WithoutTheWholeBindingsReplyTheSlotsShowNoChoiceAndNothingIsBound)
{
    struct Case {
        const char* what;
        bool silent;
        std::size_t carried;  // binding bytes behind the echo
    };
    // A whole reply has three binding bytes behind the echo, one for each slot. The cases stop at
    // no reply, at zero bytes and at two, the last being one byte short.
    for (const Case& c : {Case{"no reply", true, 0}, Case{"the echo alone", false, 0}, Case{"two of three", false, 2}}) {
        SCOPED_TRACE(c.what);
        Start86();
        // Caps the wait so that the silent case does not sit through the full reply time-out.
        device->SetTimeoutCap(200);
        if (c.silent)
            unit->SetSilent(true);
        else
            unit->device().onPrefix(B({0x47, 0x86, 0x09}), FakeDevice::EchoHead(5, Bytes(c.carried, 1)));
        page->LoadMuxState();
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(page->Selector(k)->currentIndex(), -1) << "not NO, which Bind Source CH would send";
        Forget();
        // The script must exist before the click, because the refusal comes in a message box that
        // would otherwise wait for a person.
        DialogScript dialogs;
        page->Button1->click();
        EXPECT_EQ(dialogs.messageTexts(),
                  QStringList{"The source channels were not read from the unit: nothing was sent."});
        Choose(1, "CH02");
        EXPECT_TRUE(Sent(0x0A).empty());
        // In the other two cases the override touches just the 0x09 reply, so the unit still
        // answers the listing commands and programs may appear.
        if (c.silent) {
            EXPECT_TRUE(Programs(1).isEmpty());
        }
    }
}

TEST_F(D86PageTest, BindSourceSendsTheSelectorsWithNoAsFifteen)
{
    Start86(2);
    page->SetOutput(7);
    // Another output shows no choice until read or chosen.
    page->cbChSel01->setCurrentIndex(0);
    // Set without activated, so no read or bind follows until the button is clicked.
    page->cbChSel02->setCurrentIndex(3);
    page->cbChSel03->setCurrentIndex(0);
    Forget();
    page->Button1->click();
    // Card 2 and output 7 come first, then the slots: NO at index 0 becomes 0x0F and index 3 goes
    // as channel 3.
    EXPECT_EQ(Sent(0x0A), (std::vector<Bytes>{B({0x47, 0x86, 0x0A, 2, 7, 0x0F, 0x03, 0x0F})}));
}

// A slot the unit reports unbound shows "NO"; its own byte for that (0 or any
// value above 14) goes back as given while the operator leaves the selector
// alone. "NO" picked by the operator goes out as 15.
TEST_F(D86PageTest, AnUnboundSlotUntouchedGoesBackAsTheUnitGaveIt)
{
    struct Case {
        const char* what;
        int choose;  // slot the operator sets to "NO", 0 for none
        Bytes sent;  // the slot bytes of 0x0A
    };
    const Case cases[] = {
        {"untouched", 0, B({0x03, 0xFF, 0x00})},
        {"NO picked on an unbound slot", 2, B({0x03, 0x0F, 0x00})},
        {"NO picked on a bound slot", 1, B({0x0F, 0xFF, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start86();
        unit->device().onPrefix(B({0x47, 0x86, 0x09}), FakeDevice::EchoHead(5, B({0x03, 0xFF, 0x00})));
        page->LoadMuxState();
        // Slots 2 and 3 look alike although the unit gave 0xFF and 0x00, so the bytes sent back
        // have to come from what was read, not from the selector.
        EXPECT_EQ(page->cbChSel02->currentText(), "NO");
        EXPECT_EQ(page->cbChSel03->currentText(), "NO");
        if (c.choose)
            Choose(c.choose, "NO");
        // Drops what Choose itself caused, leaving the button's 0x0A as the single one to compare.
        Forget();
        page->Button1->click();
        Bytes expected = B({0x47, 0x86, 0x0A, 1, 1});
        expected.insert(expected.end(), c.sent.begin(), c.sent.end());
        EXPECT_EQ(Sent(0x0A), (std::vector<Bytes>{expected}));
    }
}

TEST_F(D86PageTest, SelectingUnderTheThirdRootBindsSendsTheSlotAndMarksTheProgram)
{
    Start86();
    Choose(3, "CH02");
    // This item is examined again after the click, so selecting must mark it in place; rebuilding
    // the slot's rows would leave the pointer dangling.
    QTreeWidgetItem* program = page->SlotRoot(3)->child(1);
    page->TreeView1->setCurrentItem(program->child(0));  // a detail line selects its program
    Forget();
    page->btnSel->click();
    EXPECT_EQ(Commands(), (std::vector<int>{0x0A, 0x0C, 0x13, 0x14, 0x14}));
    EXPECT_EQ(Sent(0x0A)[0], B({0x47, 0x86, 0x0A, 1, 1, 15, 15, 2}));
    // Card 1, output 1, slot 3 and the second program under it.
    EXPECT_EQ(Sent(0x0C)[0], B({0x47, 0x86, 0x0C, 1, 1, 3, 2}));
    EXPECT_EQ(program->text(0), "Program 1022 IN2 Program 2 ->");
    EXPECT_EQ(page->tvOut->topLevelItem(1)->text(0), "Program 1022 IN2 Program 2");
    EXPECT_EQ(page->lblTotal->text(), "Total:2");
    EXPECT_EQ(page->TreeView1->currentItem(), page->SlotRoot(3)->child(0));

    // Unselecting re-reads all three slots; the mark goes with the program.
    page->tvOut->setCurrentItem(page->tvOut->topLevelItem(1)->child(2));
    Forget();
    page->btnUnSel->click();
    // Unselecting names the program by its place in the output, counted from 1: top-level item 1
    // goes out as 2. No slot is sent.
    EXPECT_EQ(Sent(0x0D), (std::vector<Bytes>{B({0x47, 0x86, 0x0D, 1, 1, 2})}));
    EXPECT_EQ(page->tvOut->topLevelItemCount(), 1);
    EXPECT_EQ(page->tvOut->currentItem(), page->tvOut->topLevelItem(0));
    EXPECT_EQ(Programs(3), (QStringList{"Program 1021 IN2 Program 1", "Program 1022 IN2 Program 2"}));
}

TEST_F(D86PageTest, ParseTakesTheChannelOfTheFocusedSelectorOnly)
{
    Start86();
    page->show();
    // Keyboard focus takes effect in a shown, active window, and the parse button goes by the
    // focused selector.
    page->activateWindow();
    page->cbChSel01->setCurrentIndex(9);
    Forget();
    page->TreeView1->setFocus();
    page->btnParse->click();
    EXPECT_EQ(SentCount(), 0u);

    page->cbChSel01->setFocus();
    page->btnParse->click();
    EXPECT_EQ(page->focusWidget(), page->cbChSel01) << "the button takes no focus";
    EXPECT_EQ(Commands(), (std::vector<int>{0x15})) << "no refresh follows";
    EXPECT_EQ(Sent(0x15)[0], B({0x47, 0x86, 0x15, 1, 9}));
}

TEST_F(D86PageTest, SelectorsRideOnTheirRootsAndHideWhenScrolledAway)
{
    Start86();
    // Kept low on purpose, so that three expanded slots overflow the tree and there is something
    // to scroll.
    page->resize(700, 220);
    page->show();
    Choose(1, "CH01");
    Choose(2, "CH02");
    Choose(3, "CH03");
    page->TreeView1->expandAll();
    // Lets the pending layout finish first; the row rectangles that place the selectors are not
    // settled before it.
    QApplication::processEvents();
    page->TreeView1CustomDraw();
    const QRect first = page->TreeView1->visualItemRect(page->SlotRoot(1));
    EXPECT_TRUE(page->cbChSel01->isVisible());
    EXPECT_EQ(page->cbChSel01->pos(), first.topLeft());

    QScrollBar* bar = page->TreeView1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the three slots need more room than shown";
    bar->setValue(bar->maximum());
    EXPECT_FALSE(page->cbChSel01->isVisible()) << "its root scrolled out of sight";
    EXPECT_TRUE(page->cbChSel03->isVisible());
    bar->setValue(0);
    EXPECT_TRUE(page->cbChSel01->isVisible());
}

TEST_F(D86PageTest, PidPassListWorksOnTheThreeSlotsAndDeleteAllOnlyEmptiesIt)
{
    Start86();
    DialogScript dialogs;
    dialogs.answerModal([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmTransparentTransmitTpl&>(d);
        EXPECT_EQ(dialog.lblInChIdRange->text(), "1..3");
        dialog.edtInChId->setText("2");
        dialog.edtOldPid->setText("100");
        dialog.edtNewPid->setText("200");
        return int(QDialog::Accepted);
    });
    page->fmTransparentTransmit1->btnAdd->click();
    // The dialog's PID texts are hexadecimal: 100 goes out as 01 00 and 200 as 02 00, high byte
    // first.
    EXPECT_EQ(Sent(0x11), (std::vector<Bytes>{B({0x47, 0x86, 0x11, 1, 1, 2, 0x01, 0x00, 0x02, 0x00})}));

    Forget();
    page->PageControl1->setCurrentWidget(page->tabTransparentTransmit);  // showing the tab reads it
    // The list is read slot by slot, one 0x10 for each of the three.
    EXPECT_EQ(Sent(0x10).size(), 3u);
    QTreeWidget* list = page->fmTransparentTransmit1->lvTransparentTransmit;
    ASSERT_EQ(list->topLevelItemCount(), 1);

    Forget();
    page->fmTransparentTransmit1->btnClear->click();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(SentCount(), 0u);
    page->GetTransparentTable();
    EXPECT_EQ(list->topLevelItemCount(), 1) << "the unit keeps its entry";
}
