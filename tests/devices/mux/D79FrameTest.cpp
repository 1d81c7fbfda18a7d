// The IP multiplexer 0x79 against its emulated unit: items 19-22, the route
// table write closed by its CRC, the NIT send, the monitor's scale, the PID
// pass lists of twelve inputs and the input refresh report.
#include "core/Crc32Mpeg2.h"
#include "core/UndoRedo.h"
#include "devices/mux/FourOutMuxTimeout.h"
#include "devices/mux/TfmD79.h"
#include "editors/PidPass2OutList.h"
#include "editors/TfmNIT.h"
#include "editors/TransparentTransmitDialogs.h"
#include "frames/TDevMange.h"
#include "frames/TMainInterface.h"
#include "support/HeadEndEmulator.h"
#include "support/RequestsSent.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/IpMux79Unit.h"
#include "support/qt/DialogScript.h"
#include "widgets/TfmMonitor2Out.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

// Stands in for the main window behind the frame. Each report is kept as one string of image,
// address, device type and text joined by spaces, so a test can compare a whole call at once;
// address rows are dropped.
class D79MainDouble : public TMainInterface {
public:
    void SetAddressRow(const QString&) override {}
    void UndoRedoChanged(TfmDev*, int code) override { notices.push_back(code); }
    void AddReport(int image, const QString& ip, int devType, const QString& text) override
    {
        reports.push_back(QStringLiteral("%1 %2 %3 %4").arg(image).arg(ip).arg(devType).arg(text));
    }
    std::vector<int> notices;
    QStringList reports;
};

// Gives each test one active frame on one emulated unit. The order of the members matters: the
// frame is declared last and so destroyed first, while the main window double it points to and the
// unit it talks to still exist.
class D79FrameTest : public ::testing::Test {
protected:
    // The unit is selected and addressed before SetActive, so the frame has its target when it
    // becomes active. The received list is cleared last, so a test counts its own requests and
    // none from the setup.
    D79FrameTest()
    {
        SetFourOutMuxTimeout(kAnsweredWaitMs);
        selection.selectUnit(0x79, unit.ip(), unit.port());
        frame.SetMainInterface(&main);
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetActive(true);
        frame.SetD79ItemTimeouts(kAnsweredWaitMs, kAnsweredWaitMs);
        frame.SetRouteTableTimeout(kAnsweredWaitMs);
        unit.device().clearReceived();
    }
    ~D79FrameTest() override
    {
        // The frame is closed while the unit is still there. The four-output timeout outlives this
        // fixture, so it gets back the value it had before.
        frame.SetActive(false);
        SetFourOutMuxTimeout(savedTimeout);
    }

    // The empty prefix matches every request, so a comparison with this list also catches requests
    // the test did not expect.
    std::vector<Bytes> received() { return RequestsSentWith(unit, {}); }
    std::vector<Bytes> receivedWith(std::uint8_t command) { return RequestsSentWith(unit, {0x47, 0x79, command}); }
    // Channels count from 1 as in their captions, so channel 1 is child 0 of the root. Program
    // nodes hang below a channel and count from 0: program 3 is child(2).
    QTreeWidgetItem* channel(QTreeWidget* tree, int n) const { return tree->topLevelItem(0)->child(n - 1); }

    // Read while the members are initialised, before the constructor's body sets its own wait;
    // read any later, it would save the test's value instead.
    int savedTimeout = FourOutMuxTimeout();
    HeadEndUnit unit{IpMux79Unit()};
    SelectionDouble selection;
    DialogScript dialogs;
    D79MainDouble main;
    TfmD79 frame{nullptr};
};

