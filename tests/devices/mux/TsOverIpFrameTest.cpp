// The TS-over-IP gateway frame against its emulated unit: the parameter
// block and its Set that awaits nothing, encryption and password beside it,
// what a missing reply leaves, the bitrate status and the class check.
#include "devices/mux/TfmTsOverIp.h"

#include "frames/SideValues.h"
#include "support/qt/FramePoll.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/IpGatewayTxUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/LineChart.h"
#include "widgets/RadioGroup.h"
#include "widgets/TIPEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

const Bytes kTsGet{0x47, 0x49, 0x03};
const Bytes kTsSet{0x47, 0x49, 0x04};
const Bytes kTsEncryptSet{0x47, 0x49, 0x14};
const Bytes kTsPasswordSet{0x47, 0x49, 0x16};
// Wait for replies that are known not to come; it keeps the tests of a silent unit short.
constexpr int kTsSilentWaitMs = 50;

// Loses the requests that begin with one of the prefixes.
class LosingJudge : public RequestJudge {
public:
    explicit LosingJudge(std::vector<Bytes> lost) : lost_(std::move(lost)) {}
    RequestFate Judge(const Bytes& request, bool silent) override
    {
        // A silenced unit takes precedence over the prefixes. With no prefixes, a request to a
        // unit that is not silent is answered.
        if (silent)
            return RequestFate::Silenced;
        for (const Bytes& prefix : lost_)
            if (StartsWith(request, prefix))
                return RequestFate::RequestLost;
        return RequestFate::Answered;
    }

private:
    std::vector<Bytes> lost_;
};

// Ties a frame to an emulated gateway unit that is selected and addressed before each test. The
// unit gets a plain pointer to a judge, so the judges are declared ahead of it and are destroyed
// after it; the frame comes last and goes first, while its unit is still there.
class TsOverIpFrameTest : public ::testing::Test {
protected:
    TsOverIpFrameTest()
    {
        selection.selectUnit(TfmTsOverIp::kTreeKind, unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetAddress(unit.ip(), unit.port());
        // The waits are set one by one because a test that expects silence shortens just the one
        // it needs.
        frame.sideTimeoutMs = kAnsweredWaitMs;
        frame.statusTimeoutMs = kAnsweredWaitMs;
        frame.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
    }
    std::vector<Bytes> sentWith(const Bytes& head)
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (StartsWith(r.bytes, head))
                out.push_back(r.bytes);
        return out;
    }
    // The frame's Set leaves without a wait: the test waits for it to land.
    void awaitParameterSets(std::size_t n)
    {
        // n counts from the last clearing of the log, so a second Set without one needs 2. A
        // failed ASSERT leaves just this helper; the at(0) that follows in the tests then throws
        // rather than reading past the end.
        ASSERT_TRUE(unit.device().waitForRequestsWith(kTsSet, n, std::chrono::milliseconds(kAnsweredWaitMs)));
    }

    LosingJudge sideReadsLost{{{0x47, 0x49, 0x13}, {0x47, 0x49, 0x15}}};  // outlive the unit
    LosingJudge nothingLost{{}};
    LosingJudge passwordWriteLost{{kTsPasswordSet}};
    HeadEndUnit unit{TsOverIpUnit()};
    SelectionDouble selection;
    TfmTsOverIp frame{nullptr};
};

}  // namespace

TEST_F(TsOverIpFrameTest, GetShowsTheBlockEncryptionAndPassword)
{
    // Behind the head come four address bytes, the port 34 12, low byte first, so 0x1234 = 4660,
    // then direction 2 and protocol 1. Encryption and password come from replies of their own.
    unit.AnswerAlso(kTsGet, B({0x47, 0x49, 0x03, 0x01, 0x02, 0x03, 0x04, 0x34, 0x12, 0x02, 0x01}));
    frame.btnGet->click();
    EXPECT_EQ(frame.ipStream->GetIP(), 0x01020304u);
    EXPECT_EQ(frame.edtPort->text(), "4660");
    EXPECT_EQ(frame.rgDirection->itemText(frame.rgDirection->itemIndex()), "IP2ASI");
    EXPECT_EQ(frame.rgProtocol->itemText(frame.rgProtocol->itemIndex()), "RTP");
    EXPECT_TRUE(frame.chkEncrypt->isChecked());
    EXPECT_EQ(frame.edtPassword->text(), "secret");
    EXPECT_TRUE(frame.PasswordKnown());
    EXPECT_TRUE(frame.btnSet->isEnabled());
}

