/*
 * Drives the PID pass tables and their entry dialogs through scripted modal answers, and checks
 * what an entry and its row hold after OK, a cancel or a refusal. DialogScript hands out its
 * answers in the order they were queued, so a test queues them before the click or EditEntry call
 * that opens the dialog. Host joins a table frame to a dialog through the frame's EditEntryHook,
 * so a button click runs from frame to hook to dialog and back into the row. Other tests call
 * EditEntry directly, or EditPidPass2OutEntry, whose dialog they reach only by the object names of
 * its controls.
 */
#include "editors/PidPass2OutList.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "support/qt/DialogScript.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace vek;
using vek::test::DialogScript;

namespace {

// Reads as many texts as the list has columns, so a comparison also fails when a column is added
// or lost. The row must exist: topLevelItem gives null past the end and the loop would read
// through it, which is why callers check the row count first.
QStringList RowTexts(const QTreeWidget* list, int row)
{
    QStringList texts;
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int c = 0; c < list->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

// A list frame whose host edits entries with the template dialog.
template <class Frame, class Dialog>
struct Host {
    Host()
    {
        // The hook captures this and finds the dialog when it is called. A copied or moved Host
        // would still open the dialog of the one it came from, so keep a Host where it was built.
        frame.EditEntryHook = [this](TTransparentTransmitEntry& e) { return dialog.EditEntry(e); };
    }
    Frame frame;
    Dialog dialog;
};

// Makes an answer that fills the edits, clicks OK and hands back the result the click left in the
// dialog. A refusal by the OK handler therefore reaches EditEntry's caller as false, the same way
// a cancel does.
DialogScript::ModalAnswer PressOkOnTemplate(std::function<void(TfrmTransparentTransmitTpl&)> fill = {})
{
    return [fill](QDialog& d) {
        // The cast to a reference throws std::bad_cast when some other dialog was opened, so the
        // wrong dialog fails the test here.
        auto& dialog = dynamic_cast<TfrmTransparentTransmitTpl&>(d);
        // An empty std::function tests false; calling it would throw. Without a fill the dialog is
        // confirmed untouched.
        if (fill)
            fill(dialog);
        dialog.OKBtn->click();
        return d.result();
    };
}

}  // namespace

TEST(TransparentTransmitList, AddModifyDeleteAndClear)
{
    Host<TfmTransparentTransmit, TfrmTransparentTransmitTpl> host;
    QTreeWidget* list = host.frame.lvTransparentTransmit;
    DialogScript dialogs;
    // Three answers for three openings: the first Add is cancelled, the second Add is confirmed
    // untouched, and the Modify further down gets the typed values.
    dialogs.rejectModal().answerModal(PressOkOnTemplate()).answerModal(PressOkOnTemplate([](TfrmTransparentTransmitTpl& d) {
        d.edtInChId->setText("3");
        d.edtOldPid->setText("1ffe");
        d.edtNewPid->setText("20");
    }));

    host.frame.btnAdd->click();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    host.frame.btnAdd->click();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // Nothing was typed, so these are the values a new entry starts with, shown as four
    // hexadecimal digits.
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"0x0001", "0x0001", "0x0001"}));

    // Modify and Delete without a selected row do nothing.
    host.frame.btnModify->click();
    host.frame.btnDel->click();
    // The third answer must still be waiting here. A Modify that opened the dialog without a row
    // would use it up, and the real Modify below would find none.
    EXPECT_EQ(list->topLevelItemCount(), 1);

    list->setCurrentItem(list->topLevelItem(0));
    host.frame.btnModify->click();
    // PIDs are read as hexadecimal and repainted in one form: "1ffe" becomes 0x1FFE and "20"
    // becomes 0x0020, not 0x0014.
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"0x0003", "0x1FFE", "0x0020"}));
    const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(list->topLevelItem(0));
    // The output choice has no column in this table, so it is read from the entry behind the row.
    // The dialog's list was not touched and the choice keeps its starting value.
    EXPECT_EQ(e->outputChoice, 1);

    host.frame.AddItem({2, 0, 1, 0x30, 0x31});
    EXPECT_EQ(host.frame.Entries().size(), 2u);
    EXPECT_EQ(host.frame.Entries()[1]->oldPid, 0x30);
    // The first row is still the current one after AddItem, so Delete takes that row and the added
    // entry moves up to index 0.
    host.frame.btnDel->click();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(host.frame.Entries()[0]->oldPid, 0x30);
    host.frame.btnClear->click();
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST(TransparentTransmitList, PaintRowHookReplacesTheDefaultPainter)
{
    TfmTransparentTransmit frame;
    // The hook has to be in place before AddItem, since the row is painted while it is added. It
    // writes column 0 alone, so an empty column 1 shows that the default painter did not run as
    // well.
    frame.PaintRowHook = [](QTreeWidgetItem* row) { row->setText(0, "host"); };
    frame.AddItem({1, 0, 1, 1, 1});
    EXPECT_EQ(frame.lvTransparentTransmit->topLevelItem(0)->text(0), "host");
    EXPECT_EQ(frame.lvTransparentTransmit->topLevelItem(0)->text(1), "");
}

