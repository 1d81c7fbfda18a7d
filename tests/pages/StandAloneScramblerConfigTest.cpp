/*
 * These tests drive the configuration page object against an emulated scrambler and judge it by
 * the datagrams the unit recorded, the text left in the edits and the messages shown. Read fills
 * the channel controls, and BitBtn21Click checks them and sends the block, then the protocol
 * versions. Tests that inspect a confirm first read the unit and clear its record, so that only
 * the confirm's own traffic is compared. The writes await nothing, so barrier() has to run before
 * writes() is trusted to hold them. DialogScript collects the messages raised while it is in
 * scope.
 */
#include "pages/StandAloneScramblerConfig.h"

#include "frames/UnitAddress.h"
#include "support/DeviceTest.h"
#include "support/TestWaits.h"
#include "support/emulator/StandAloneScramblerUnit.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

class ScramblerConfigTest : public ::testing::Test {
protected:
    // The address is filled in only after config has been built from it, so the page object has to
    // look the address up when it sends, not when it is constructed.
    explicit ScramblerConfigTest(bool twoChannels = false) : unit(StandAloneScramblerUnit(twoChannels))
    {
        address.Set(unit.ip(), unit.port());
        config.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        config.Versions().timeoutMs = kAnsweredWaitMs;
    }

    // Takes the channel number as the messages print it, 1 to 4. Passing 0 would wrap to a huge
    // index.
    ScramblerChannelControls& ch(int n) { return config.channels[static_cast<std::size_t>(n - 1)]; }
    // Picks the block writes (47 40 04) and the version writes (47 40 0B 01) out of the unit's
    // record, in order of arrival. Version reads (47 40 0B 00) and block reads are left out, so
    // the reads made by barrier() never count as writes.
    std::vector<Bytes> writes()
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (r.bytes.size() >= 4 && r.bytes[0] == 0x47 && r.bytes[1] == 0x40 &&
                (r.bytes[2] == 0x04 || (r.bytes[2] == 0x0B && r.bytes[3] == 0x01)))
                out.push_back(r.bytes);
        return out;
    }
    // An answered request after the writes, which await nothing.
    void barrier() { config.Read(); }

    // Declaration order matters: config is built from address, so address must come before it and
    // outlive it.
    HeadEndUnit unit;
    FixedUnitAddress address;
    StandAloneScramblerConfig config{address, nullptr};
};

class TwoChannelScramblerTest : public ScramblerConfigTest {
protected:
    TwoChannelScramblerTest() : ScramblerConfigTest(true) {}
};

// Puts the three header bytes of a block write before the block, so block offset n is found at
// datagram index n + 3.
Bytes ScramblerWrite(const Bytes& block)
{
    Bytes out{0x47, 0x40, 0x04};
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

}  // namespace

TEST_F(ScramblerConfigTest, ReadShowsEveryChannelAndAnUnchangedConfirmSendsTheBlockBack)
{
    ASSERT_TRUE(config.Read());
    EXPECT_EQ(config.ChannelCount(), 4);
    EXPECT_EQ(ch(1).edtEcmgIp->text(), "192.168.2.1") << "dotted order";
    EXPECT_EQ(ch(1).edtSuper_CAS_ID->text(), "4A000001");
    EXPECT_EQ(ch(1).edtEcmgPort->text(), "8001");
    EXPECT_EQ(ch(1).edtEmmPid->text(), "101");
    EXPECT_EQ(ch(1).cbEmmgCommType->currentText(), "UDP");
    EXPECT_EQ(ch(1).edtEmmgUdpPort->text(), "7001") << "byte 20 picks the edit";
    EXPECT_TRUE(ch(1).edtEmmgTcpPort->text().isEmpty());
    EXPECT_EQ(ch(4).edtEmmgTcpPort->text(), "6004");
    EXPECT_TRUE(ch(1).cbEnable->isChecked());
    EXPECT_FALSE(ch(2).cbEnable->isChecked());
    EXPECT_EQ(config.edtScramblerOutputStream->text(), "38.5");
    EXPECT_EQ(config.edtCryptoPeriod->text(), "10");
    EXPECT_EQ(ch(2).cbProtocol_version->currentText(), "3");

    unit.device().clearReceived();
    ASSERT_TRUE(config.BitBtn21Click());
    barrier();
    // The block goes first, then one version byte per channel: 2, 3, 2, 3, the second of which is
    // the "3" shown for channel 2 above.
    EXPECT_EQ(writes(), (std::vector<Bytes>{ScramblerWrite(StandAloneScramblerBlock()),
                                            B({0x47, 0x40, 0x0B, 0x01, 2, 3, 2, 3})}))
        << "bytes 16-19 and 118-119 of every channel go back as read";
}