// Each case presses Get, checks what the page shows, edits, presses Set and then compares the
// traffic. The Get has to be answered first: after a failed one Set sends nothing.
TEST_F(D79FrameTest, ItemsNineteenToTwentyTwoTravelAsTheUnitReadsThem)
{
    TfmD79::NetworkIdControls& a = frame.networkId[0];
    TfmD79::NetworkIdControls& b = frame.networkId[1];
    struct Case {
        QPushButton* get;
        QPushButton* set;
        std::function<void()> checkShown;
        std::function<void()> edit;
        Bytes getRequest;
        Bytes setRequest;
    };
    // Byte 3 is the item, 0x13 to 0x16 for 19 to 22. In a Set the two bytes before the data are
    // its length, low byte first: 0x0C 0x00 announces the twelve bytes of item 21. The network ID
    // is hexadecimal text and also travels low byte first, so 1F4 becomes F4 01 and abcd becomes
    // CD AB.
    const std::vector<Case> cases = {
        {a.get, a.set, [&] { EXPECT_EQ(a.edit->text(), "1F4"); }, [&] { a.edit->setText("1F4"); },
         {0x47, 0x79, 0x01, 0x13, 0x00},
         {0x47, 0x79, 0x02, 0x13, 0x00, 0x01, 0x00, 0x02, 0x00, 0xF4, 0x01}},
        {b.get, b.set, [&] { EXPECT_EQ(b.edit->text(), "2A"); }, [&] { b.edit->setText("abcd"); },
         {0x47, 0x79, 0x01, 0x14, 0x00},
         {0x47, 0x79, 0x02, 0x14, 0x00, 0x01, 0x00, 0x02, 0x00, 0xCD, 0xAB}},
        {frame.btnMulGet, frame.btnMulSet,
         [&] {
             // Item 21 has one byte per input. No edit follows, so the Set must send back what the
             // Get brought: 1 for inputs 1 and 12, 0 for the ten between.
             EXPECT_TRUE(frame.chkCh[0]->isChecked());
             EXPECT_FALSE(frame.chkCh[1]->isChecked());
             EXPECT_TRUE(frame.chkCh[11]->isChecked());
         },
         [] {},
         {0x47, 0x79, 0x01, 0x15, 0x00},
         {0x47, 0x79, 0x02, 0x15, 0x00, 0x01, 0x00, 0x0C, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {frame.btnCA_PMT_GET, frame.btnCA_PMT_SET, [&] { EXPECT_FALSE(frame.chkCA_PMT->isChecked()); },
         [&] { frame.chkCA_PMT->setChecked(true); },
         {0x47, 0x79, 0x01, 0x16, 0x00},
         {0x47, 0x79, 0x02, 0x16, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.get->objectName().toStdString());
        unit.device().clearReceived();
        c.get->click();
        c.checkShown();
        c.edit();
        c.set->click();
        // Compared as a whole list, so a repeated request, an extra read after the Set or a wrong
        // order fails here too.
        EXPECT_EQ(received(), (std::vector<Bytes>{c.getRequest, c.setRequest}));
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(D79FrameTest, GetsWithoutReplyKeepTheControlsAndLeaveSetClosed)
{
    // The controls get values the unit does not hold: its network ID is 1F4, and ten of its twelve
    // input boxes and the CA_PMT box are off. A failed Get that cleared or filled a control would
    // show.
    frame.networkId[0].edit->setText("77");
    for (QCheckBox* box : frame.chkCh)
        box->setChecked(true);
    frame.chkCA_PMT->setChecked(true);
    unit.SetSilent(true);
    // Shorter than the fixture's wait, since each of the three Gets below runs into its timeout.
    frame.SetD79ItemTimeouts(30, 30);
    for (QPushButton* get : {frame.networkId[0].get, frame.btnMulGet, frame.btnCA_PMT_GET})
        get->click();
    EXPECT_EQ(frame.networkId[0].edit->text(), "77");
    for (QCheckBox* box : frame.chkCh)
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(frame.chkCA_PMT->isChecked());
    EXPECT_EQ(dialogs.messages().size(), 3u);  // each failed Get is told
    // Drops the Gets sent so far, so the empty list below speaks for the Set buttons alone.
    unit.device().clearReceived();
    for (QPushButton* set : {frame.networkId[0].set, frame.btnMulSet, frame.btnCA_PMT_SET})
        set->click();
    EXPECT_TRUE(received().empty());
}

// A switch has three states here: on, off and not known, which is PartiallyChecked. A frame moved
// to another unit has to fall back to the third and stay there as long as no reply arrives.
TEST_F(D79FrameTest, AnUnansweredIpOutputGetOnAnotherUnitLeavesTheSwitchesUnknown)
{
    frame.btnGet->click();
    ASSERT_EQ(frame.ipOut[0].chbEnable->checkState(), Qt::Checked);
    frame.SetAddress(unit.ip(), unit.port());  // the same unit: nothing changes
    EXPECT_EQ(frame.ipOut[0].chbEnable->checkState(), Qt::Checked);

    // Address and port together name a unit. The same address with the next port is another one,
    // so the A switch read as on must not be carried over.
    frame.SetAddress(unit.ip(), unit.port() + 1);
    unit.SetSilent(true);
    frame.SetD79ItemTimeouts(30, 30);
    frame.btnGet->click();
    // No reply stands for no operator's click: neither switch turns on.
    for (const TfmMul12In2Out::IpOutControls& c : frame.ipOut)
        EXPECT_EQ(c.chbEnable->checkState(), Qt::PartiallyChecked) << c.chbEnable->objectName().toStdString();
}

// An output that is off has its rows disabled. That state belongs to the unit it was read from and
// must not survive a change of address. A newly built frame supplies the expected state, so the
// test fixes no enabled flags of its own.
TEST_F(D79FrameTest, AnotherUnitsIpOutputRowsOpenAsInAFreshFrame)
{
    frame.btnGet->click();
    // Without a row that starts out disabled, the comparison below could pass with nothing reset.
    ASSERT_FALSE(frame.ipOut[1].edtPort->isEnabled()) << "the unit's B output is off";
    frame.SetAddress(unit.ip(), unit.port() + 1);
    TfmD79 fresh{nullptr};
    fresh.LoadCaptions();
    for (std::size_t i = 0; i < 2; ++i)
        for (auto [row, freshRow] : {std::pair<QWidget*, QWidget*>{frame.ipOut[i].pnlIp, fresh.ipOut[i].pnlIp},
                                     {frame.ipOut[i].lblPort, fresh.ipOut[i].lblPort},
                                     {frame.ipOut[i].edtPort, fresh.ipOut[i].edtPort}})
            EXPECT_EQ(row->isEnabled(), freshRow->isEnabled()) << row->objectName().toStdString();
}

// The table is read in two datagrams, gets one byte changed and is written back. A read of 1600
// bytes is cut to 1536, and one of 1500 leads to no write. Datagrams that arrive swapped or
// doubled must still give the same table.
TEST_F(D79FrameTest, ARouteChangeWritesExactly1536BytesClosedByTheirCrc)
{
    struct Case {
        std::size_t tableBytes;
        bool written;
        std::vector<int> delivered = {0, 1};  // the read's datagrams as the wire hands them over
    };
    const Case cases[] = {{1600, true}, {1536, true}, {1500, false}, {1536, true, {1, 0}}, {1536, true, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tableBytes << " bytes, " << c.delivered.size() << " datagrams, "
                                        << (c.delivered[0] == 0 ? "first" : "second") << " first");
        Bytes table(c.tableBytes);
        // The bytes run 0, 1, 2, 0, 1, 2 and so on. Byte 1000, the first of the second datagram,
        // is 1 and not 0, so parts joined in the wrong order give a different table.
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = std::uint8_t(i % 3 == 0 ? 0 : i % 3);
        table[2] = 0;  // program 3 of input 1: unrouted
        // Both parts carry this same head, so nothing in it tells which one comes first.
        const Bytes head = {0x47, 0x79, 0x04, 0, 0, 0, 0, 0, 0};
        Bytes first = head;
        first.insert(first.end(), table.begin(), table.begin() + 1000);
        Bytes second = head;
        second.insert(second.end(), table.begin() + 1000, table.end());
        std::vector<FakeDevice::Reply> replies;
        for (int part : c.delivered)
            replies.push_back({part == 0 ? first : second, {}, {}});
        // The replies are captured by value because the handler stays with the unit after this
        // round's vector is gone.
        unit.device().onPrefix({0x47, 0x79, 0x04}, [replies](const Bytes&) { return replies; });
        frame.tvInputProgram->setCurrentItem(channel(frame.tvInputProgram, 1));
        frame.btnRefreshInput->click();
        // The program node is looked up only after the refresh, so the pointer cannot be one from
        // before the read.
        frame.tvInputProgram->setCurrentItem(channel(frame.tvInputProgram, 1)->child(2));
        unit.device().clearReceived();
        frame.btnSelectChaPrg->click();

        const std::vector<Bytes> writes = receivedWith(0x05);
        if (!c.written) {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        ASSERT_EQ(writes.size(), 2u);
        Bytes expected(table.begin(), table.begin() + 1536);
        // Routing program 3 to output A turns its byte from 0 into 1; the other 1535 must go back
        // as they were read.
        expected[2] = 1;
        const Bytes writeHead = {0x47, 0x79, 0x05, 0x06, 0x00, 0x00, 0x64, 0x01, 0x02};
        EXPECT_EQ(Bytes(writes[0].begin(), writes[0].begin() + 9), writeHead);
        EXPECT_EQ(Bytes(writes[0].begin() + 9, writes[0].end()), Bytes(expected.begin(), expected.begin() + 1000));
        // 9 bytes of head, the remaining 536 of the table and 4 of CRC make 549. The first
        // datagram is 9 + 1000 and has no CRC.
        ASSERT_EQ(writes[1].size(), 549u);
        EXPECT_EQ(Bytes(writes[1].begin(), writes[1].begin() + 9), writeHead);
        EXPECT_EQ(Bytes(writes[1].begin() + 9, writes[1].end() - 4), Bytes(expected.begin() + 1000, expected.end()));
        // The CRC covers the 1536 table bytes with the change already in them, not the heads, and
        // goes out high byte first.
        const std::uint32_t crc = Crc32Mpeg2(expected);
        EXPECT_EQ(Bytes(writes[1].end() - 4, writes[1].end()),
                  (Bytes{std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)}));
    }
}

// No reply is scripted here, unlike in the test before: the emulated unit answers by its own
// rules. The route goes to output B this time, and the result is read from that output's tree.
TEST_F(D79FrameTest, TheEmulatedUnitTakesARouteWriteWithItsCrc)
{
    frame.tvInputProgram->setCurrentItem(channel(frame.tvInputProgram, 1));
    frame.btnRefreshInput->click();
    frame.tvInputProgram->setCurrentItem(channel(frame.tvInputProgram, 1)->child(2));
    frame.btnSelectChbPrg->click();
    EXPECT_EQ(channel(frame.tvOut2Program, 1)->text(0), "CH1 Program Count2");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(D79FrameTest, NitSendCarriesTheEditorsPacketsToTheChosenOutput)
{
    frame.fmNIT1->cbReplaceNitTable->click();
    for (const bool toA : {true, false}) {
        SCOPED_TRACE(toA);
        frame.fmNIT1->rbToCh1->setChecked(toA);
        // The list is cleared in each round, so the send to output A is not counted again for
        // output B.
        unit.device().clearReceived();
        frame.fmNIT1->btnSend->click();
        const std::vector<Bytes> sent = received();
        ASSERT_EQ(sent.size(), 1u);
        const Bytes& d = sent[0];
        ASSERT_GT(d.size(), 9u);
        // The shift binds tighter than the or, so this is d[7] + 256 * d[8]: a single packet of
        // 188 bytes would come as BC 00. The data must be whole transport packets, hence the
        // remainder of 0 and the sync byte 0x47 at its start.
        const std::size_t length = d[7] | d[8] << 8;
        EXPECT_EQ(Bytes(d.begin(), d.begin() + 7), (Bytes{0x47, 0x79, 0x02, std::uint8_t(toA ? 0x07 : 0x08), 0x00, 0x01, 0x00}));
        EXPECT_EQ(d.size(), 9 + length);
        EXPECT_EQ(length % 188, 0u);
        EXPECT_EQ(d[9], 0x47);
        // A PID has 13 bits: the low five of the packet's second byte and all of the third. 0x40
        // 0x10 gives 0x0010, since the mask removes the flag bits.
        EXPECT_EQ((d[10] & 0x1F) << 8 | d[11], 0x0010);  // the NIT's PID
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(D79FrameTest, MonitorShowsCountsOf188BytesPerMillisecond)
{
    frame.RefreshStatus();
    // Counts 0x1000 and 0x0800: 4096 x 188 x 0.001 and 2048 x 188 x 0.001 Mbps.
    EXPECT_EQ(frame.tvOut1Program->topLevelItem(0)->text(0), "Output A 770.048Mbps");
    EXPECT_EQ(frame.tvOut2Program->topLevelItem(0)->text(0), "Output B 385.024Mbps");
    // The monitor keeps whole numbers without the factor 0.001: 770048 and 385024.
    EXPECT_EQ(frame.fmMonitor->MaxRates(), (std::pair<int, int>{4096 * 188, 2048 * 188}));
    EXPECT_TRUE(frame.fmMonitor->edtCurStream1->text().contains("770.048"));
}

// The unit holds one list per input, so a read and a write take twelve requests each, with the
// input in the fourth byte. Set writes all twelve lists although only input 12 got a new entry.
TEST_F(D79FrameTest, PidPassCoversTwelveInputsInDecimal)
{
    frame.fmPidPass->btnGetTransparentTransmitTable->click();
    const std::vector<Bytes> reads = receivedWith(0x13);
    ASSERT_EQ(reads.size(), 12u);
    EXPECT_EQ(reads.back(), (Bytes{0x47, 0x79, 0x13, 0x0C}));

    QString caption;
    // The answer has to be in place before Add is clicked, because the modal dialog holds that
    // click until it closes. The cast relies on Add opening exactly this dialog class.
    dialogs.answerModal([&](QDialog& dialog) {
        auto& d = static_cast<TfrmTransparentTransmit&>(dialog);
        caption = d.windowTitle();
        // The input is decimal, so 12 goes out as 0x0C. The PIDs are hexadecimal: 0100 and 0200
        // leave as 01 00 and 02 00, high byte first.
        d.edtInChId->setText("12");
        d.edtOldPid->setText("0100");
        d.edtNewPid->setText("0200");
        return int(QDialog::Accepted);
    });
    frame.fmPidPass->btnAdd->click();
    EXPECT_EQ(caption, "Add");
    const auto entries = frame.fmPidPass->Entries();
    // Stops the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back()->inputChannel, 12);
    EXPECT_EQ(frame.fmPidPass->lvTransparentTransmit->topLevelItem(int(entries.size()) - 1)->text(0), "12");

    unit.device().clearReceived();
    frame.fmPidPass->btnSetTransparentTransmitTable->click();
    const std::vector<Bytes> writes = receivedWith(0x12);
    ASSERT_EQ(writes.size(), 12u);
    EXPECT_EQ(writes.back(), (Bytes{0x47, 0x79, 0x12, 0x0C, 0x01, 0x01, 0x01, 0x00, 0x02, 0x00}));
}

TEST_F(D79FrameTest, InputRefreshIsReportedToTheMainWindow)
{
    frame.tvInputProgram->setCurrentItem(channel(frame.tvInputProgram, 1)->parent());
    frame.btnRefreshInput->click();  // not a channel node: still reported
    frame.tvInputProgram->setCurrentItem(channel(frame.tvInputProgram, 2));
    frame.btnRefreshInput->click();
    // 121 is 0x79 in decimal. The text names no channel, so both clicks must give the same report.
    const QString report = QStringLiteral("0 %1 121 RefreshInput").arg(QString::fromStdString(unit.ip()));
    EXPECT_EQ(main.reports, (QStringList{report, report}));
}

}  // namespace
}  // namespace vek::test
