// The HD decoder's ISDB program trees against a scripted unit: whole lists
// in multi-datagram replies, the parse that an empty input list brings, the
// output groups that show only the programs sent out, and the commands.
#include "core/DeviceLink.h"
#include "core/ProgramListCodecs.h"
#include "devices/mux/TfmD78IsdbMul.h"
#include "frames/UnitAddress.h"
#include "platform/ReplyWait.h"
#include "support/FakeDevice.h"
#include "support/SelectionDouble.h"
#include "support/qt/DialogScript.h"
#include "widgets/ItemData.h"
#include "widgets/TreeHelpers.h"
#include "widgets/dialogs/TAboutBox13.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace vek::test {
namespace {

constexpr int kD78ShortWaitMs = 30;

int D78ShortWait(const ReplyWait& wait) { return PollReadable(wait.handle, std::min(wait.timeoutMs, kD78ShortWaitMs)); }

// The input read waits whole seconds from its edit; a silent unit's wait is cut short.
class D78ShortWaits {
public:
    D78ShortWaits() { SetReplyWaitHook(&D78ShortWait); }
    ~D78ShortWaits() { InstallReplyWait(); }
};

ProgramRecord D78Program(const char* name, std::uint16_t number, bool scrambled)
{
    ProgramRecord r{};
    std::strcpy(r.name, name);
    r.programNumber = number;
    r.pmtPid = std::uint16_t(0x100 + number);
    r.pcrPid = std::uint16_t(0x200 + number);
    r.streamCount = 1;
    r.streamTypes[0] = 0x1B;
    r.streamPids[0] = std::uint16_t(0x300 + number);
    r.scrambled = scrambled ? 1 : 0;
    if (scrambled) {
        r.ecmPidCount = 1;
        r.ecmPids[0] = 0x1FF0;
    }
    return r;
}

// head, then the programs and an empty CA list; the count in the head's last byte.
Bytes D78List(Bytes head, const std::vector<ProgramRecord>& programs)
{
    head.back() = std::uint8_t(programs.size());
    for (const ProgramRecord& r : programs) {
        std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
        const int n = PackProgramTlvCa2(r, tlv);
        head.insert(head.end(), tlv.begin(), tlv.begin() + n);
    }
    head.insert(head.end(), {ProgramTlv::kCaList, 0x00});
    return head;
}

std::vector<Bytes> D78Sent(const FakeDevice& dev)
{
    std::vector<Bytes> out;
    for (const auto& r : dev.received())
        out.push_back(r.bytes);
    return out;
}

class D78IsdbMulTest : public ::testing::Test {
protected:
    D78IsdbMulTest()
    {
        selection.selectUnit(0x78, dev.ip(), dev.port());
        mul.SetOwner(&address);
        mul.LoadCaptions();
        dev.onPrefix({0x47, 0x78, 0x4E}, FakeDevice::Echo({0x00}));
        // Output lists behind the 5-byte head: layer A holds one program sent
        // out and one not; B and C are empty.
        dev.replyTo({0x47, 0x78, 0x51, 0x01, 0x01},
                    D78List({0x47, 0x78, 0x51, 0x01, 0x01, 0, 0, 0, 0},
                             {D78Program("OUT", 7, true), D78Program("KEPT", 8, false)}));
        for (std::uint8_t layer : {2, 3})
            dev.replyTo({0x47, 0x78, 0x51, 0x01, layer}, D78List({0x47, 0x78, 0x51, 0x01, layer, 0, 0, 0, 0}, {}));
    }
    void selectInput() { mul.tvInputProgram->setCurrentItem(GetChannelNode(mul.tvInputProgram, 1)); }