TEST_F(ScramblerConfigTest, AVersionWriteTheUnitDoesNotTakeIsASettingFailure)
{
    // Without a good read the confirm would stop before sending, and the version write under test
    // would never go out.
    ASSERT_TRUE(config.Read());
    std::vector<SideRow> rows = config.Versions().Rows();
    rows.at(0).Wait(100);  // the unanswered case sits through it
    config.Versions().SetRows(rows);
    // Three ways for the version write to fail: no reply at all, a reply with FF where the request
    // has 01, and a reply that ends before the command byte.
    const std::pair<const char*, FakeDevice::Responder> cases[] = {
        {"unanswered", FakeDevice::Silent()},
        {"refused", FakeDevice::Fixed(B({0x47, 0x40, 0x0B, 0xFF}))},
        {"answered short", FakeDevice::Fixed(B({0x47, 0x40}))},
    };
    for (const auto& [what, reply] : cases) {
        unit.device().onPrefix(B({0x47, 0x40, 0x0B, 0x01}), reply);
        // A fresh script for each case keeps one case's message from being counted in the next.
        DialogScript dialogs;
        EXPECT_FALSE(config.BitBtn21Click()) << what;
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"}) << what;
    }
}

TEST_F(ScramblerConfigTest, ConfirmWritesTheEditedChannelFieldsLittleEndian)
{
    ASSERT_TRUE(config.Read());
    ch(2).edtEcmgIp->setText("10.1.2.3");
    ch(2).cbEmmgCommType->setCurrentIndex(1);
    ch(2).edtEmmgUdpPort->setText("64000");
    ch(3).edtSuper_CAS_ID->setText("1234ABCD");
    config.edtScramblerOutputStream->setText("12.5");
    unit.device().clearReceived();
    ASSERT_TRUE(config.BitBtn21Click());
    barrier();
    // Index 0 is the block write; the version write follows it.
    const Bytes sent = writes().at(0);
    // Cuts n bytes at a block offset, skipping the three header bytes.
    const auto at = [&](std::size_t offset, std::size_t n) {
        return Bytes(sent.begin() + 3 + static_cast<std::ptrdiff_t>(offset),
                     sent.begin() + 3 + static_cast<std::ptrdiff_t>(offset + n));
    };
    // A channel takes 120 bytes, with channel 2 at 120 and channel 3 at 280. The bytes from 240 to
    // 279 between them are no channel's; the output stream rate sits there at 272. The address is
    // sent in dotted order, unlike the numbers below.
    EXPECT_EQ(at(120, 4), B({10, 1, 2, 3}));
    // 64000 is 0xFA00, sent low byte first as 00 FA.
    EXPECT_EQ(at(120 + 14, 2), B({0x00, 0xFA}));
    EXPECT_EQ(at(120 + 20, 1), B({1}));
    EXPECT_EQ(at(280 + 4, 4), B({0xCD, 0xAB, 0x34, 0x12}));
    // The rate is sent in thousandths: 12.5 becomes 12500, which is 0x30D4, low byte first in four
    // bytes.
    EXPECT_EQ(at(272, 4), B({0xD4, 0x30, 0, 0}));
}

TEST_F(TwoChannelScramblerTest, ATwoChannelReplyFillsAndSendsTwoChannels)
{
    // Set before the read, to show that a two-channel reply leaves the controls of channels 3 and
    // 4 alone.
    ch(3).edtEcmgIp->setText("kept");
    ASSERT_TRUE(config.Read());
    EXPECT_EQ(config.ChannelCount(), 2);
    EXPECT_EQ(ch(2).edtEcmgIp->text(), "192.168.2.2");
    EXPECT_EQ(ch(3).edtEcmgIp->text(), "kept") << "channels 3 and 4 are not the unit's";
    unit.device().clearReceived();
    ASSERT_TRUE(config.BitBtn21Click()) << "channel 3's text is not checked: it is not sent";
    barrier();
    Bytes block = StandAloneScramblerBlock();
    // 280 bytes end exactly where channel 3 would begin, so this is the four-channel block without
    // its last two channels.
    block.resize(280);
    EXPECT_EQ(writes().at(0), ScramblerWrite(block));
}

