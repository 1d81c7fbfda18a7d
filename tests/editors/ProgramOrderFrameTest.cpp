#include "editors/TfmProgram_order.h"
#include "platform/Convert.h"
#include "platform/CatalogText.h"
#include "support/FakeDevice.h"
#include "support/SelectionDouble.h"
#include "support/qt/DialogScript.h"

#include <QCoreApplication>

#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

const Bytes kGetReply{0x47, 0x44, 0x0A, 0x00, 0x01, 0x03, 0x05, 0x01, 0x00, 0x10, 0x00};

QStringList RowTexts(const QTreeWidgetItem* row)
{
    return {row->text(0), row->text(1), row->text(2), row->text(3)};
}

struct ProgramOrderFrame : ::testing::Test {
    ProgramOrderFrame()
    {
        selection.selectUnit(0x03, dev.ip(), dev.port());
        frame.SetIpText(QString::fromStdString(dev.ip()));
        frame.SetTimeouts(3000, 3000);
        dev.replyTo({0x47, 0x44, 0x0A, 0x00}, kGetReply);
        dev.silentTo({0x47, 0x44, 0x0A, 0x01});
    }
    // The datagrams of the frame's sets, once the unit has seen them.
    std::vector<Bytes> Sets(std::size_t expectedRequests)
    {
        dev.waitForRequests(expectedRequests, 3000ms);
        std::vector<Bytes> sets;
        for (const auto& r : dev.received())
            if (r.bytes.size() > 3 && r.bytes[3] == 0x01)
                sets.push_back(r.bytes);
        return sets;
    }

    SelectionDouble selection;
    FakeDevice dev;
    TfmProgram_order frame;
};

}  // namespace

TEST_F(ProgramOrderFrame, CaptionsFromTheCatalog)
{
    EXPECT_EQ(frame.btnParse->text(), "Parse");
    EXPECT_EQ(frame.lvProgram->headerItem()->text(2), "New Program Number 0x");
    EXPECT_EQ(frame.lvProgram->headerItem()->text(3), "New Index");
}

TEST_F(ProgramOrderFrame, GetShowsTheUnitsTable)
{
    frame.btnGetClick();
    ASSERT_EQ(frame.lvProgram->topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(frame.lvProgram->topLevelItem(0)), (QStringList{"1", "3", "10", "5"}));
}

TEST_F(ProgramOrderFrame, EditedIndexIsSentBack)
{
    frame.btnGetClick();
    frame.lvProgram->setCurrentItem(frame.lvProgram->topLevelItem(0));
    frame.lvProgramClick();
    EXPECT_EQ(frame.edtOrder->text(), "5");
    frame.edtOrder->setText("7");
    frame.edtOrderChange();
    frame.btnSetClick();
    const auto sets = Sets(2);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], (Bytes{0x47, 0x44, 0x0A, 0x01, 0x01, 0x03, 0x07, 0x01, 0x00, 0x10, 0x00}));
}

namespace {

// Parse with the unit's reply, Set, and a Get the unit answers after it has
// seen whatever Set sent: the counts of the tables Set sent.
std::vector<int> CountsSetAfterParse(FakeDevice& dev, TfmProgram_order& frame, const Bytes& parseReply)
{
    dev.replyTo({0x47, 0x44, 0x0A, 0x02}, parseReply);
    frame.btnParseClick();
    frame.btnSetClick();
    frame.btnGetClick();
    std::vector<int> counts;
    for (const auto& r : dev.received())
        if (r.bytes.size() > 4 && r.bytes[3] == 0x01)
            counts.push_back(r.bytes[4]);
    return counts;
}

}  // namespace

// A parse reply that brings every entry its count announces goes back whole.
TEST_F(ProgramOrderFrame, AWholeParseReplyGoesBackWithItsCount)
{
    const Bytes whole{0x47, 0x44, 0x0A, 0x02, 0x02, 0x03, 0x05, 0x01, 0x00, 0x10, 0x00,
                      0x04, 0x06, 0x02, 0x00, 0x20, 0x00};
    EXPECT_EQ(CountsSetAfterParse(dev, frame, whole), std::vector<int>{2});
}

