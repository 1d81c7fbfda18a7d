// The ISDB-T remultiplexer's PID pass table against its emulated unit: read
// item by item up to 256, written after emptying the unit's table, every
// echo checked; the entry editor refuses what the item cannot carry.
#include "devices/mux/TfmD89.h"
#include "devices/mux/TfmD89PidPass.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "support/HeadEndEmulator.h"
#include "support/RequestsSent.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/IsdbMuxPeriphery.h"
#include "support/emulator/IsdbMuxUnits.h"
#include "support/qt/DialogScript.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

// Drives the pass table's list and its Get and Set buttons against an emulated unit, checking
// rows, messages and requests. Get asks for items by index until one is missing or the limit is
// passed, and a Get cut off at the limit leaves Set disabled. Set sends one request that empties
// the unit's table, then one per row, and stops at the first echo that does not come. So the tests
// that write begin with a Get and drop its requests from the record.
constexpr int kPidPassSilentMs = 30;

class D89PidPassTest : public ::testing::Test {
protected:
    D89PidPassTest()
    {
        selection.selectUnit(0x89, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.pidPass->timeoutMs = kAnsweredWaitMs;
    }

    std::vector<Bytes> sentWith(const Bytes& head) const { return RequestsSentWith(const_cast<HeadEndUnit&>(unit), head); }
    // The columns are input, output letter, layer, old PID and new PID. The row must exist, since
    // its item is read at once.
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        const QTreeWidgetItem* item = list.lvTransparentTransmit->topLevelItem(row);
        for (int c = 0; c < 5; ++c)
            texts << item->text(c);
        return texts;
    }
    void getAndForget()
    {
        // Set is disabled until a Get has read the table, hence the click; dropping its requests
        // makes later counts hold just what follows.
        list.btnGetTransparentTransmitTable->click();
        unit.device().clearReceived();
    }

    HeadEndUnit unit{IsdbMuxUnit()};
    SelectionDouble selection;
    DialogScript dialogs;
    TfmD89 frame{nullptr};
    // A reference into frame, so it has to stay declared after it.
    TfmIsdbTransparentTransmit& list = *frame.fmD89TransparentTransmit1;
};

TEST_F(D89PidPassTest, GetReadsUntilTheUnitHasNoMoreItems)
{
    EXPECT_FALSE(list.btnSetTransparentTransmitTable->isEnabled());
    list.btnGetTransparentTransmitTable->click();
    // Five items need six requests: the sixth finds nothing and ends the reading.
    EXPECT_EQ(sentWith(B({0x47, 0x89, 0x0A, 0x00})).size(), 6u);
    ASSERT_EQ(list.lvTransparentTransmit->topLevelItemCount(), kIsdbPidPassItems);
    // Item 1: input 2, layer 2, output B.
    EXPECT_EQ(rowTexts(1), (QStringList{"0x0002", "B", "0x0002", "0x0101", "0x0201"}));
    EXPECT_TRUE(list.btnSetTransparentTransmitTable->isEnabled());
}