TEST_F(ScramblerConfigTest, AFailedReadKeepsTheLastGoodBlockAndConfirmNeedsOne)
{
    // Before any good read nothing is sent.
    unit.SetSilent(true);
    // The silent unit makes each wait run to its end, so both are cut short here and restored
    // before the unit has to answer.
    config.Block().Exchange().getTimeoutMs = 50;
    config.Versions().timeoutMs = 50;
    EXPECT_FALSE(config.Read());
    {
        DialogScript dialogs;
        EXPECT_FALSE(config.BitBtn21Click());
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Read the unit's value first: nothing was sent."});
    }
    for (ScramblerChannelControls& c : config.channels)
        EXPECT_EQ(c.cbProtocol_version->currentIndex(), -1) << "unknown, not 0";
    unit.SetSilent(false);
    // The failed reads may be in the record; what matters is that no write is.
    EXPECT_TRUE(unit.device().received().empty() || writes().empty());

    config.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
    config.Versions().timeoutMs = kAnsweredWaitMs;
    ASSERT_TRUE(config.Read());
    // The block request is now answered with 47 40 03 00, far too short to hold a block. Read must
    // fail without touching what the earlier good read left in the controls.
    unit.AnswerAlso({0x47, 0x40, 0x03, 0x00}, {0x47, 0x40, 0x03});
    EXPECT_FALSE(config.Read());
    EXPECT_EQ(ch(1).edtEcmgIp->text(), "192.168.2.1") << "no 0.0.0.0";
    EXPECT_EQ(config.ChannelCount(), 4);
}

TEST_F(ScramblerConfigTest, UnreadProtocolVersionsAreNotWritten)
{
    // The version request gets its four header bytes back with no versions after them. The block
    // still arrives, so Read succeeds and the confirm sends the block alone.
    unit.AnswerAlso({0x47, 0x40, 0x0B, 0x00}, {0x47, 0x40, 0x0B, 0x00});
    ASSERT_TRUE(config.Read());
    unit.device().clearReceived();
    ASSERT_TRUE(config.BitBtn21Click());
    barrier();
    // Stops the test here if nothing was written, as the next line indexes the first write.
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0][2], 0x04);
}

