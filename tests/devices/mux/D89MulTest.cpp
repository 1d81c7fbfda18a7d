// The ISDB-T remultiplexer's program trees against its emulated unit: the
// input lists, placing programs in layers, taking them out, modifying them,
// and the reads that stop.
#include "core/IsdbProgramTlv.h"
#include "devices/mux/TfmD89Mul.h"
#include "frames/UnitAddress.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/IsdbMuxUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/ItemData.h"
#include "widgets/TreeHelpers.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace vek::test {
namespace {

// Clicks the dialog's buttons against an emulated or scripted unit and checks both sides: the
// texts of the trees and the bytes of the requests the device recorded. An input refresh fills one
// channel node; a layer button or the unselect button then writes one placement, after which that
// input and the outputs are read again. Tests that look at the first request clear the record just
// before the click, so it belongs to that click. The last two tests script their own replies, for
// an oversized count and a name that leaves no room.
constexpr int kMulSilentMs = 30;

std::vector<Bytes> MulSent(const FakeDevice& dev)
{
    std::vector<Bytes> out;
    for (const auto& r : dev.received())
        out.push_back(r.bytes);
    return out;
}

// The arguments are child positions counted from 0, so (1, 4, -1) is the CH5 group of layer B and
// (1, 4, 1) its second program. The tree must already be filled, since its root item is used at
// once.
QTreeWidgetItem* MulOutputNode(QTreeWidget* tree, int layer, int group, int program)
{
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(layer)->child(group);
    return program < 0 ? node : node->child(program);
}

TEST(D89MulText, ProgramTextTellsOutputAndLayers)
{
    struct Case {
        const char* name;
        std::uint8_t output;
        std::uint8_t layers;
        QString text;
    };
    const std::vector<Case> cases = {
        {"NEWS", 0, 3, "NEWS->1 A,B"}, {"NEWS", 1, 4, "NEWS->2 C"}, {"NEWS", 0, 0, "NEWS"},
        {" NEWS ", 0, 5, "NEWS->1 A,C"}, {"NEWS", 1, 7, "NEWS->2 A,B,C"},
    };
    for (const Case& c : cases) {
        IsdbProgramRecord r{};
        std::strcpy(r.name, c.name);
        // The output number shown comes from scrambled, counted from 0, and the layers from
        // outputSelection as a bit mask: 5 is bits 0 and 2, so with output 0 the text is NEWS->1
        // A,C. An empty mask leaves just the name, and blanks around the name are dropped.
        r.scrambled = c.output;
        r.outputSelection = c.layers;
        EXPECT_EQ(TfmD89Mul::InputProgramText(r), c.text);
    }
}

class D89MulTest : public ::testing::Test {
protected:
    D89MulTest()
    {
        mul.SetOwner(&address);
        mul.LoadCaptions();
    }
    QTreeWidgetItem* channel(int n) const { return GetChannelNode(mul.tvInputProgram, n); }
    void refresh(int n)
    {
        mul.tvInputProgram->setCurrentItem(channel(n));
        mul.btnRefreshInput->click();
    }

