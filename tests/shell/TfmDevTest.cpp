/*
 * Drives the base device frame through a probe that records calls to its hooks. The first tests
 * set the address and flags and call the timer's handler by hand, with the process-wide registry
 * deciding whether the device counts as online. The later ones run the common commands against a
 * scripted unit: the fixture gives the frame the unit's address, a test installs replies, and the
 * received datagrams are compared byte by byte. Taking the recorded calls empties the record, so a
 * test often takes once to discard its setup before checking a step.
 */
#include "ProbeFrame.h"

#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kFrameType = 0x75;

// The online registry is process-wide: every test leaves it as it found it.
class OnlineRegistryGuard {
public:
    ~OnlineRegistryGuard()
    {
        // Pairs a test already took offline are still listed here; removing an absent pair just
        // returns false.
        for (const auto& [ip, type] : added_)
            GetDevMange().Remove(ip, type);
    }
    void online(const std::string& ip, int type)
    {
        // Add returns false for a pair that was online before, so it is not noted and the
        // destructor leaves it alone.
        if (GetDevMange().Add(ip, type))
            added_.emplace_back(ip, type);
    }
    void offline(const std::string& ip, int type) { GetDevMange().Remove(ip, type); }

private:
    std::vector<std::pair<std::string, int>> added_;
};

}  // namespace

TEST(TfmDev, StartsInactiveOfflineWithAStoppedOneSecondTimer)
{
    ProbeFrame frame(nullptr, kFrameType);
    EXPECT_FALSE(frame.Timer1->isActive());
    EXPECT_EQ(frame.Timer1->interval(), 1000);
    EXPECT_FALSE(frame.IsActive());
    EXPECT_FALSE(frame.IsOnline());
    EXPECT_EQ(frame.MainInterface(), nullptr);
    EXPECT_EQ(frame.GetIp(), "");
    EXPECT_EQ(frame.GetPort(), 0);
}

TEST(TfmDev, SetAddressReportsOnlyRealChanges)
{
    struct Step {
        const char* what;
        std::string ip;
        int port;
        bool changed;
        std::string storedIp;
    };
    // The last two rows pass a text of 16 characters, stored as its first 15. The repeat counts as
    // no change although the given text differs from the stored one, so the comparison has to
    // allow for the cut.
    const Step steps[] = {
        {"first address", "192.168.1.10", 5000, true, "192.168.1.10"},
        {"same text and port", "192.168.1.10", 5000, false, "192.168.1.10"},
        {"a prefix of the stored text", "192.168.1.1", 5000, true, "192.168.1.1"},
        {"port alone", "192.168.1.1", 5001, true, "192.168.1.1"},
        {"longer than 15 characters is cut", "192.168.100.1001", 5001, true, "192.168.100.100"},
        {"the same long text again", "192.168.100.1001", 5001, false, "192.168.100.100"},
    };
    ProbeFrame frame;
    for (const Step& s : steps) {
        frame.SetAddress(s.ip, s.port);
        const QStringList calls = frame.take();
        EXPECT_EQ(calls.contains("OnAddressChanged 1"), s.changed) << s.what;
        // SetAddress leaves one recorded call when nothing changed and two when something did.
        EXPECT_EQ(calls.size(), s.changed ? 2 : 1) << s.what << ": " << calls.join(", ").toStdString();
        EXPECT_EQ(frame.GetIp(), s.storedIp) << s.what;
        EXPECT_EQ(frame.GetPort(), s.port) << s.what;
    }
}

TEST(TfmDev, SetActiveRunsTheTimerExactlyWhileActive)
{
    OnlineRegistryGuard registry;
    ProbeFrame frame(nullptr, kFrameType);
    frame.SetAddress("10.0.0.5", 5000);

    frame.SetActive(true);
    ASSERT_TRUE(frame.Timer1->isActive());
    // A restarted QTimer can get a new id, so an unchanged id shows that it was left running.
    const int timerId = frame.Timer1->timerId();
    frame.SetActive(true);
    EXPECT_EQ(frame.Timer1->timerId(), timerId) << "a second activation must not restart the timer";

    registry.online("10.0.0.5", kFrameType);
    frame.Timer1Timer();
    ASSERT_TRUE(frame.IsOnline());
    frame.take();

    // Deactivated while the device answers: the timer stops, and no offline
    // edge fires, neither now nor later, since no tick runs.
    frame.SetActive(false);
    EXPECT_FALSE(frame.Timer1->isActive());
    EXPECT_TRUE(frame.IsOnline());
    EXPECT_FALSE(frame.take().contains("OnOffline"));
}

TEST(TfmDev, SetOnlineStoresTheFlagAndLeavesTheTimerToTheActiveFlag)
{
    ProbeFrame frame;
    frame.SetOnline(true);
    EXPECT_TRUE(frame.IsOnline());
    EXPECT_FALSE(frame.Timer1->isActive()) << "an inactive frame does not poll";

    frame.SetActive(true);
    frame.SetOnline(false);
    EXPECT_FALSE(frame.IsOnline());
    EXPECT_TRUE(frame.Timer1->isActive());
    EXPECT_TRUE(frame.take().filter("OnO").isEmpty()) << "SetOnline fires no edge";
}