TEST_F(ScramblerConfigTest, EveryChannelIsCheckedBeforeAnythingIsSent)
{
    struct Case {
        const char* what;
        std::function<void(StandAloneScramblerConfig&)> edit;
        QString message;
    };
    // Each case spoils one field, in varying channels, and the message has to name that channel:
    // channels[3] gives CH4. Channel 1 uses UDP after a read, so clearing its UDP port is an
    // error. The PID is hexadecimal, so "2000" is one above the limit 1fff.
    const Case cases[] = {
        {"an address of three parts", [](auto& c) { c.channels[0].edtEcmgIp->setText("10.0.0"); },
         "CH1: IP Address Error"},
        {"the broadcast address inet_addr gives for bad text",
         [](auto& c) { c.channels[3].edtEcmgIp->setText("10.0.0.256"); }, "CH4: IP Address Error"},
        {"port 0", [](auto& c) { c.channels[1].edtEcmgPort->setText("0"); }, "CH2: Range(1--64000)"},
        {"port above 64000", [](auto& c) { c.channels[2].edtEmmgTcpPort->setText("64001"); },
         "CH3: Range(1--64000)"},
        {"the port of the connection type in use", [](auto& c) { c.channels[0].edtEmmgUdpPort->clear(); },
         "CH1: Range(1--64000)"},
        {"a PID above 0x1FFF", [](auto& c) { c.channels[3].edtEmmPid->setText("2000"); },
         "CH4: Range Hex(0--1fff)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reading again undoes the previous case's edit, so each case has only its own fault.
        ASSERT_TRUE(config.Read());
        c.edit(config);
        unit.device().clearReceived();
        DialogScript dialogs;
        EXPECT_FALSE(config.BitBtn21Click());
        EXPECT_EQ(dialogs.messageTexts(), QStringList{c.message});
        // A block sent by mistake would await no answer; the answered read gives it time to be
        // recorded before the check.
        barrier();
        EXPECT_TRUE(writes().empty());
    }
}

TEST_F(ScramblerConfigTest, LeavingAnEditChecksOrCorrectsIt)
{
    struct Case {
        const char* what;
        // A pointer to member names the edit, so one table can address the same field in different
        // channels.
        QLineEdit* ScramblerChannelControls::*edit;
        int channel;
        QString typed;
        QString after;
        QStringList messages;
    };
    using C = ScramblerChannelControls;
    // Ports are pulled into 1 to 64000 without a message, while addresses, PIDs out of range and
    // empty fields are reported and left as typed. Padding is to four digits for the PID and eight
    // for Super_CAS_ID. The channels do not behave alike: channel 3 keeps port "0".
    const Case cases[] = {
        {"a port above 64000", &C::edtEcmgPort, 1, "65000", "64000", {}},
        {"port 0", &C::edtEmmgTcpPort, 2, "0", "1", {}},
        {"an empty port", &C::edtEcmgPort, 2, "", "1", {}},
        {"a short EMM PID is padded", &C::edtEmmPid, 1, "1", "0001", {}},
        {"an EMM PID beyond 0x1FFF", &C::edtEmmPid, 1, "2000", "2000", {"Range Hex(0--1fff)"}},
        {"channel 4 checks its EMM PID unpadded", &C::edtEmmPid, 4, "3FFF", "3FFF", {"Range Hex(0--1fff)"}},
        {"a short Super_CAS_ID is padded", &C::edtSuper_CAS_ID, 2, "4A", "0000004A", {}},
        {"an address of three parts", &C::edtEcmgIp, 1, "10.0.0", "10.0.0", {"IP Address Error"}},
        {"an empty address", &C::edtEcmgIp, 2, "", "", {"param not allow empty"}},
        {"an empty ECM channel", &C::edtEcmChId, 1, "", "", {"channel param not allow empty"}},
        {"channel 3's port is not checked here", &C::edtEcmgPort, 3, "0", "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit* edit = ch(c.channel).*c.edit;
        DialogScript dialogs;
        edit->setText(c.typed);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        // sendEvent runs the focus-out handling before it returns, so no shown window or real
        // focus is needed.
        QApplication::sendEvent(edit, &leave);
        EXPECT_EQ(edit->text(), c.after);
        EXPECT_EQ(dialogs.messageTexts(), c.messages);
    }
}

TEST_F(ScramblerConfigTest, TheConnectionTypeOpensOnlyItsPortEdit)
{
    ASSERT_TRUE(config.Read());
    EXPECT_TRUE(ch(1).edtEmmgUdpPort->isEnabled());
    EXPECT_FALSE(ch(1).edtEmmgTcpPort->isEnabled());
    ch(1).edtEmmgTcpPort->setText("5000");
    ch(1).cbEmmgCommType->setCurrentIndex(0);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // to run the page's handling.
    emit ch(1).cbEmmgCommType->activated(0);
    EXPECT_TRUE(ch(1).edtEmmgTcpPort->isEnabled());
    // Switching to TCP also empties the UDP port, which the read had filled.
    EXPECT_TRUE(ch(1).edtEmmgUdpPort->text().isEmpty());
}

TEST_F(ScramblerConfigTest, ChannelThreeOrFourStaysOnWhenItIsTheLastOneOn)
{
    struct Case {
        int channel;
        std::array<bool, 4> before;
        bool staysOn;
    };
    // The third case shows the guard counts the other channels: channel 2 is still on, so channel
    // 3 may go off.
    const Case cases[] = {
        {3, {false, false, true, false}, true},
        {4, {false, false, false, true}, true},
        {3, {false, true, true, false}, false},
        {1, {true, false, false, false}, false},  // channels 1 and 2 have no such guard
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        for (int n = 1; n <= 4; ++n)
            ch(n).cbEnable->setChecked(c.before[static_cast<std::size_t>(n - 1)]);
        DialogScript dialogs;
        // click() toggles the box and emits clicked, as a user would; setChecked above emits no
        // clicked, so preparing the state does not pass for a user's click.
        ch(c.channel).cbEnable->click();
        EXPECT_EQ(ch(c.channel).cbEnable->isChecked(), c.staysOn);
        EXPECT_EQ(dialogs.messageTexts(), c.staysOn ? QStringList{"not less than one channel!"} : QStringList{});
    }
}