TEST(TransparentTransmitTpl, EditEntryWritesBackOnOkOnly)
{
    TfrmTransparentTransmitTpl dialog;
    // The positional order is input channel, output layer, output choice, old PID, new PID. This
    // entry has input 7, layer 0, output 2 and the PIDs 0x100 and 0x200.
    TTransparentTransmitEntry entry{7, 0, 2, 0x100, 0x200};
    DialogScript dialogs;
    dialogs
        .answerModal([](QDialog& d) {
            auto& t = dynamic_cast<TfrmTransparentTransmitTpl&>(d);
            EXPECT_EQ(t.edtInChId->text(), "7");
            EXPECT_EQ(t.edtOutChId->currentText(), "2");
            EXPECT_EQ(t.edtOldPid->text(), "0100");
            t.edtOldPid->setText("5");
            // Ends the dialog without a click on any button, after an edit was changed, so the "5"
            // must not reach the entry.
            return int(QDialog::Rejected);
        })
        .answerModal(PressOkOnTemplate([](TfrmTransparentTransmitTpl& t) {
            t.edtInChId->setText("1");
            t.edtOutChId->setCurrentIndex(0);
        }));
    EXPECT_FALSE(dialog.EditEntry(entry));
    EXPECT_EQ(entry.oldPid, 0x100);
    EXPECT_TRUE(dialog.EditEntry(entry));
    EXPECT_EQ(entry.inputChannel, 1);
    EXPECT_EQ(entry.outputChoice, 1);
    // The second answer never touches the old PID edit. The value is still 0x100 only because
    // EditEntry loads the edits from the entry on each call; otherwise the "5" left by the
    // cancelled call would be stored now.
    EXPECT_EQ(entry.oldPid, 0x100);
}

