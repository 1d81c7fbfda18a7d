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
#include <optional>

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


// One listed program as the unit sends it, built byte by byte so that it may
// hold more than a record does: `streams` streams, `ecms` ECM PIDs and the
// name's bytes as given. Its second byte marks it sent out.
Bytes ListedProgram(std::size_t streams, std::size_t ecms, const std::string& name)
{
    Bytes body = {0x00, 0x01, 0x01, 0x07, 0x00, 0x07, 0x02, 0x07};
    body.push_back(ProgramTlv::kStreams);
    body.push_back(std::uint8_t(3 * streams));
    for (std::size_t i = 0; i < streams; ++i)
        body.insert(body.end(), {0x1B, std::uint8_t(0x03), std::uint8_t(i)});
    body.push_back(ProgramTlv::kName);
    body.push_back(std::uint8_t(name.size()));
    body.insert(body.end(), name.begin(), name.end());
    if (ecms) {
        body.push_back(ProgramTlv::kEcmPids);
        body.push_back(std::uint8_t(2 * ecms));
        for (std::size_t i = 0; i < ecms; ++i)
            body.insert(body.end(), {0x1F, std::uint8_t(i)});
    }
    body.insert(body.end(), {ProgramTlv::kService, 0x05, 0x01, 0x03, 'P', 'R', 'V'});
    Bytes tlv = {ProgramTlv::kProgram, std::uint8_t(body.size() >> 8), std::uint8_t(body.size())};
    tlv.insert(tlv.end(), body.begin(), body.end());
    return tlv;
}

struct ListedCase {
    const char* what;
    std::size_t streams;
    std::size_t ecms;
    std::size_t nameBytes;
};

// Layer A's output list holds the one program; a Modify of it, untouched or
// with a name typed. Returns the TLV the modify carried (empty: nothing sent)
// and what was told.
std::pair<Bytes, QStringList> ModifyOf(FakeDevice& dev, TfmD78IsdbMul& mul, const Bytes& program,
                                       const std::optional<QString>& typedName = std::nullopt)
{
    Bytes list = {0x47, 0x78, 0x51, 0x01, 0x01, 0, 0, 0, 1};
    list.insert(list.end(), program.begin(), program.end());
    list.insert(list.end(), {ProgramTlv::kCaList, 0x00});
    dev.replyTo({0x47, 0x78, 0x51, 0x01, 0x01}, list);
    dev.onPrefix({0x47, 0x78, 0x50}, FakeDevice::EchoHead(3));
    mul.btnRefreshOut->click();
    QTreeWidgetItem* group = mul.tvOut1Program->topLevelItem(0)->child(0)->child(0);
    if (group->childCount() != 1)
        return {};
    mul.tvOut1Program->setCurrentItem(group->child(0));
    dev.clearReceived();
    DialogScript told;
    if (typedName)
        told.answerModal([&typedName](QDialog& d) {
            auto& box = dynamic_cast<TAboutBox13&>(d);
            auto rows = box.Rows();
            rows[0].value = *typedName;
            box.SetRows(rows);
            return int(QDialog::Accepted);
        });
    else
        told.acceptModal();
    mul.btnModifPrg->click();
    for (const Bytes& sent : D78Sent(dev))
        if (sent.size() > 10 && sent[2] == 0x50)
            return {Bytes(sent.begin() + 10, sent.end()), told.messageTexts()};
    return {{}, told.messageTexts()};
}

// A program at the edges of the record goes back byte for byte.
TEST_F(D78IsdbMulTest, AnUntouchedModifySendsAProgramAtTheRecordsEdgesAsListed)
{
    const ListedCase cases[] = {
        {"every field full", kMaxStreams, kMaxEcmPids, kMaxNameChars},
        {"one stream, no ECM PID", 1, 0, 1},
    };
    for (const ListedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes program = ListedProgram(c.streams, c.ecms, std::string(c.nameBytes, 'N'));
        const auto [sent, told] = ModifyOf(dev, mul, program);
        EXPECT_EQ(sent, program);
        EXPECT_TRUE(told.isEmpty());
    }
}

// The HD decoder copies its listed programs into ISDB records: a program
// listed with more streams, ECM PIDs or name bytes than a record holds shows
// cut, and an untouched Modify of it is refused naming what was cut, as the
// common program dialog refuses it, and nothing is sent.
TEST_F(D78IsdbMulTest, AnUntouchedModifyOfAProgramListedBeyondItsRecordIsRefused)
{
    struct BeyondCase {
        ListedCase listed;
        const char* refusal;
    };
    const BeyondCase cases[] = {
        {{"streams", kMaxStreams + 1, 1, 4},
         "The unit lists more streams than a program edit can send back; nothing was stored or sent."},
        {{"ECM PIDs", 1, kMaxEcmPids + 1, 4},
         "The unit lists more ECM PIDs than a program edit can send back; nothing was stored or sent."},
        {{"name", 1, 0, kMaxNameChars + 1}, "Program Name does not fit its field; nothing was stored or sent."},
    };
    for (const BeyondCase& c : cases) {
        SCOPED_TRACE(c.listed.what);
        const auto [sent, told] =
            ModifyOf(dev, mul, ListedProgram(c.listed.streams, c.listed.ecms, std::string(c.listed.nameBytes, 'N')));
        EXPECT_TRUE(sent.empty()) << "a cut program went to the unit";
        EXPECT_EQ(told, QStringList{c.refusal});
    }
}

// A name typed in place of the cut one is whole: it goes out as typed.
TEST_F(D78IsdbMulTest, AModifyOfAProgramListedWithALongerNameSendsTheNameTypedInItsPlace)
{
    const auto [sent, told] =
        ModifyOf(dev, mul, ListedProgram(1, 0, std::string(kMaxNameChars + 1, 'N')), QStringLiteral("NEWS"));
    EXPECT_EQ(sent, ListedProgram(1, 0, "NEWS"));
    EXPECT_TRUE(told.isEmpty());
}

}  // namespace
}  // namespace vek::test