    // Members are built in this order and destroyed in reverse: address takes its IP and port from
    // unit, and mul goes first at the end, while the address it was handed by pointer still
    // exists.
    HeadEndUnit unit{IsdbMuxUnit()};
    FixedUnitAddress address{unit.ip(), unit.port()};
    DialogScript dialogs;
    TfmD89Mul mul;
};

TEST_F(D89MulTest, RefreshShowsTheInputsProgramsWithTheirPlacement)
{
    refresh(5);
    QTreeWidgetItem* ch5 = channel(5);
    EXPECT_EQ(ch5->text(0), "CH05 Program Count4");
    ASSERT_EQ(ch5->childCount(), 4);
    EXPECT_EQ(ch5->child(0)->text(0), "Program 1 NEWS->1 A,B");
    EXPECT_EQ(ch5->child(0)->data(0, kNodeImageRole).toInt(), 4);
    EXPECT_EQ(ch5->child(1)->text(0), "Program 2 SPORT");
    EXPECT_EQ(ch5->child(1)->data(0, kNodeImageRole).toInt(), 6);
    EXPECT_EQ(MulSent(unit.device()).size(), 4u);  // one request per program
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

TEST_F(D89MulTest, ALayerButtonPlacesTheProgramAndMovesToTheNext)
{
    refresh(5);
    mul.tvInputProgram->setCurrentItem(channel(5)->child(2));
    unit.device().clearReceived();
    mul.btnToB->click();
    const auto sent = MulSent(unit.device());
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Bytes{0x47, 0x89, 0x07, 0x04, 0x02, 0x01, 0x01}));
    EXPECT_EQ(sent[1], (Bytes{0x47, 0x89, 0x04, 0x04, 0x00}));  // CH05 read again
    EXPECT_EQ(channel(5)->child(2)->text(0), "Program 3 MOVIE->1 B");
    // Moving on lets repeated clicks place consecutive programs; the test that clicks btnToA three
    // times after one selection relies on it.
    EXPECT_EQ(mul.tvInputProgram->currentItem(), channel(5)->child(3));
    // Both outputs were read again: MOVIE is under Layer B / CH5 of output 1.
    EXPECT_EQ(MulOutputNode(mul.tvOut1Program, 1, 4, -1)->text(0), "CH5 Program Count2");
    EXPECT_EQ(MulOutputNode(mul.tvOut1Program, 1, 4, 1)->text(0), "Program 2 MOVIE");  // second in its group
    EXPECT_EQ(MulOutputNode(mul.tvOut2Program, 1, 4, -1)->text(0), "CH5 Program Count0");
}

TEST_F(D89MulTest, UnselectTakesTheProgramOutAndReselectsItsInput)
{
    refresh(5);
    mul.tvInputProgram->setCurrentItem(channel(5)->child(2));
    mul.btnToB->click();
    // The input selection is moved away on purpose: if it stayed on CH05, the check below would
    // pass even when unselecting did not bring it back.
    mul.tvInputProgram->setCurrentItem(channel(1));
    mul.tvOut1Program->setCurrentItem(MulOutputNode(mul.tvOut1Program, 1, 4, 1));
    unit.device().clearReceived();
    mul.btnUnSelect->click();
    // After 0x08 come layer B as 1, CH5 as 4, output 1 as 0 and the position 1. That position is
    // MOVIE's place in the output group, not its index 2 in the input's list.
    EXPECT_EQ(MulSent(unit.device()).front(), (Bytes{0x47, 0x89, 0x08, 0x01, 0x04, 0x00, 0x01}));
    EXPECT_EQ(ChannelOfNode(mul.tvInputProgram->currentItem()), 5);
    EXPECT_EQ(channel(5)->child(2)->text(0), "Program 3 MOVIE");
    EXPECT_EQ(MulOutputNode(mul.tvOut1Program, 1, 4, -1)->text(0), "CH5 Program Count1");
}

TEST_F(D89MulTest, AfterAnOutputRefreshTheSelectionStaysAtItsPositionOrTheGroupsLast)
{
    refresh(5);
    mul.tvInputProgram->setCurrentItem(channel(5)->child(1));
    for (int i = 0; i < 3; ++i)
        mul.btnToA->click();  // SPORT, MOVIE, MUSIC follow NEWS into layer A
    ASSERT_EQ(MulOutputNode(mul.tvOut1Program, 0, 4, -1)->childCount(), 4);

    mul.tvOut1Program->setCurrentItem(MulOutputNode(mul.tvOut1Program, 0, 4, 2));
    mul.btnRefreshOut->click();
    // The expected node is looked up after the refresh, so this compares positions and does not
    // depend on the old item surviving.
    EXPECT_EQ(mul.tvOut1Program->currentItem(), MulOutputNode(mul.tvOut1Program, 0, 4, 2));

    mul.tvOut1Program->setCurrentItem(MulOutputNode(mul.tvOut1Program, 0, 4, 3));
    mul.btnUnSelect->click();  // the group now holds 3
    EXPECT_EQ(MulOutputNode(mul.tvOut1Program, 0, 4, -1)->childCount(), 3);
    // Position 3 vanished with the program taken out, so the selection falls back to 2, the last
    // of the remaining three.
    EXPECT_EQ(mul.tvOut1Program->currentItem(), MulOutputNode(mul.tvOut1Program, 0, 4, 2));
}