// An entry whose output no item of the dialog's list offers: the list shows
// unknown, and OK gives the output back as it was unless the operator picked
// one.
TEST(PidPassDialogs, AnOutputNoItemOffersShowsUnknownAndStaysUnlessPicked)
{
    // The edit function hides how each dialog is opened, so one loop serves all three. firstItem
    // is the output choice that item 0 stands for: 1 in the template and two-output dialogs, 0 in
    // the ISDB one.
    struct Case {
        const char* what;
        std::function<bool(TTransparentTransmitEntry&)> edit;
        int firstItem;
    };
    // Both dialogs are captured by reference in the table below, so they must be declared before
    // it and live through the loop.
    TfrmTransparentTransmitTpl tpl;
    TfrmIsdbTransparentTransmitTpl isdb;
    const Case cases[] = {
        {"template", [&tpl](TTransparentTransmitEntry& e) { return tpl.EditEntry(e); }, 1},
        {"ISDB", [&isdb](TTransparentTransmitEntry& e) { return isdb.EditEntry(e); }, 0},
        {"two outputs", [](TTransparentTransmitEntry& e) { return EditPidPass2OutEntry(nullptr, e); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the answer for both runs. It finds the controls by object name because the three
        // dialogs are handled here only as QDialog, so renaming edtOutChId or OKBtn breaks this
        // test.
        const auto pressOk = [](bool pick) {
            return [pick](QDialog& d) {
                auto* outputs = d.findChild<QComboBox*>("edtOutChId");
                EXPECT_EQ(outputs->currentIndex(), -1);
                EXPECT_EQ(outputs->placeholderText(), "unknown");
                if (pick)
                    outputs->setCurrentIndex(0);
                d.findChild<QPushButton*>("OKBtn")->click();
                return d.result();
            };
        };
        DialogScript dialogs;
        // The order matters: the first OK leaves the list alone and must keep 9, and only then
        // does the second opening show unknown again before item 0 is picked.
        dialogs.answerModal(pressOk(false)).answerModal(pressOk(true));
        // Output choice 9 is in none of the three lists, which is what makes each of them show no
        // item.
        TTransparentTransmitEntry entry{1, 2, 9, 0x10, 0x11};
        ASSERT_TRUE(c.edit(entry));
        EXPECT_EQ(entry.outputChoice, 9);
        EXPECT_EQ(entry.oldPid, 0x10);
        ASSERT_TRUE(c.edit(entry));
        EXPECT_EQ(entry.outputChoice, c.firstItem) << "the operator's pick";
    }
}

TEST(TransparentTransmitTpl, ABadTextLeavesTheWholeEntry)
{
    TfrmTransparentTransmitTpl dialog;
    // The message expected below names the field by its caption, so the captions are loaded before
    // the dialog is used.
    dialog.LoadCaptions();
    TTransparentTransmitEntry entry{4, 0, 1, 0x100, 0x200};
    DialogScript dialogs;
    // The input channel and old PID typed here are good and only the new PID is bad. If values
    // were stored one by one as they were read, 5 and 0x12 would already be in the entry when
    // "XYZ" is refused.
    dialogs.answerModal(PressOkOnTemplate([](TfrmTransparentTransmitTpl& t) {
        t.edtInChId->setText("5");
        t.edtOldPid->setText("12");
        t.edtNewPid->setText("XYZ");
    }));
    EXPECT_FALSE(dialog.EditEntry(entry));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Output PID(0x): 'XYZ' is not a valid integer value"});
    EXPECT_EQ(entry.inputChannel, 4);
    EXPECT_EQ(entry.oldPid, 0x100);
    EXPECT_EQ(entry.newPid, 0x200);
}

// The PID edits take four hexadecimal digits, the unit 13 bits: a PID above
// 0x1FFF is refused, not sent as another PID.
TEST(TransparentTransmitTpl, PidsAbove0x1FFFAreRefusedAndLeaveTheEntry)
{
    struct Case {
        const char* oldPid;
        const char* newPid;
        bool taken;
    };
    // 0x1FFF is 8191, the largest 13-bit number, and 0x2000 is the first one refused. Each refused
    // case pairs the bad PID with a good one, so both edits are shown to be checked on their own.
    const Case cases[] = {
        {"1FFF", "0000", true}, {"0000", "1FFF", true},  {"2000", "0100", false},
        {"0100", "2000", false}, {"FFFF", "0100", false}, {"0100", "FFFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldPid) + " -> " + c.newPid);
        TfrmTransparentTransmitTpl dialog;
        TTransparentTransmitEntry entry{4, 0, 1, 0x100, 0x200};
        DialogScript dialogs;
        dialogs.answerModal(PressOkOnTemplate([&c](TfrmTransparentTransmitTpl& t) {
            t.edtOldPid->setText(c.oldPid);
            t.edtNewPid->setText(c.newPid);
        }));
        EXPECT_EQ(dialog.EditEntry(entry), c.taken);
        if (c.taken) {
            EXPECT_EQ(entry.oldPid, QString(c.oldPid).toUInt(nullptr, 16));
            EXPECT_EQ(entry.newPid, QString(c.newPid).toUInt(nullptr, 16));
            EXPECT_TRUE(dialogs.messageTexts().isEmpty());
        } else {
            // The list is compared whole, so a refusal gives exactly one message, and it is the
            // same text for either PID.
            EXPECT_EQ(dialogs.messageTexts(), QStringList{"A PID runs from 0x0000 to 0x1FFF"});
            EXPECT_EQ(entry.oldPid, 0x100);
            EXPECT_EQ(entry.newPid, 0x200);
        }
    }
}

// The input channel is one byte to the unit: a channel above 255 is refused,
// not sent as another channel (300 would go out as 44).
TEST(TransparentTransmitTpl, AChannelAboveOneByteIsRefusedAndLeavesTheEntry)
{
    struct Case {
        const char* channel;
        bool taken;
    };
    // 255 and 0 are the ends of a byte and are taken. Cut to a byte, 256 would turn into 0, 300
    // into 300 - 256 = 44 and -1 into 255, each of them a different channel that looks valid.
    const Case cases[] = {{"255", true}, {"0", true}, {"256", false}, {"300", false}, {"-1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        TfrmTransparentTransmitTpl dialog;
        dialog.LoadCaptions();
        TTransparentTransmitEntry entry{4, 0, 1, 0x100, 0x200};
        DialogScript dialogs;
        dialogs.answerModal(PressOkOnTemplate([&c](TfrmTransparentTransmitTpl& t) {
            t.edtInChId->setText(c.channel);
            // A good change beside the channel: when the channel is refused, the old PID must
            // still be 0x100, so the entry is left as a whole.
            t.edtOldPid->setText("0123");
        }));
        EXPECT_EQ(dialog.EditEntry(entry), c.taken);
        if (c.taken) {
            EXPECT_EQ(entry.inputChannel, QString(c.channel).toInt());
            EXPECT_TRUE(dialogs.messageTexts().isEmpty());
        } else {
            EXPECT_EQ(dialogs.messageTexts(),
                      QStringList{"Input Channel does not fit its field; nothing was stored or sent."});
            EXPECT_EQ(entry.inputChannel, 4);
            EXPECT_EQ(entry.oldPid, 0x100);
        }
    }
}

TEST(TransparentTransmitTpl, AnEntryWithoutOutputChoiceKeepsIt)
{
    TfrmTransparentTransmit2 dialog;
    // isHidden asks whether the list itself was hidden. A test of isVisible would prove nothing
    // here, because no child of a dialog that is not shown is visible.
    EXPECT_TRUE(dialog.edtOutChId->isHidden());
    EXPECT_FALSE(dialog.edtInChId->isEnabled());
    TTransparentTransmitEntry entry{1, 0, -1, 1, 1};
    DialogScript dialogs;
    // Moves the index of the hidden list on purpose. The choice of -1 must survive, so OK may not
    // read the list for an entry that has no output choice.
    dialogs.answerModal(PressOkOnTemplate([](TfrmTransparentTransmitTpl& t) { t.edtOutChId->setCurrentIndex(1); }));
    EXPECT_TRUE(dialog.EditEntry(entry));
    EXPECT_EQ(entry.outputChoice, -1);
}

TEST(TransparentTransmitOlder, OffersOutputsAToAB)
{
    TfrmTransparentTransmit dialog;
    dialog.LoadCaptions();
    EXPECT_EQ(dialog.windowTitle(), "PID Pass");
    ASSERT_EQ(dialog.edtOutChId->count(), 3);
    EXPECT_EQ(dialog.edtOutChId->itemText(2), "A,B");
    // ItemValue gives the value behind the current item, not its index or text: a new dialog
    // starts on the item that stands for 1.
    EXPECT_EQ(ItemValue(dialog.edtOutChId), 1);
    EXPECT_EQ(dialog.edtInChId->maxLength(), 2);
}

TEST(IsdbTransparentTransmit, RowsShowOutputAndLayer)
{
    Host<TfmIsdbTransparentTransmit, TfrmD89TransparentTransmitTpl> host;
    QTreeWidget* list = host.frame.lvTransparentTransmit;
    DialogScript dialogs;
    dialogs
        .answerModal([](QDialog& d) {
            // The dialog in this Host is a TfrmD89TransparentTransmitTpl. The cast goes to
            // IsdbPidPassDialog because that type has the layer edit.
            auto& t = dynamic_cast<IsdbPidPassDialog&>(d);
            EXPECT_EQ(t.edtOutLayer->text(), "1");
            EXPECT_EQ(t.edtOutChId->currentText(), "B");
            t.OKBtn->click();
            return d.result();
        })
        .answerModal([](QDialog& d) {
            auto& t = dynamic_cast<IsdbPidPassDialog&>(d);
            t.edtOutLayer->setText("4");
            t.edtOutChId->setCurrentIndex(0);
            t.OKBtn->click();
            return d.result();
        });
    host.frame.btnAdd->click();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // The columns are input, output, layer, old PID and new PID. Output comes before layer here,
    // while in the entry the layer comes first: {2, 3, 7, 0x10, 0x11} below shows layer 3 in the
    // third column and looks up output 7 for the second.
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"0x0001", "B", "0x0001", "0x0001", "0x0001"}));

    list->setCurrentItem(list->topLevelItem(0));
    host.frame.btnModify->click();
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"0x0001", "A", "0x0004", "0x0001", "0x0001"}));

    // An output choice no item has reads unknown.
    host.frame.AddItem({2, 3, 7, 0x10, 0x11});
    EXPECT_EQ(RowTexts(list, 1), (QStringList{"0x0002", "unknown", "0x0003", "0x0010", "0x0011"}));
}