TEST(TfmDev, PollTimerRefreshesWhileOnlineAndFiresEachEdgeOnce)
{
    OnlineRegistryGuard registry;
    ProbeFrame frame(nullptr, kFrameType);
    frame.SetAddress("10.0.0.6", 5000);
    frame.SetActive(true);
    frame.take();

    struct Tick {
        const char* what;
        bool deviceOnline;
        QStringList calls;
    };
    // The rows build on each other: a tick compares the registry with the flag left by the tick
    // before, and an edge fires where the two differ.
    const Tick ticks[] = {
        {"still offline", false, {}},
        {"comes online: refresh first, then the edge", true, {"RefreshStatus", "OnOnline"}},
        {"stays online", true, {"RefreshStatus"}},
        {"goes offline", false, {"OnOffline"}},
        {"stays offline", false, {}},
    };
    for (const Tick& t : ticks) {
        if (t.deviceOnline)
            registry.online("10.0.0.6", kFrameType);
        else
            registry.offline("10.0.0.6", kFrameType);
        frame.Timer1Timer();
        EXPECT_EQ(frame.take(), t.calls) << t.what;
        EXPECT_EQ(frame.IsOnline(), t.deviceOnline) << t.what;
    }

    // Offline and online again between two ticks: no edge at all.
    registry.online("10.0.0.6", kFrameType);
    frame.Timer1Timer();
    frame.take();
    registry.offline("10.0.0.6", kFrameType);
    registry.online("10.0.0.6", kFrameType);
    // The flag still says online from the last tick and the registry says so again, so this tick
    // finds no difference.
    frame.Timer1Timer();
    EXPECT_EQ(frame.take(), QStringList{"RefreshStatus"});
}

TEST(TfmDev, OnlineIsJudgedByAddressAndTypeCode)
{
    OnlineRegistryGuard registry;
    ProbeFrame frame(nullptr, kFrameType);
    frame.SetAddress("10.0.0.7", 5000);
    // One entry has the right address but type 0x76, the other the right type at another address;
    // neither may count for this frame.
    registry.online("10.0.0.7", kFrameType + 1);
    registry.online("10.0.0.8", kFrameType);
    EXPECT_FALSE(frame.IsDeviceOnline());
    registry.online("10.0.0.7", kFrameType);
    EXPECT_TRUE(frame.IsDeviceOnline());
}

// --- the common commands against a scripted unit ------------------------------

namespace {

class TfmDevCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.SetAddress(dev.ip(), dev.port());
        frame.SetCommonCommandTimeout(kAnsweredWaitMs);
    }
    // A silent unit's wait is short: the test sits through it.
    void Silence()
    {
        // The empty prefix covers every request. A reply added after this call is still given,
        // which the short version reply relies on.
        dev.clearRules();
        dev.silentTo({});
        frame.SetCommonCommandTimeout(150);
    }
    FakeDevice dev;
    ProbeFrame frame{nullptr, 0x4A};
};

}  // namespace

TEST_F(TfmDevCommands, TwoByteCommandsSendTheirCodeAndReturnTheReplyLength)
{
    struct Case {
        const char* what;
        int (TfmDev::*op)();
        int code;
    };
    const Case cases[] = {
        {"factory setting", &TfmDev::FactorySetting, 0x0B},
        {"restart", &TfmDev::Restart, 0x15},
        {"remote save", &TfmDev::RemoteSave, 0x09},
    };
    for (const Case& c : cases) {
        dev.clearRules();
        dev.clearReceived();
        // The silent half of the previous case left a wait of 150 ms behind.
        frame.SetCommonCommandTimeout(kAnsweredWaitMs);
        // The reply is the request with one byte added, so two bytes sent come back as three, the
        // length the command returns.
        dev.onAny(FakeDevice::Echo(B({0x00})));
        EXPECT_EQ((frame.*c.op)(), 3) << c.what;
        ASSERT_EQ(dev.received().size(), 1u) << c.what;
        EXPECT_EQ(dev.received()[0].bytes, B({0x47, c.code})) << c.what << ": no type byte";

        Silence();
        EXPECT_EQ((frame.*c.op)(), -1) << c.what << " without a reply";
    }
}

TEST_F(TfmDevCommands, ReadVersionTakesHardwareAndSoftwareFromTheReply)
{
    // The value -5 matches no expected result, so an output left unwritten shows up. Without a
    // reply both outputs must become 0.
    int hardware = -5;
    int software = -5;
    dev.replyTo(B({0x47, 0x97}), B({0x47, 0x97, 0x12, 0x05}));
    EXPECT_EQ(frame.ReadVersion(hardware, software), 0x12);
    EXPECT_EQ(hardware, 0x12);
    EXPECT_EQ(software, 0x05);
    EXPECT_EQ(dev.received().back().bytes, B({0x47, 0x97}));

    Silence();
    hardware = software = -5;
    EXPECT_LE(frame.ReadVersion(hardware, software), 0);
    EXPECT_EQ(hardware, 0);
    EXPECT_EQ(software, 0);

    // A reply that stops short: what it carried, no stale request bytes.
    dev.replyTo(B({0x47, 0x97}), B({0x47, 0x97, 0x12}));
    hardware = software = -5;
    // Three bytes carry the hardware number at index 2 and nothing at index 3, so software becomes
    // 0 while the call still returns the hardware number.
    EXPECT_EQ(frame.ReadVersion(hardware, software), 0x12);
    EXPECT_EQ(hardware, 0x12);
    EXPECT_EQ(software, 0);
}

