// The tuner multiplexer page against its emulated unit: the tuner block and
// output records behind one Get and Set, the status poll, the PID filter per
// output and the NIT to each output.
#include "TunerMuxFixture.h"
#include "core/MessageCatalog.h"
#include "devices/mux/TunerMuxReplies.h"
#include "editors/TfmNIT.h"
#include "editors/TfrPidFilter.h"
#include "platform/CatalogText.h"
#include "support/qt/FramePoll.h"
#include "support/qt/LostAnswerWaits.h"
#include "support/emulator/TunerMuxUnit.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TfmD4DTuners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <optional>

namespace vek::test {
namespace {

// Presses the page's buttons and then checks both its widgets and the requests in the unit's log,
// told apart by command byte: 0x02 for the tuner block, 0x0B for the output records, 0x11 for the
// PID filter and 0x04 for the NIT. A Set or a filter write depends on an earlier read from the
// same unit, so those tests read first and often clear the log before the press that matters.
// writes() counts both kinds of request a Set sends, and silence() mutes the unit and shortens the
// reply wait so that a failing poll ends soon.
class TunerMuxTest : public TunerMuxFixture {
protected:
    std::size_t writes() const { return receivedWith(0x02).size() + receivedWith(0x0B).size(); }
    void silence()
    {
        unit.SetSilent(true);
        frame.SetReplyWaits(30);
    }
    QColor lamp(int input) const { return frame.lamps[std::size_t(input - 1)]->brushColor(); }
};

TEST_F(TunerMuxTest, GetShowsEachTunerByItsKindAndBothOutputs)
{
    frame.btnGet->click();
    const TunerSlot* t = frame.tuners.data();
    EXPECT_FALSE(t[0].dvbc->isHidden());
    EXPECT_EQ(t[0].dvbc->edtdvbcFreq->text(), "474.25");
    EXPECT_EQ(t[0].dvbc->cbdvbcConstellation->currentText(), "64 QAM");
    EXPECT_FALSE(t[1].dvbs->isHidden());
    EXPECT_EQ(t[1].dvbs->edtdvbsLNBFreq->text(), "10600");
    // Terrestrial: kind 5 takes bandwidth and mode, ISDB-T (6) does not.
    EXPECT_FALSE(t[2].dvbt->isHidden());
    EXPECT_EQ(t[2].dvbt->edtdvbtFreq->text(), "602");
    EXPECT_TRUE(t[2].dvbt->cbdvbtBandwidth->isEnabled());
    EXPECT_FALSE(t[3].dvbt->isHidden());
    EXPECT_FALSE(t[3].dvbt->cbdvbtBandwidth->isEnabled());
    EXPECT_FALSE(t[3].dvbt->cbdvbtTransMode->isEnabled());
    EXPECT_FALSE(t[4].dvbs->isHidden());
    EXPECT_FALSE(t[5].asi->isHidden());

    const TfmD93::OutputControls& a = frame.output[0];
    const TfmD93::OutputControls& b = frame.output[1];
    EXPECT_EQ(a.edtoriginal_network_id->text(), "205F");
    EXPECT_EQ(a.edtbOutput_stream->text(), "38");
    EXPECT_EQ(a.edtStreamId->text(), "1");
    EXPECT_TRUE(a.chkSdt->isChecked());
    EXPECT_FALSE(a.ChkNit->isChecked());
    EXPECT_EQ(a.ipEdit->GetIP(), 0xC0A80114u);
    EXPECT_EQ(a.edtout_port->text(), "1234");
    EXPECT_TRUE(a.chkout_ip_enable->isChecked());
    EXPECT_EQ(b.edtbOutput_stream->text(), "24.5");
    EXPECT_TRUE(b.ChkNit->isChecked());
    EXPECT_FALSE(b.chkout_ip_enable->isChecked());
    EXPECT_TRUE(frame.btnSet->isEnabled());
    // Set has two buttons, and one whole read enables both.
    EXPECT_TRUE(frame.btnSet2->isEnabled());
}

TEST_F(TunerMuxTest, SetSendsTheBlockAndBothRecordsBackAsRead)
{
    frame.btnGet->click();
    unit.device().clearReceived();
    frame.btnSet->click();
    Bytes block = {0x47, 0x93, 0x02};
    // The unit's own data serves as the expectation, so a field the page fails to carry from Get
    // to Set shows up as a differing byte.
    const Bytes read = TunerMuxBlock();
    block.insert(block.end(), read.begin(), read.end());
    EXPECT_EQ(receivedWith(0x02), std::vector<Bytes>{block});
    // The records get no answer: wait for them to arrive.
    ASSERT_TRUE(unit.device().waitForRequestsWith({0x47, 0x93, 0x0B}, 2, std::chrono::seconds(5)));
    std::vector<Bytes> records;
    // Outputs are numbered from 1 in the request. The comparison below also fixes their order, 1
    // before 2.
    for (int o = 1; o <= 2; ++o) {
        Bytes r = {0x47, 0x93, 0x0B, std::uint8_t(o)};
        const Bytes record = TunerMuxOutputRecord(o);
        r.insert(r.end(), record.begin(), record.end());
        records.push_back(r);
    }
    EXPECT_EQ(receivedWith(0x0B), records);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TunerMuxTest, EditsReachTheirBytes)
{
    frame.btnGet->click();
    TunerSlot* t = frame.tuners.data();
    // Cable and terrestrial frequencies scale differently: 474.26 is sent times 100 as 47426,
    // 602.5 times 1000 as 602500.
    t[0].dvbc->edtdvbcFreq->setText("474.26");
    t[2].dvbt->edtdvbtFreq->setText("602.5");
    t[2].dvbt->cbdvbtBandwidth->setCurrentIndex(-1);
    frame.output[0].edtoriginal_network_id->setText("2060");
    frame.output[1].edtbOutput_stream->setText("12.5");
    frame.output[1].edtStreamId->setText("ABCD");
    unit.device().clearReceived();
    frame.btnSet2->click();
    const std::vector<Bytes> blocks = receivedWith(0x02);
    ASSERT_EQ(blocks.size(), 1u);
    const Bytes& b = blocks[0];
    // Joins four bytes with the lowest first. The offsets passed in add the three header bytes to
    // a record of 16 bytes per tuner, so the third tuner starts at 3 + 32.
    auto u32 = [&](std::size_t at) { return std::uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
    EXPECT_EQ(u32(3 + 0), 47426u);
    EXPECT_EQ(u32(3 + 32), 602500u);
    EXPECT_EQ(b[3 + 32 + 12], 0xFF) << "no bandwidth selected";
    ASSERT_TRUE(unit.device().waitForRequestsWith({0x47, 0x93, 0x0B}, 2, std::chrono::seconds(5)));
    const std::vector<Bytes> records = receivedWith(0x0B);
    ASSERT_EQ(records.size(), 2u);
    // The text is taken as hexadecimal: 2060 goes out as 60 20 and fills four bytes. The record
    // follows a header of four bytes.
    EXPECT_EQ(Bytes(records[0].begin() + 4, records[0].begin() + 8), (Bytes{0x60, 0x20, 0x00, 0x00}));
    // 12.5 is sent times 1000: 12500 is 0x30D4, four bytes with the lowest first. The stream id
    // ABCD follows in two bytes as CD AB.
    EXPECT_EQ(Bytes(records[1].begin() + 8, records[1].begin() + 14), (Bytes{0xD4, 0x30, 0x00, 0x00, 0xCD, 0xAB}));
}

TEST_F(TunerMuxTest, NothingIsSentWithoutAWholeReadOrWithATextThatIsNoNumber)
{
    // Before any read Set is not even enabled.
    EXPECT_FALSE(frame.btnSet->isEnabled());
    // The handler is called directly because click() has no effect on a disabled button. It
    // refuses and leaves a message, the first of the two counted below.
    frame.btnSetClick();
    EXPECT_EQ(writes(), 0u);

    // A text that is no number: nothing leaves, the kept block stays as read.
    frame.btnGet->click();
    frame.tuners[0].dvbc->edtdvbcFreq->setText("47x");
    frame.btnSet->click();
    // Counting block and records together shows that a bad text in the tuner part holds back the
    // output records too.
    EXPECT_EQ(writes(), 0u);
    EXPECT_EQ(dialogs.messages().size(), 2u) << "no read, then the conversion error";

    // An output record without reply: the shown values stay, Set waits.
    unit.device().silentTo({0x47, 0x93, 0x0A, 0x02});
    frame.SetReplyWaits(30);
    // This edit belongs to output 1, whose record is still answered. It survives the Get, so a
    // read that is only partly answered paints nothing.
    frame.output[0].edtoriginal_network_id->setText("1234");
    frame.btnGet->click();
    EXPECT_EQ(frame.output[0].edtoriginal_network_id->text(), "1234");
    EXPECT_EQ(frame.output[1].edtbOutput_stream->text(), "24.5");
    EXPECT_TRUE(frame.btnSet->isEnabled()) << "the earlier whole read is still this unit's";
}

TEST_F(TunerMuxTest, AnotherUnitsReadIsNeverWritten)
{
    frame.btnGet->click();
    FakeDevice other("127.0.0.3");
    selection.selectUnit(0x93, other.ip(), other.port());
    frame.SetAddress(other.ip(), other.port());
    frame.SetReplyWaits(30);
    frame.btnGet->click();
    frame.btnSet->click();
    // The other unit may have been asked to read, but it must get neither a tuner block nor an
    // output record, as the values came from the first unit.
    for (const auto& r : other.received())
        EXPECT_TRUE(r.bytes.size() > 2 && r.bytes[2] != 0x02 && r.bytes[2] != 0x0B);
    EXPECT_FALSE(frame.btnSet->isEnabled());
}

TEST_F(TunerMuxTest, StatusPollPaintsLampsGaugesAndPanelsOnlyFromAWholeBlock)
{
    // No Get comes before this: the poll alone fills lamps, gauges and panels.
    PollOnce(frame);
    const std::pair<int, bool> locks[] = {{1, true}, {2, true}, {3, false}, {4, false}, {7, true}, {8, true}};
    for (const auto& [input, green] : locks)
        EXPECT_EQ(lamp(input), green ? QColor(Qt::green) : QColor(Qt::red)) << "input " << input;
    for (TunerLevelGauges* g : frame.tuners[1].Gauges()) {
        EXPECT_EQ(g->ggeSignalStrenth->value(), 70);
        EXPECT_EQ(g->ggeSignalQuality->value(), 40);
    }
    EXPECT_FALSE(frame.tuners[5].asi->isHidden());

    silence();
    // Input 6 is shown with its ASI panel, so a poll that handled the missing block as data would
    // hide this one again.
    frame.tuners[5].dvbc->setVisible(true);
    PollOnce(frame);
    EXPECT_EQ(lamp(1), QColor(Qt::green));
    EXPECT_EQ(frame.tuners[1].dvbc->ggeSignalStrenth->value(), 70);
    EXPECT_FALSE(frame.tuners[5].dvbc->isHidden()) << "no block, no panel switch";
}

TEST_F(TunerMuxTest, PidFilterFollowsTheOutputTabAndWritesOnlyWhatItRead)
{
    frame.PageControl1->setCurrentWidget(frame.tabPidFilter);
    frame.frPidFilter1->btnGetPidFilterTable->click();
    EXPECT_EQ(frame.frPidFilter1->cklbPidFilter->count(), 2);
    frame.TabSet2->setCurrentIndex(1);
    // Changing the tab is enough to send the read; no button was pressed. Byte 3 is 0 for a read
    // and 1 for a write, and byte 4 is the output.
    EXPECT_EQ(receivedWith(0x11).back(), (Bytes{0x47, 0x93, 0x11, 0x00, 0x02}));
    EXPECT_EQ(frame.frPidFilter1->cklbPidFilter->count(), 1);
    unit.device().clearReceived();
    frame.frPidFilter1->btnWritePidFilterTable->click();
    const std::vector<Bytes> written = receivedWith(0x11);
    ASSERT_EQ(written.size(), 1u);
    // The write has a fixed size, although the list shows a single PID.
    EXPECT_EQ(written[0].size(), 1024u);
    EXPECT_EQ(Bytes(written[0].begin(), written[0].begin() + 10),
              (Bytes{0x47, 0x93, 0x11, 0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x11}));

    // Back on OUT01 without a reply: the list stays, says so, and is not OUT01's to write.
    unit.device().silentTo({0x47, 0x93, 0x11, 0x00, 0x01});
    frame.SetReplyWaits(30);
    frame.TabSet2->setCurrentIndex(0);
    // The one entry is still OUT02's, since OUT01's list would show two.
    EXPECT_EQ(frame.frPidFilter1->cklbPidFilter->count(), 1);
    EXPECT_EQ(dialogs.messages().size(), 1u);
    unit.device().clearReceived();
    frame.frPidFilter1->btnWritePidFilterTable->click();
    EXPECT_TRUE(receivedWith(0x11).empty());
    // A write refused for want of a read says so, not that a read failed.
    frame.btnWritePidFilterTableClick();
    EXPECT_TRUE(receivedWith(0x11).empty());
    EXPECT_EQ(dialogs.messageTexts().back(), "Read the table first: nothing was sent.");
}

// A filter write counts only when the unit echoes it for the output written;
// a lost or foreign answer is told.
TEST_F(TunerMuxTest, AFilterWriteTheUnitDoesNotEchoIsTold)
{
    struct Case {
        const char* what;
        std::optional<Bytes> answer;  // nullopt: lost; the emulator's own echo when empty
        bool told;
    };
    // The foreign answers each miss the expected echo 47 93 11 01 01 in one way: another output in
    // byte 4, a read's 0 in byte 3, or no output byte at all.
    const Case cases[] = {
        {"echoed", Bytes{}, false},
        {"lost", std::nullopt, true},
        {"echoed for the other output", Bytes{0x47, 0x93, 0x11, 0x01, 0x02}, true},
        {"the read's echo", Bytes{0x47, 0x93, 0x11, 0x00, 0x01}, true},
        {"cut short", Bytes{0x47, 0x93, 0x11, 0x01}, true},
    };
    frame.PageControl1->setCurrentWidget(frame.tabPidFilter);
    frame.frPidFilter1->btnGetPidFilterTable->click();
    ASSERT_EQ(frame.frPidFilter1->cklbPidFilter->count(), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.answer)
            unit.device().silentTo({0x47, 0x93, 0x11, 0x01}, 1);
        else if (!c.answer->empty())
            unit.device().replyTo({0x47, 0x93, 0x11, 0x01}, *c.answer, 1);
        // Marks where this case's messages begin, as earlier cases have left theirs in the same
        // list.
        const qsizetype told = dialogs.messageTexts().size();
        unit.device().clearReceived();
        {
            // The braces keep this object alive for the press alone, so it no longer applies to
            // the checks that follow.
            const LostAnswersTakeNoTime waits({&unit.device()});
            frame.frPidFilter1->btnWritePidFilterTable->click();
        }
        // One request in every case: a lost or foreign answer is told, but the write is not
        // repeated.
        ASSERT_EQ(receivedWith(0x11).size(), 1u);
        EXPECT_EQ(dialogs.messageTexts().mid(told),
                  c.told ? QStringList{CatalogText(MsgId::SettingFailure)} : QStringList{});
    }
}

TEST_F(TunerMuxTest, AnotherUnitShowsNoPidOfTheLastOnesFilterNorDoesComingBack)
{
    frame.PageControl1->setCurrentWidget(frame.tabPidFilter);
    frame.frPidFilter1->btnGetPidFilterTable->click();
    ASSERT_EQ(frame.frPidFilter1->cklbPidFilter->count(), 2);
    frame.SetAddress(unit.ip(), unit.port());  // the same unit keeps its list
    EXPECT_EQ(frame.frPidFilter1->cklbPidFilter->count(), 2);

    FakeDevice other("127.0.0.3");
    selection.selectUnit(0x93, other.ip(), other.port());
    frame.SetAddress(other.ip(), other.port());
    EXPECT_EQ(frame.frPidFilter1->cklbPidFilter->count(), 0);
    // The table behind the list is emptied together with the widget, so no PID of the first unit
    // is left to be written to the second.
    EXPECT_EQ(frame.frPidFilter1->Table().Count(), 0u);

    // Back on the first unit the emptied list is not its filter: a Write waits for a read.
    selection.selectUnit(0x93, unit.ip(), unit.port());
    frame.SetAddress(unit.ip(), unit.port());
    EXPECT_FALSE(frame.frPidFilter1->btnWritePidFilterTable->isEnabled());
    unit.device().clearReceived();
    // The disabled button cannot be clicked, so the handler is called to show that it refuses too.
    frame.btnWritePidFilterTableClick();
    EXPECT_TRUE(receivedWith(0x11).empty());
    // This is the only message of the whole test: changing units and emptying the list say
    // nothing.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Read the table first: nothing was sent."});
}

TEST_F(TunerMuxTest, NitGoesToEveryCheckedOutput)
{
    frame.fmNIT1->edtNetworkId->setText("4660");
    frame.fmNIT1->edtNetworkName->setText("DTV");
    frame.fmNIT1->cbReplaceNitTable->click();  // the editor's buttons wait for it
    // Both targets can be checked at the same time, and each gets a datagram of its own.
    frame.fmNIT1->rbToCh1->setChecked(true);
    frame.fmNIT1->rbToCh2->setChecked(true);
    frame.fmNIT1->btnSend->click();
    const std::vector<Bytes> sent = receivedWith(0x04);
    ASSERT_EQ(sent.size(), 2u);
    for (int o = 1; o <= 2; ++o) {
        const Bytes& d = sent[std::size_t(o - 1)];
        EXPECT_EQ(d[3], o);
        // The length is sent low byte first and counts what follows the six header bytes.
        const std::size_t length = std::size_t(d[4] | d[5] << 8);
        EXPECT_EQ(d.size(), 6 + length);
        // The payload is a whole number of 188-byte transport stream packets, the first of which
        // starts with the sync byte 0x47.
        EXPECT_EQ(length % 188, 0u);
        EXPECT_EQ(d[6], 0x47);
    }
}

TEST_F(TunerMuxTest, MonitorShowsTheLittleEndianRates)
{
    // The tab is chosen before the poll so that the poll fetches the rates; no Get or refresh is
    // pressed.
    frame.PageControl1->setCurrentWidget(frame.tbsRealTimeData);
    PollOnce(frame);
    EXPECT_EQ(frame.tvOut1Program->topLevelItem(0)->text(0), "Output A 38Mbps");
    EXPECT_EQ(frame.tvOut2Program->topLevelItem(0)->text(0), "Output B 24.5Mbps");
}

}  // namespace
}  // namespace vek::test