TEST(IsdbTransparentTransmit, DialogsTakeTheLayerAsEntered)
{
    TfrmIsdbTransparentTransmitTpl dialog;
    EXPECT_EQ(dialog.edtInChId->maxLength(), 2);
    EXPECT_EQ(dialog.Label1->text(), "1..3,4-Layer A PCR PID");
    TTransparentTransmitEntry entry{1, 2, -1, 1, 1};
    DialogScript dialogs;
    dialogs.answerModal(PressOkOnTemplate([](TfrmTransparentTransmitTpl& t) {
        // The answer gets the dialog as its template type, so it has to cast again to reach the
        // layer edit. The "x" is no number: OK refuses and layer 2 stays.
        dynamic_cast<IsdbPidPassDialog&>(t).edtOutLayer->setText("x");
    }));
    EXPECT_FALSE(dialog.EditEntry(entry));
    EXPECT_EQ(entry.outputLayer, 2);
}

// The dialog edits a copy: rows cleared while it is open (a frame the monitor
// re-activates) are not written, and rows that took their place keep theirs.
TEST(TransparentTransmitList, ModifyWritesOnlyARowThatOutlivedTheDialog)
{
    Host<TfmTransparentTransmit, TfrmTransparentTransmitTpl> host;
    QTreeWidget* list = host.frame.lvTransparentTransmit;
    // Makes the row both current and selected, so the test does not depend on which of the two the
    // frame looks at.
    const auto select = [&](int row) {
        list->setCurrentItem(list->topLevelItem(row));
        list->topLevelItem(row)->setSelected(true);
    };
    // Leaves the new PID alone. In the second run the row's own 0x0200 has to come through, which
    // shows that the dialog was loaded from that row.
    const auto enter = [](TfrmTransparentTransmitTpl& d) {
        d.edtInChId->setText("4");
        d.edtOldPid->setText("0123");
    };
    DialogScript dialogs;
    dialogs
        .answerModal([&](QDialog& d) {
            // Runs while Modify is still waiting for the dialog, so the item it started from is
            // gone when OK returns. The replacement takes the same index 0, so finding the row
            // again by index would write 4 and 0x0123 into the wrong entry.
            host.frame.btnClearClick();
            host.frame.AddItem({.inputChannel = 2, .oldPid = 0x0100, .newPid = 0x0200});
            return PressOkOnTemplate(enter)(d);
        })
        .answerModal([&](QDialog& d) {
            // Here the table only grows. The selected row outlives the dialog and must be written,
            // while the added one keeps input 3.
            host.frame.AddItem({.inputChannel = 3, .oldPid = 0x0300, .newPid = 0x0300});
            return PressOkOnTemplate(enter)(d);
        });

    host.frame.AddItem({.inputChannel = 1, .oldPid = 0x0010, .newPid = 0x0020});
    select(0);
    host.frame.btnModifyClick();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"0x0002", "0x0100", "0x0200"})) << "the new row keeps its entry";
    EXPECT_EQ(TransparentTransmitList::EntryOf(list->topLevelItem(0))->oldPid, 0x0100);

    select(0);
    // ModifySelected returns the row it wrote.
    EXPECT_EQ(host.frame.ModifySelected(), list->topLevelItem(0)) << "a row added meanwhile moves nothing";
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"0x0004", "0x0123", "0x0200"}));
    EXPECT_EQ(RowTexts(list, 1), (QStringList{"0x0003", "0x0300", "0x0300"}));
}