TEST_F(TfmDevCommands, ConfigurationFilesGoToAndComeFromTheFramesDevice)
{
    const Bytes transfer = B({0xA1, 0xA2, 0xA3, 0xA4});
    const Bytes blob = B({1, 2, 3, 4, 5});
    // Download: start reply {any, transfer, size}, block 0 with the data, then the end.
    Bytes start = B({0x00});
    // The unit chooses the four transfer bytes, and the later requests start their copy of them
    // after the block number. The size 5 follows, high byte first.
    start.insert(start.end(), transfer.begin(), transfer.end());
    start.insert(start.end(), {0, 0, 0, 5});
    Bytes block = B({0x01});
    block.insert(block.end(), transfer.begin(), transfer.end());
    block.insert(block.end(), blob.begin(), blob.end());
    // Each rule names how a request begins: the start, the request for block 0, then the one for
    // block 1. All five bytes fit in block 0, so block 1 is answered by the end mark 0x02.
    dev.replyTo(B({0x47, 0xB0, 0x00, 0x00}), start);
    dev.replyTo(B({0x00, 0x00, 0xA1}), block);
    dev.replyTo(B({0x00, 0x01, 0xA1}), B({0x02}));

    QTemporaryDir dir;
    const QString path = dir.filePath("unit.cfg");
    frame.SaveConfigFile(path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("\x01\x02\x03\x04\x05", 5));
    saved.close();

    // Upload of the same file: the unit asks for block 0, then acknowledges block 1.
    dev.clearReceived();
    Bytes next0 = B({0x00, 0x00});
    next0.insert(next0.end(), transfer.begin(), transfer.end());
    Bytes next1 = B({0x00, 0x01});
    next1.insert(next1.end(), transfer.begin(), transfer.end());
    // The announcement is answered by asking for block 0; the data block, known by 0x01 and the
    // first transfer byte, by asking for block 1.
    dev.replyTo(B({0x47, 0xB1}), next0);
    dev.replyTo(B({0x01, 0xA1}), next1);
    frame.LoadConfigFile(path);
    // The closing datagram has no scripted reply, so it may still be on its way when
    // LoadConfigFile returns.
    ASSERT_TRUE(dev.waitForRequests(3, std::chrono::milliseconds(500)));
    const auto received = dev.received();
    EXPECT_EQ(received[0].bytes, B({0x47, 0xB1, 0x02, 0x58, 0, 0, 0, 5}));
    Bytes data = B({0x01});
    data.insert(data.end(), transfer.begin(), transfer.end());
    data.insert(data.end(), blob.begin(), blob.end());
    EXPECT_EQ(received[1].bytes, data);
    EXPECT_EQ(received[2].bytes, B({0x02, 0xA1, 0xA2, 0xA3, 0xA4}));
}

TEST_F(TfmDevCommands, CheckDeviceTypeComparesTheIdentityTypeCode)
{
    // Echo puts the two request bytes in front, so index 4 here is index 6 of the reply, where
    // 0x4A also stands in the fixed reply below.
    Bytes identity(28, 0);
    identity[4] = 0x4A;  // type code, low byte first
    dev.onPrefix(B({0x47, 0x0F}), FakeDevice::Echo(identity));
    EXPECT_TRUE(frame.CheckDeviceType(dev.ip(), dev.port()));
    EXPECT_EQ(dev.received().back().bytes, B({0x47, 0x0F}));

    ProbeFrame other(nullptr, 0x4B);
    EXPECT_FALSE(other.CheckDeviceType(dev.ip(), dev.port()));

    // Another header is no identity.
    dev.onPrefix(B({0x47, 0x0F}), FakeDevice::Fixed(B({0x47, 0x0E, 0, 0, 0, 0, 0x4A, 0})));
    // The type code is right and in its place; the second byte, 0x0E instead of 0x0F, is what
    // makes the check fail.
    EXPECT_FALSE(frame.CheckDeviceType(dev.ip(), dev.port()));
}

TEST_F(TfmDevCommands, SilentDeviceNeverMatchesEvenAFrameWithoutATypeCode)
{
    const IdentityWaitScope shortWait(150);
    dev.silentTo({});
    // With type code 0, an identity left at zero for want of a reply would match, so silence has
    // to be told apart from a code of 0.
    ProbeFrame base(nullptr, 0);
    EXPECT_FALSE(base.CheckDeviceType(dev.ip(), dev.port()));
    EXPECT_FALSE(frame.CheckDeviceType(dev.ip(), dev.port()));
}