TEST_F(D89PidPassTest, SetEmptiesTheUnitsTableThenWritesEveryRow)
{
    getAndForget();
    list.lvTransparentTransmit->clear();
    list.AddItem({.inputChannel = 3, .outputLayer = 2, .outputChoice = 1, .oldPid = 0x0100, .newPid = 0x0200});
    EXPECT_EQ(rowTexts(0), (QStringList{"0x0003", "B", "0x0002", "0x0100", "0x0200"}));
    list.btnSetTransparentTransmitTable->click();
    const std::vector<Bytes> sent = sentWith(B({0x47, 0x89, 0x0A, 0x01}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], B({0x47, 0x89, 0x0A, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    Bytes item(sent[1].begin() + 8, sent[1].end());
    item[3] = 0;  // not kept by the list
    EXPECT_EQ(Bytes(sent[1].begin(), sent[1].begin() + 8), B({0x47, 0x89, 0x0A, 0x01, 0, 0, 0, 0}));
    // Input 3 and layer 2 go out one lower, as 02 and 01, while output choice 1 stays 01. The PIDs
    // go low byte first: 0x0100 is 00 01 and 0x0200 is 00 02.
    EXPECT_EQ(item, B({0x02, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x02}));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(D89PidPassTest, AnEmptyListSendsOnlyTheEmptyingRequest)
{
    getAndForget();
    list.btnClear->click();
    list.btnSetTransparentTransmitTable->click();
    // The prefix stops before the read/write byte, so a read sent by Set would show up here too.
    EXPECT_EQ(sentWith(B({0x47, 0x89, 0x0A})), std::vector<Bytes>{B({0x47, 0x89, 0x0A, 0x01, 0xFF, 0xFF, 0xFF, 0xFF})});
}

TEST_F(D89PidPassTest, ASetStopsAtTheFirstMissingEchoAndSaysTheTableIsPartial)
{
    getAndForget();
    // This matches the write of row 2 but not the emptying request, whose fifth byte is FF.
    PrefixLoss loss(B({0x47, 0x89, 0x0A, 0x01, 0x02}));
    unit.SetJudge(&loss);
    frame.pidPass->timeoutMs = kPidPassSilentMs;
    list.btnSetTransparentTransmitTable->click();
    // The unit was given a pointer to the local loss, so it is taken back before loss ends.
    unit.SetJudge(nullptr);
    EXPECT_EQ(sentWith(B({0x47, 0x89, 0x0A, 0x01})).size(), 4u);  // emptying, rows 0, 1, 2
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Setting failure: the unit now holds only the first 2 of 5 entries"});
}

TEST_F(D89PidPassTest, GetStopsAt256ItemsAndSaysSo)
{
    getAndForget();
    // Counting from 5 through 256 adds 252 rows to the 5 read: 257, one more than a Get reads.
    for (int i = kIsdbPidPassItems; i <= D89PidPassTable::kMaxItems; ++i)
        list.AddItem({.inputChannel = 1, .outputLayer = 1, .outputChoice = 0, .oldPid = 1, .newPid = 1});
    list.btnSetTransparentTransmitTable->click();
    ASSERT_TRUE(dialogs.messages().empty());
    unit.device().clearReceived();
    list.btnGetTransparentTransmitTable->click();
    EXPECT_EQ(list.lvTransparentTransmit->topLevelItemCount(), D89PidPassTable::kMaxItems);
    // The request after the 256th item tells a full table from a longer one; here it finds an
    // item, so the message follows.
    EXPECT_EQ(sentWith(B({0x47, 0x89, 0x0A, 0x00})).size(), 257u);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Only the first 256 entries were read"});
}

TEST_F(D89PidPassTest, ATableLongerThanAGetReadsIsNeverWrittenBack)
{
    // The unit holds 256 entries first, then 257: only the first is read whole.
    getAndForget();
    // With < the loop adds 251 rows, which makes exactly 256, the largest table that can be read
    // whole and set again.
    for (int i = kIsdbPidPassItems; i < D89PidPassTable::kMaxItems; ++i)
        list.AddItem({.inputChannel = 1, .outputLayer = 1, .outputChoice = 0, .oldPid = 1, .newPid = 1});
    list.btnSetTransparentTransmitTable->click();
    getAndForget();
    ASSERT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(list.btnSetTransparentTransmitTable->isEnabled()) << "all 256 read";
    list.btnSetTransparentTransmitTable->click();
    EXPECT_EQ(sentWith(B({0x47, 0x89, 0x0A, 0x01})).size(), 257u) << "emptied, then every entry as read";

    list.AddItem({.inputChannel = 2, .outputLayer = 2, .outputChoice = 1, .oldPid = 2, .newPid = 2});
    list.btnSetTransparentTransmitTable->click();
    getAndForget();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Only the first 256 entries were read"});
    EXPECT_FALSE(list.btnSetTransparentTransmitTable->isEnabled()) << "a part of the table is not offered";
    // A click on a disabled button does nothing, so the handler is called directly to show that it
    // refuses by itself.
    frame.pidPass->btnSetTransparentTransmitTableClick();
    EXPECT_TRUE(sentWith(B({0x47, 0x89, 0x0A, 0x01})).empty()) << "the unit keeps its 257 entries";
    EXPECT_EQ(dialogs.messageTexts().back(),
              "The unit's table holds more than the first 256 entries this page reads, so it was not read whole; "
              "Set sends nothing and the unit keeps every entry.");
}

TEST_F(D89PidPassTest, TheEditorRefusesWhatTheItemCannotCarry)
{
    struct Case {
        const char* input;
        const char* layer;
        bool taken;
    };
    // The highest accepted values are paired first, then each field is tried one past its top and
    // at 0 while the other stays valid.
    const std::vector<Case> cases = {{"12", "4", true}, {"13", "1", false}, {"0", "1", false}, {"1", "5", false},
                                     {"1", "0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + "/" + c.layer);
        const std::size_t messagesBefore = dialogs.messages().size();
        dialogs.answerModal([&c](QDialog& d) {
            auto& dialog = static_cast<TfrmD89TransparentTransmitTpl&>(d);
            dialog.edtInChId->setText(QString::fromLatin1(c.input));
            dialog.edtOutLayer->setText(QString::fromLatin1(c.layer));
            // The dialog is accepted even with bad values, so the refusal has to show in
            // EditEntry: it returns false, leaves the input channel at 1 and gives one message.
            return int(QDialog::Accepted);
        });
        TTransparentTransmitEntry entry{.inputChannel = 1, .outputLayer = 1, .outputChoice = 0, .oldPid = 1, .newPid = 1};
        EXPECT_EQ(D89PidPassTable::EditEntry(&list, entry), c.taken);
        EXPECT_EQ(entry.inputChannel, c.taken ? 12 : 1);
        EXPECT_EQ(dialogs.modalTitles().back(), "Transparent Transport Pass");
        EXPECT_EQ(dialogs.messages().size() - messagesBefore, c.taken ? 0u : 1u);
    }
}

}  // namespace
}  // namespace vek::test