TEST_F(D89MulTest, ModifySendsTheProgramWithoutItsPlacement)
{
    mul.btnRefreshOut->click();
    mul.tvOut1Program->setCurrentItem(MulOutputNode(mul.tvOut1Program, 0, 4, 0));
    unit.device().clearReceived();
    // The answer has to be prepared before the click, because the modal editor runs inside it.
    dialogs.acceptModal();
    mul.btnModifPrg->click();
    const Bytes request = MulSent(unit.device()).front();
    ASSERT_GT(request.size(), 7u);
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 7), (Bytes{0x47, 0x89, 0x06, 0x00, 0x04, 0x00, 0x00}));
    const auto program = DecodeIsdbProgramTlv(ReplyBytes(request).subspan(7));
    ASSERT_TRUE(program);
    EXPECT_EQ(program->size, request.size() - 7);
    EXPECT_STREQ(program->record.name, "NEWS");
    EXPECT_EQ(program->record.outputSelection, 0);  // no 0x82 element
    EXPECT_EQ(program->record.pmtPid, 0x100 + 51);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

TEST_F(D89MulTest, OutputRefreshStopsAtTheFirstUnansweredRequestAndSaysSo)
{
    mul.outputTimeoutMs = kMulSilentMs;
    // The last byte, the program position, is left out of the prefix, so any request for this
    // group goes unanswered.
    unit.device().silentTo({0x47, 0x89, 0x05, 0x00, 0x03, 0x00});  // layer A, CH4, output 1
    mul.btnRefreshOut->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    const auto sent = MulSent(unit.device());
    // An empty group costs one request, and the unanswered one is not repeated: 3 + 1 = 4.
    ASSERT_EQ(sent.size(), 4u);  // CH1..CH3 empty, CH4 unanswered
    EXPECT_EQ(sent.back(), (Bytes{0x47, 0x89, 0x05, 0x00, 0x03, 0x00, 0x00}));
    EXPECT_EQ(mul.tvOut2Program->topLevelItemCount(), 0);
}

TEST(D89MulReads, AListAnnouncingTwoHundredProgramsIsReadUpTo128)
{
    FakeDevice dev;
    IsdbProgramRecord r{};
    std::strcpy(r.name, "P");
    const Bytes tlv = EncodeIsdbProgramTlv(r);
    dev.onPrefix({0x47, 0x89, 0x04}, [tlv](const Bytes& request) -> std::vector<FakeDevice::Reply> {
        Bytes reply(request);
        // The reply repeats the request, then gives the count of the whole list and one program,
        // so the 200 is announced again with each program.
        reply.push_back(200);
        reply.insert(reply.end(), tlv.begin(), tlv.end());
        return {{reply, {}, {}}};
    });
    FixedUnitAddress address{dev.ip(), dev.port()};
    TfmD89Mul mul;
    mul.SetOwner(&address);
    mul.LoadCaptions();
    mul.tvInputProgram->setCurrentItem(GetChannelNode(mul.tvInputProgram, 1));
    mul.btnRefreshInput->click();
    EXPECT_EQ(dev.receivedCount(), kMaxPrograms);
    EXPECT_EQ(GetChannelNode(mul.tvInputProgram, 1)->text(0), "CH01 Program Count128");
}