// An entry the unit listed, its dialog closed with OK untouched: the entry
// stays as the unit gave it, or the dialog says so and leaves it.
static void ExpectAnUntouchedIsdbInputBack(int channel)
{
    SCOPED_TRACE(channel);
    TfrmIsdbTransparentTransmitTpl dialog;
    dialog.LoadCaptions();
    // Braces do not allow an int to narrow to a byte by itself, hence the cast. The channels
    // passed in are all from 1 to 255, so it changes none of them.
    const TTransparentTransmitEntry given{static_cast<std::uint8_t>(channel), 2, 0, 0x100, 0x200};
    TTransparentTransmitEntry entry = given;
    DialogScript dialogs;
    dialogs.answerModal(PressOkOnTemplate());
    const bool taken = dialog.EditEntry(entry);
    EXPECT_EQ(int(entry.inputChannel), int(given.inputChannel));
    // Either outcome is accepted as long as the input is unchanged: OK took it, or OK refused it
    // and a message said so. A silent refusal fails.
    if (!taken) {
        EXPECT_FALSE(dialogs.messageTexts().isEmpty()) << "a refusal is told";
    }
}

TEST(IsdbTransparentTransmit, AnUntouchedInputOfTwoDigitsGoesBackAsGiven)
{
    for (int channel : {1, 12, 99})
        ExpectAnUntouchedIsdbInputBack(channel);
}