    FakeDevice dev;
    FixedUnitAddress address{dev.ip(), dev.port()};
    SelectionDouble selection;
    DialogScript dialogs;
    TfmD78IsdbMul mul;
};

TEST_F(D78IsdbMulTest, AnAnsweredEmptyInputListBringsAParseAndOneMoreRead)
{
    const Bytes empty = D78List({0x47, 0x78, 0x52, 0x01, 0, 0, 0, 0}, {});
    dev.replyTo({0x47, 0x78, 0x52, 0x01}, empty);
    selectInput();
    mul.btnRefreshInput->click();
    EXPECT_EQ(D78Sent(dev), (std::vector<Bytes>{{0x47, 0x78, 0x52, 0x01}, {0x47, 0x78, 0x4E, 0x01},
                                                {0x47, 0x78, 0x52, 0x01}}));
    EXPECT_EQ(GetChannelNode(mul.tvInputProgram, 1)->text(0), "CH01 Program Count0");
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

TEST_F(D78IsdbMulTest, AnUnansweredInputReadBringsNeitherAndSaysSo)
{
    const D78ShortWaits shortWaits;
    dev.silentTo({0x47, 0x78, 0x52});
    selectInput();
    mul.btnRefreshInput->click();
    EXPECT_EQ(D78Sent(dev), (std::vector<Bytes>{{0x47, 0x78, 0x52, 0x01}}));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
}

TEST_F(D78IsdbMulTest, InputProgramsShowWithoutPlacementAndSelectCarriesPositionsFromOne)
{
    dev.replyTo({0x47, 0x78, 0x52, 0x01},
                D78List({0x47, 0x78, 0x52, 0x01, 0, 0, 0, 0}, {D78Program("NEWS", 1, true), D78Program("FREE", 2, false)}));
    dev.onPrefix({0x47, 0x78, 0x4F}, FakeDevice::EchoHead(3));
    selectInput();
    mul.btnRefreshInput->click();
    QTreeWidgetItem* ch1 = GetChannelNode(mul.tvInputProgram, 1);
    ASSERT_EQ(ch1->childCount(), 2);
    EXPECT_EQ(ch1->child(0)->text(0), "Program 1 NEWS");
    EXPECT_EQ(ch1->child(0)->data(0, kNodeImageRole).toInt(), 4);
    EXPECT_EQ(ch1->child(1)->data(0, kNodeImageRole).toInt(), 6);

    mul.tvInputProgram->setCurrentItem(ch1->child(1));
    dev.clearReceived();
    mul.btnToC->click();
    EXPECT_EQ(D78Sent(dev).front(), (Bytes{0x47, 0x78, 0x4F, 0x01, 0x02, 0x01, 0x03}));
}

TEST_F(D78IsdbMulTest, OutputGroupsShowOnlyProgramsSentOutAndUnselectNamesTheRecord)
{
    mul.btnRefreshOut->click();
    QTreeWidgetItem* group = mul.tvOut1Program->topLevelItem(0)->child(0)->child(0);
    EXPECT_EQ(group->text(0), "CH1 Program Count1");
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(group->child(0)->text(0), "Program 1 OUT");
    EXPECT_FALSE(mul.tvOut2Program->isVisibleTo(&mul));
    const auto sent = D78Sent(dev);
    EXPECT_EQ(sent.size(), 3u);  // one whole list per layer

    dev.replyTo({0x47, 0x78, 0x52, 0x01}, D78List({0x47, 0x78, 0x52, 0x01, 0, 0, 0, 0}, {D78Program("OUT", 7, true)}));
    mul.tvOut1Program->setCurrentItem(group->child(0));
    dev.clearReceived();
    mul.btnUnSelect->click();
    EXPECT_EQ(D78Sent(dev).front(), (Bytes{0x47, 0x78, 0x57, 0x01, 0x01, 0x01}));
}

TEST_F(D78IsdbMulTest, ModifySendsTheCommonEncodingBehindItsLength)
{
    dev.onPrefix({0x47, 0x78, 0x50}, FakeDevice::EchoHead(3));
    mul.btnRefreshOut->click();
    mul.tvOut1Program->setCurrentItem(mul.tvOut1Program->topLevelItem(0)->child(0)->child(0)->child(0));
    dev.clearReceived();
    dialogs.acceptModal();
    mul.btnModifPrg->click();
    const Bytes request = D78Sent(dev).front();
    ASSERT_GT(request.size(), 10u);
    const std::size_t length = std::size_t(request[5] << 8 | request[6]);
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 5), (Bytes{0x47, 0x78, 0x50, 0x01, 0x01}));
    EXPECT_EQ(Bytes(request.begin() + 7, request.begin() + 10), (Bytes{0x01, 0x01, 0xFF}));
    EXPECT_EQ(request.size(), 10 + length);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

// The HD decoder's modify carries the common record's 32 name characters:
// a longer name typed in the dialog is refused, not cut, and nothing is sent.
TEST_F(D78IsdbMulTest, ModifyRefusesANameLongerThanTheCommonRecordHolds)
{
    dev.onPrefix({0x47, 0x78, 0x50}, FakeDevice::EchoHead(3));
    mul.btnRefreshOut->click();
    for (int typed : {int(kMaxNameChars) + 1, int(sizeof IsdbProgramRecord{}.name)}) {
        SCOPED_TRACE(typed);
        mul.tvOut1Program->setCurrentItem(mul.tvOut1Program->topLevelItem(0)->child(0)->child(0)->child(0));
        dev.clearReceived();
        DialogScript told;
        told.answerModal([typed](QDialog& d) {
            auto& box = dynamic_cast<TAboutBox13&>(d);
            auto rows = box.Rows();
            rows[0].value = QString(typed, 'N');
            box.SetRows(rows);
            return int(QDialog::Accepted);
        });
        mul.btnModifPrg->click();
        EXPECT_TRUE(D78Sent(dev).empty());
        EXPECT_EQ(told.messageTexts(), QStringList{"Program Name does not fit its field; nothing was stored or sent."});
    }
}

}  // namespace
}  // namespace vek::test