// A unit's program whose name fills the record's 34 bytes: read whole with
// the programs behind it, and a modify sends it back whole.
TEST(D89MulReads, ANameFillingItsFieldIsReadWholeAndGoesBackWhole)
{
    // Taking the whole field leaves no room for a terminating zero, which is what the reader has
    // to cope with.
    const std::string longName(sizeof IsdbProgramRecord{}.name, 'N');
    // The second byte counts what follows it: a type byte, a zero provider-name length, the name's
    // length byte and 34 name bytes, 37 in all. That makes service 39 bytes, elements 6 + 39 = 45
    // and filled 4 + 45 = 49.
    Bytes service{0x48, std::uint8_t(3 + longName.size()), 0x01, 0x00, std::uint8_t(longName.size())};
    service.insert(service.end(), longName.begin(), longName.end());
    Bytes elements{0x83, 0x00, std::uint8_t(service.size()), 0, 0, 0};
    elements.insert(elements.end(), service.begin(), service.end());
    Bytes filled{std::uint8_t(elements.size()), 0, 0, 0};
    filled.insert(filled.end(), elements.begin(), elements.end());
    IsdbProgramRecord shortOne{};
    std::strcpy(shortOne.name, "AFTER");
    const std::vector<Bytes> programs{EncodeIsdbProgramTlv(shortOne), filled, EncodeIsdbProgramTlv(shortOne)};

    FakeDevice dev;
    const auto listed = [programs](const Bytes& request) -> std::vector<FakeDevice::Reply> {
        Bytes reply(request);
        const std::size_t i = request.back();
        // Input 1 lists all three; output 1, layer A, CH1 only the long one.
        const bool output = request[2] == 0x05;
        // A bare echo without a count is taken as an empty group, not as a failure, so the refresh
        // passes through the other groups without a message.
        if (output && (request[3] != 0 || request[4] != 0 || request[5] != 0 || i > 0))
            return {{reply, {}, {}}};
        reply.push_back(std::uint8_t(output ? 1 : programs.size()));
        const Bytes& tlv = output ? programs[1] : programs[i];
        reply.insert(reply.end(), tlv.begin(), tlv.end());
        return {{reply, {}, {}}};
    };
    dev.onPrefix({0x47, 0x89, 0x04}, listed);
    dev.onPrefix({0x47, 0x89, 0x05}, listed);
    dev.onPrefix({0x47, 0x89, 0x06}, FakeDevice::EchoHead(7));
    FixedUnitAddress address{dev.ip(), dev.port()};
    DialogScript dialogs;
    TfmD89Mul mul;
    mul.SetOwner(&address);
    mul.LoadCaptions();
    mul.tvInputProgram->setCurrentItem(GetChannelNode(mul.tvInputProgram, 1));
    mul.btnRefreshInput->click();
    QTreeWidgetItem* ch1 = GetChannelNode(mul.tvInputProgram, 1);
    EXPECT_EQ(ch1->text(0), "CH01 Program Count3");
    ASSERT_EQ(ch1->childCount(), 3);
    EXPECT_EQ(ch1->child(1)->text(0), "Program 2 " + QString::fromStdString(longName));
    EXPECT_EQ(ch1->child(2)->text(0), "Program 3 AFTER");

    mul.btnRefreshOut->click();
    mul.tvOut1Program->setCurrentItem(MulOutputNode(mul.tvOut1Program, 0, 0, 0));
    dev.clearReceived();
    dialogs.acceptModal();
    mul.btnModifPrg->click();
    const auto sent = MulSent(dev);
    ASSERT_FALSE(sent.empty());
    ASSERT_EQ(sent.front()[2], 0x06);
    const auto program = DecodeIsdbProgramTlv(ReplyBytes(sent.front()).subspan(7));
    ASSERT_TRUE(program);
    // strnlen stops at the field's end; a plain C string read would run past it, as a name of this
    // length has no terminating zero.
    EXPECT_EQ(std::string(program->record.name, ::strnlen(program->record.name, sizeof program->record.name)),
              longName);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

}  // namespace
}  // namespace vek::test