// Unmended: the input edit takes two characters, so an input of 100 to 255
// (a byte the unit listed) shows cut ("120" as "12") and OK stores the cut
// number; the D89 table's range check then passes 10 to 12 and the Set
// sends another input than the unit's, without a word.
TEST(IsdbTransparentTransmit, AnUntouchedInputOfThreeDigitsGoesBackAsGiven)
{
    for (int channel : {100, 120, 255})
        ExpectAnUntouchedIsdbInputBack(channel);
}

// The two-output PID pass dialog as the twelve-input multiplexer uses it
// (decimal inputs 1 to 12): an entry the unit listed, closed with OK
// untouched, keeps the unit's input or is refused with a word.
static void ExpectAnUntouchedTwelveInputBack(int channel)
{
    SCOPED_TRACE(channel);
    const TTransparentTransmitEntry given{static_cast<std::uint8_t>(channel), 2, 0, 0x100, 0x200};
    TTransparentTransmitEntry entry = given;
    DialogScript dialogs;
    // EditPidPass2OutEntry makes its own dialog, so the button is looked up by name instead of
    // through a typed member.
    dialogs.answerModal([](QDialog& d) {
        d.findChild<QPushButton*>("OKBtn")->click();
        return d.result();
    });
    const bool taken = EditPidPass2OutEntry(nullptr, entry, {.inputs = 12, .decimalInput = true, .caption = {}, .rangeLabel = {}});
    EXPECT_EQ(int(entry.inputChannel), int(given.inputChannel));
    if (!taken) {
        EXPECT_FALSE(dialogs.messageTexts().isEmpty()) << "a refusal is told";
    }
}

TEST(PidPass2OutDialog, AnUntouchedInputOfTwoDigitsGoesBackAsGiven)
{
    // Of these, 1 and 12 lie within the style's twelve inputs and are taken. 99 lies outside and
    // goes the other way, refused with a message.
    for (int channel : {1, 12, 99})
        ExpectAnUntouchedTwelveInputBack(channel);
}