TEST_F(TsOverIpFrameTest, ADirectionOrProtocolNoItemHasShowsUnknownAndGoesBackAsRead)
{
    // Neither direction value has an item, nor has protocol 9, so both groups stand at -1 with
    // nothing chosen.
    for (std::uint8_t direction : {0, 4}) {
        SCOPED_TRACE(direction);
        const Bytes block = B({1, 2, 3, 4, 0, 0, direction, 9});
        const auto withHead = [&block](Bytes head) {
            head.insert(head.end(), block.begin(), block.end());
            return head;
        };
        unit.AnswerAlso(kTsGet, withHead(kTsGet));
        frame.btnGet->click();
        EXPECT_EQ(frame.rgDirection->itemIndex(), -1);
        EXPECT_EQ(frame.rgProtocol->itemIndex(), -1);

        unit.device().clearReceived();
        frame.btnSet->click();
        awaitParameterSets(1);
        // The bytes of direction and protocol return unchanged, 0 and 9 in the first round.
        // Putting some item's value there would alter a unit whose setting the frame cannot name.
        EXPECT_EQ(sentWith(kTsSet).at(0), withHead(kTsSet));
    }
}

TEST_F(TsOverIpFrameTest, SetSendsTheBlockThenEncryptionThenTheZeroFilledPassword)
{
    frame.btnGet->click();
    frame.edtPort->setText("1234");
    frame.chkEncrypt->setChecked(false);
    frame.edtPassword->clear();
    frame.btnSet->click();
    awaitParameterSets(1);

    const Bytes block = sentWith(kTsSet).at(0);
    // 1234 is 0x04D2 and goes as D2 04; the other bytes are the ones read, as just the port was
    // edited.
    EXPECT_EQ(block, B({0x47, 0x49, 0x04, 0xEF, 0x01, 0x01, 0x31, 0xD2, 0x04, 0x03, 0x02}));
    EXPECT_EQ(sentWith(kTsEncryptSet), std::vector<Bytes>{B({0x47, 0x49, 0x14, 0x00})});
    Bytes emptyPassword{0x47, 0x49, 0x16};
    // Three head bytes and 255 for the password. Filling with zeros leaves nothing of a longer old
    // password behind.
    emptyPassword.resize(258, 0);
    EXPECT_EQ(sentWith(kTsPasswordSet), std::vector<Bytes>{emptyPassword});

    // The unit kept what was sent: a new Get shows it.
    frame.edtPort->setText("1");
    frame.btnGet->click();
    EXPECT_EQ(frame.edtPort->text(), "1234");
    EXPECT_FALSE(frame.chkEncrypt->isChecked());
    EXPECT_EQ(frame.edtPassword->text(), "");
}

TEST_F(TsOverIpFrameTest, NoReplyToGetChangesNothingAndSetStaysShut)
{
    frame.Block().Exchange().getTimeoutMs = kTsSilentWaitMs;
    unit.SetSilent(true);
    frame.edtPort->setText("77");
    {
        DialogScript dialogs;
        frame.btnGet->click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    }
    EXPECT_EQ(frame.edtPort->text(), "77");
    EXPECT_FALSE(frame.btnSet->isEnabled());
    ASSERT_TRUE(unit.device().waitForRequestsWith(kTsGet, 1, std::chrono::milliseconds(kAnsweredWaitMs)));
    EXPECT_EQ(unit.device().receivedCount(), 1u) << "nothing asked beyond the block";
}