// A reply whose table ends before the entries it counts, or counts more than
// the 32 entries the table holds, is a failed read: told, nothing shown, and
// Set tells that nothing was read instead of sending the unit a shorter table.
TEST_F(ProgramOrderFrame, AReplyThatDoesNotFitItsCountIsNoTableToSendBack)
{
    Bytes fortyAnnounced{0x47, 0x44, 0x0A, 0x02, 40};
    for (int i = 0; i < 33; ++i)  // as many whole entries as fit the 204-byte reply
        fortyAnnounced.insert(fortyAnnounced.end(),
                              {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 1, 0, 1, 0});
    fortyAnnounced.resize(204);
    const struct {
        const char* what;
        Bytes reply;
    } cases[] = {
        {"three announced, one brought", {0x47, 0x44, 0x0A, 0x02, 0x03, 0x03, 0x05, 0x01, 0x00, 0x10, 0x00}},
        {"forty announced", fortyAnnounced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearReceived();
        DialogScript dialogs;
        dev.replyTo({0x47, 0x44, 0x0A, 0x02}, c.reply);
        frame.btnParseClick();
        EXPECT_EQ(frame.lvProgram->topLevelItemCount(), 0);
        frame.btnSetClick();
        QCoreApplication::processEvents();
        frame.btnGetClick();  // the unit has seen whatever Set sent
        EXPECT_TRUE(Sets(2).empty());
        EXPECT_EQ(dialogs.messageTexts(),
                  (QStringList{CatalogText(MsgId::GettingFailure), CatalogText(MsgId::ParamsNotReadPressGet)}));
    }
}

TEST_F(ProgramOrderFrame, NoReplyLeavesTheListEmptyAndSetSendsNothing)
{
    dev.silentTo({0x47, 0x44, 0x0A, 0x00});
    frame.SetTimeouts(50, 50);
    frame.btnGetClick();
    EXPECT_EQ(frame.lvProgram->topLevelItemCount(), 0);
    frame.btnSetClick();
    EXPECT_TRUE(Sets(1).empty());
}

TEST_F(ProgramOrderFrame, SetIsRefusedWithoutATableOfItsOwn)
{
    // Rows shown by a host (or another frame's table) are never sent by this frame.
    TfmProgram_order other;
    TProgramOrderTable table;
    table.Load(Bytes{0x00, 0x01, 0x03, 0x05, 0x01, 0x00, 0x10, 0x00});
    frame.ShowOrderTable(table);
    frame.btnSetClick();
    EXPECT_EQ(dev.receivedCount(), 0u);

    other.SetIpText(QString::fromStdString(dev.ip()));
    other.btnGetClick();
    frame.btnSetClick();
    EXPECT_TRUE(Sets(1).empty());
}

TEST_F(ProgramOrderFrame, HostBuildersRoundTripAndRefuseBadTexts)
{
    TProgramOrderTable table;
    table.Load(Bytes{0x02, 0x02, 0x00, 0x01, 0x34, 0x12, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x02, 0x00});
    EXPECT_EQ(frame.ShowOrderTable(table), 2);
    frame.lvProgram->topLevelItem(1)->setText(2, "ab");
    frame.lvProgram->topLevelItem(1)->setText(3, "9");
    EXPECT_EQ(frame.BuildOrderTable(table), 2);
    EXPECT_EQ(table.Entry(1).newProgramNumber, 0xAB);
    EXPECT_EQ(table.Entry(1).newIndex, 9);
    EXPECT_EQ(table.Entry(1).oldIndex, 1);
    EXPECT_EQ(table.SubCommand(), 0x02);

    const auto before = table.Bytes();
    const struct {
        int column;
        const char* text;
    } bad[] = {{2, "xyz"}, {2, ""}, {2, "10000"}, {3, "0x5"}, {3, "256"}};
    for (const auto& b : bad) {
        frame.ShowOrderTable(table);
        frame.lvProgram->topLevelItem(0)->setText(2, "77");  // read before the bad row
        frame.lvProgram->topLevelItem(1)->setText(b.column, b.text);
        EXPECT_THROW(frame.BuildOrderTable(table), ConvertError) << b.text;
        EXPECT_EQ(table.Bytes(), before) << b.text;
    }
}