// The input edit takes two typed characters: a listed input of three digits
// still shows whole, never cut ("120" as "12", stored as 12 by OK).
TEST(PidPass2OutDialog, AnUntouchedInputOfThreeDigitsGoesBackAsGiven)
{
    for (int channel : {100, 120, 255})
        ExpectAnUntouchedTwelveInputBack(channel);
}

// Every style of the two-output PID pass dialog shows a listed input in the
// base it reads the edit back in: an untouched OK stores the unit's input, or
// refuses one outside the style's inputs with the range message and leaves
// the entry as it was. Shown in decimal and read as hexadecimal, 10 would
// come back as 16.
TEST(PidPass2OutDialog, AnUntouchedInputGoesBackInEveryStyle)
{
    struct Style {
        const char* what;
        PidPass2OutDialogStyle style;
    };
    // An empty style means eight inputs in hexadecimal. The second style takes any input from 1 to
    // 255, so it alone accepts 255.
    const Style styles[] = {
        {"hexadecimal, 8 inputs", {}},
        {"hexadecimal, every input a byte holds", {.inputs = 255, .decimalInput = false, .caption = {}, .rangeLabel = {}}},
        {"decimal, 12 inputs", {.inputs = 12, .decimalInput = true, .caption = {}, .rangeLabel = {}}},
    };
    for (const Style& s : styles) {
        // 9 looks the same in both bases but is past eight inputs. 10 and 15 tell the bases apart,
        // and 255 needs three digits in decimal but two in hexadecimal.
        for (int channel : {1, 9, 10, 15, 255}) {
            SCOPED_TRACE(testing::Message() << s.what << ", input " << channel);
            const TTransparentTransmitEntry given{static_cast<std::uint8_t>(channel), 2, 0, 0x100, 0x200};
            TTransparentTransmitEntry entry = given;
            QString shown;
            DialogScript dialogs;
            dialogs.answerModal([&shown](QDialog& d) {
                // The text is taken before OK is clicked, so it is what the operator would see and
                // not something a refusal left behind.
                shown = d.findChild<QLineEdit*>("edtInChId")->text();
                d.findChild<QPushButton*>("OKBtn")->click();
                return d.result();
            });
            const bool taken = EditPidPass2OutEntry(nullptr, entry, s.style);
            bool read = false;
            // toInt also sets read, which the next check uses, so this line has to come first. A
            // text that is no number in that base gives 0 and false.
            EXPECT_EQ(shown.toInt(&read, s.style.decimalInput ? 10 : 16), channel);
            EXPECT_TRUE(read) << shown.toStdString();
            EXPECT_EQ(int(entry.inputChannel), channel);
            // Input 10, for example, is refused by the style of eight and taken by those of 12 and
            // 255. The channels start at 1, so only the upper limit decides here.
            EXPECT_EQ(taken, channel <= s.style.inputs);
            if (!taken) {
                EXPECT_EQ(dialogs.messageTexts(),
                          QStringList{QString("The input channel must be from 1 to %1").arg(s.style.inputs)});
            }
        }
    }
}

// The input-range label names the inputs the style keeps: the range OK takes.
TEST(PidPass2OutDialog, TheRangeLabelNamesTheInputsTheStyleKeeps)
{
    struct Case {
        PidPass2OutDialogStyle style;
        const char* label;
    };
    const Case cases[] = {
        {{}, "(1~8)"},
        {{.inputs = 12, .decimalInput = true, .caption = {}, .rangeLabel = {}}, "(1~12)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.inputs);
        TTransparentTransmitEntry entry{1, 1, 0, 0x100, 0x200};
        QString label;
        DialogScript dialogs;
        // Copies the label and then cancels: the dialog exists only during the call, so the text
        // must be taken inside the answer.
        dialogs.answerModal([&label](QDialog& d) {
            label = d.findChild<QLabel*>("lblInputChRange")->text();
            return int(QDialog::Rejected);
        });
        EditPidPass2OutEntry(nullptr, entry, c.style);
        EXPECT_EQ(label, c.label);
    }
}