TEST_F(TsOverIpFrameTest, AMissingEncryptionOrPasswordReplyIsUnknownAndLeftOutOfSet)
{
    unit.SetJudge(&sideReadsLost);
    frame.sideTimeoutMs = kTsSilentWaitMs;
    // Stands for a leftover text: kept after the failed read, it would pass for the unit's
    // password and be sent.
    frame.edtPassword->setText("old");
    frame.btnGet->click();
    EXPECT_EQ(frame.chkEncrypt->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(frame.PasswordKnown());
    EXPECT_EQ(frame.edtPassword->text(), "");
    EXPECT_EQ(frame.edtPassword->placeholderText(), UnknownText());

    frame.btnSet->click();
    awaitParameterSets(1);
    EXPECT_TRUE(sentWith(kTsEncryptSet).empty());
    EXPECT_TRUE(sentWith(kTsPasswordSet).empty());

    // The operator's own text is known and goes out.
    frame.edtPassword->setFocus();
    frame.edtPassword->clear();
    // Typed as key events, because QLineEdit emits textEdited for typing and not for setText().
    QTest::keyClicks(frame.edtPassword, "pw");
    EXPECT_TRUE(frame.PasswordKnown());
    frame.btnSet->click();
    awaitParameterSets(2);
    const std::vector<Bytes> passwords = sentWith(kTsPasswordSet);
    ASSERT_EQ(passwords.size(), 1u);
    EXPECT_EQ(Bytes(passwords[0].begin() + 3, passwords[0].begin() + 6), B({'p', 'w', 0}));
}

// A password write the unit does not answer is a failed Set, told as such.
TEST_F(TsOverIpFrameTest, AnUnansweredPasswordWriteIsASettingFailure)
{
    frame.btnGet->click();
    ASSERT_TRUE(frame.PasswordKnown());
    frame.sideTimeoutMs = kTsSilentWaitMs;
    struct Case {
        const char* what;
        LosingJudge* judge;
        QStringList told;
    };
    // The answered round shows that the message comes from the lost write and not from every Set.
    for (const Case& c : {Case{"answered", &nothingLost, {}},
                          Case{"password write lost", &passwordWriteLost, {"Setting failure"}}}) {
        SCOPED_TRACE(c.what);
        unit.SetJudge(c.judge);
        DialogScript dialogs;
        frame.btnSet->click();
        EXPECT_EQ(dialogs.messageTexts(), c.told);
    }
}

TEST_F(TsOverIpFrameTest, APortOrPasswordThatDoesNotFitIsRefusedBeforeAnythingIsSent)
{
    frame.btnGet->click();
    const std::size_t before = unit.device().receivedCount();
    struct Case {
        const char* what;
        QString port;
        QString password;
    };
    // A port has 16 bits, so 65535 is the last; the password field has 255 bytes, one less than
    // the second case needs; U+4E2D has no Latin-1 byte at all.
    const Case cases[] = {
        {"port above 65535", "65536", "ok"},
        {"256 characters", "1234", QString(256, QLatin1Char('a'))},
        {"outside Latin-1", "1234", QStringLiteral("\u4e2d")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.edtPort->setText(c.port);
        // 32767 is QLineEdit's default limit. A smaller one would cut the 256 characters down
        // before Set could refuse them.
        frame.edtPassword->setMaxLength(32767);
        frame.edtPassword->setText(c.password);
        DialogScript dialogs;
        frame.btnSet->click();
        EXPECT_EQ(dialogs.messages().size(), 1u);
    }
    // The password is checked before the parameter block goes out, so a refusal leaves no
    // half-written settings.
    EXPECT_EQ(unit.device().receivedCount(), before);
}

TEST_F(TsOverIpFrameTest, StatusShowsWholeMbpsAndAMissingReplyChangesNothing)
{
    PollOnce(frame);
    EXPECT_EQ(frame.edtIP2ASI->text(), "38 mbps");
    EXPECT_EQ(frame.edtASI2IP->text(), "0 mbps");
    // After one poll the series already has its full count, with the new rate as its last point at
    // x = kChartPoints.
    ASSERT_EQ(frame.Series1->count(), TfmTsOverIp::kChartPoints);
    EXPECT_EQ(frame.Series1->points().back(), QPointF(TfmTsOverIp::kChartPoints, 38));
    EXPECT_EQ(frame.Series2->points().back(), QPointF(TfmTsOverIp::kChartPoints, 0));

    frame.statusTimeoutMs = kTsSilentWaitMs;
    unit.AnswerAlso({0x47, 0x49, 0x05}, B({0x47, 0x49, 0x05, 0x00, 0x00, 0x94}));  // cut short
    const QList<QPointF> before = frame.Series1->points();
    // One poll meets the cut reply and the next, below, none at all; both must leave the last
    // rates standing.
    PollOnce(frame);
    unit.SetSilent(true);
    PollOnce(frame);
    EXPECT_EQ(frame.edtIP2ASI->text(), "38 mbps");
    EXPECT_EQ(frame.Series1->points(), before);
}

TEST_F(TsOverIpFrameTest, AnotherUnitShowsNoRatesOfTheLastOne)
{
    PollOnce(frame);
    ASSERT_EQ(frame.edtIP2ASI->text(), "38 mbps");
    frame.SetAddress(unit.ip(), unit.port());  // the same unit: nothing changes
    EXPECT_EQ(frame.edtIP2ASI->text(), "38 mbps");

    // With a new address the old rates would be taken for this unit's, so the texts are emptied
    // and the points set to kNoRate; the number of points stays.
    frame.SetAddress("127.0.0.9", unit.port());
    EXPECT_EQ(frame.edtIP2ASI->text(), "");
    EXPECT_EQ(frame.edtASI2IP->text(), "");
    ASSERT_EQ(frame.Series1->count(), TfmTsOverIp::kChartPoints);
    for (ChartSeries* s : {frame.Series1, frame.Series2})
        for (const QPointF& p : s->points())
            EXPECT_EQ(p.y(), TfmTsOverIp::kNoRate);
}

TEST_F(TsOverIpFrameTest, ActivationRestartsTheChart)
{
    // Puts a rate into the chart, so there is something for the activation to clear.
    PollOnce(frame);
    frame.SetActive(true);
    frame.SetActive(false);
    ASSERT_EQ(frame.Series2->count(), TfmTsOverIp::kChartPoints);
    for (ChartSeries* s : {frame.Series1, frame.Series2})
        for (const QPointF& p : s->points())
            EXPECT_EQ(p.y(), TfmTsOverIp::kNoRate);
}

TEST(TsOverIpCheck, TheUnitIsTheOneWithItsClassInByte2)
{
    struct Case {
        Bytes reply;
        bool ours;
    };
    // The reply must be long enough to have byte 2, begin with 47 0F and carry 0x49 there. The
    // others fail on the class, the length and the second byte.
    const Case cases[] = {
        {B({0x47, 0x0F, 0x49, 0x00}), true},
        {B({0x47, 0x0F, 0x48, 0x00}), false},
        {B({0x47, 0x0F}), false},
        {B({0x47, 0x10, 0x49}), false},
    };
    for (const Case& c : cases) {
        FakeDevice dev;
        dev.replyTo({0x47, 0x0F}, c.reply);
        TfmTsOverIp frame(nullptr);
        frame.checkTimeoutMs = kAnsweredWaitMs;
        EXPECT_EQ(frame.CheckDeviceType(dev.ip(), dev.port()), c.ours);
    }
    HeadEndUnit unit(TsOverIpUnit());
    TfmTsOverIp frame(nullptr);
    frame.checkTimeoutMs = kAnsweredWaitMs;
    EXPECT_TRUE(frame.CheckDeviceType(unit.ip(), unit.port()));
}
