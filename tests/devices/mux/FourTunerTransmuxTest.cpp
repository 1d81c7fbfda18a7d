// The four-tuner transmux page against its emulated unit: the tuner panels
// by input type, the 170-byte block behind Get and Set, the status poll,
// the bitrate and the hexadecimal stream ids.
#include "core/FourTunerTransMux.h"
#include "devices/mux/TfmD4E.h"
#include "devices/mux/TransMuxTimeout.h"
#include "platform/Colors.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/TransmuxMemberUnits.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TfmD4DTuners.h"
#include "widgets/TfmMonitor1Out.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

// A page wired to an emulated unit and already switched on when a test body starts. The activation
// in the constructor makes the page read the block, which is why tests can check controls without
// pressing Get first.
class FourTunerTransmuxTest : public ::testing::Test {
protected:
    // The address, captions and waits are set before SetActive(true), because activation already
    // talks to the unit. The log is cleared last, so sets() does not see requests made while the
    // page was starting.
    FourTunerTransmuxTest()
    {
        selection.selectUnit(0x4E, unit.ip(), unit.port());
        SetTransMuxTimeout(3000);
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetStatusWait(kAnsweredWaitMs);
        frame.SetParameterTimeout(kAnsweredWaitMs);
        frame.SetActive(true);
        unit.device().clearReceived();
    }
    // Runs before the members are destroyed, so the page is switched off while the unit still
    // exists.
    ~FourTunerTransmuxTest() override { frame.SetActive(false); }

    // Collects the payloads of the received Set requests (0x4E, command 0x04) with the three head
    // bytes cut off, so that offsets count from the start of the block. A request of the bare head
    // is left out.
    std::vector<Bytes> sets() const
    {
        std::vector<Bytes> out;
        for (const auto& r : const_cast<HeadEndUnit&>(unit).device().received())
            if (r.bytes.size() > 3 && r.bytes[1] == 0x4E && r.bytes[2] == 0x04)
                out.push_back(Bytes(r.bytes.begin() + 3, r.bytes.end()));
        return out;
    }
    // Presses Set and returns the block it sent. No request and more than one both give an empty
    // result, so a doubled send fails a comparison just as a missing one does.
    Bytes setOnce()
    {
        unit.device().clearReceived();
        frame.btnSetInput->click();
        const auto sent = sets();
        return sent.size() == 1 ? sent[0] : Bytes{};
    }
    static std::uint32_t U32(const Bytes& b, std::size_t at)
    {
        return std::uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24);
    }

    // Declared first because the constructor body and the page depend on it; members are destroyed
    // in reverse order, so the unit outlives the page.
    HeadEndUnit unit{FourTunerTransmuxUnit()};
    SelectionDouble selection;
    TfmD4E frame{nullptr};
};

TEST_F(FourTunerTransmuxTest, GetShowsEachChannelOnThePanelOfItsTypeAndSetSendsTheBlockBackAsRead)
{
    // Types 2, 3, 5, 1: DVB-C, DVB-S and DVB-T panels, nothing for IP.
    const std::array<QWidget*, 4> shown = {frame.tuners[0].dvbc, frame.tuners[1].dvbs, frame.tuners[2].dvbt, nullptr};
    // Checks each panel of each channel, so a second panel left showing fails too. For channel 4
    // the expected pointer is null and all its panels must be hidden. isHidden() is used because
    // isVisible() would be false for children of a page that is not on screen.
    for (std::size_t c = 0; c < 4; ++c)
        for (QWidget* panel : frame.tuners[c].Panels())
            EXPECT_EQ(!panel->isHidden(), panel == shown[c]) << "channel " << c + 1;

    EXPECT_EQ(frame.tuners[0].dvbc->edtdvbcFreq->text(), "474");
    EXPECT_EQ(frame.tuners[0].dvbc->edtdvbcSymbolRate->text(), "6875");
    EXPECT_EQ(frame.tuners[0].dvbc->cbdvbcConstellation->currentText(), "64 QAM");
    EXPECT_EQ(frame.tuners[1].dvbs->edtdvbsSatFreq->text(), "12000");
    EXPECT_EQ(frame.tuners[1].dvbs->edtdvbsLNBFreq->text(), "10600");
    EXPECT_EQ(frame.tuners[1].dvbs->edtdvbsSymbolRate->text(), "27500");
    EXPECT_EQ(frame.tuners[2].dvbt->edtdvbtFreq->text(), "474");
    // The output side scales its numbers differently from the tuners: the same kind of symbol rate
    // reads 6.875 here and 6875 on the DVB-C panel. Attenuation travels in tenths, so 12.5 typed
    // goes out as 125.
    EXPECT_EQ(frame.edtFreq->text(), "554");
    EXPECT_EQ(frame.edtSymbol_rate->text(), "6.875");
    EXPECT_EQ(frame.edtin_attenuation->text(), "3.5");
    EXPECT_EQ(frame.cbConstellation->currentText(), "64 QAM");
    EXPECT_EQ(frame.cbbandwith->currentText(), "8MHz");
    EXPECT_EQ(frame.cbsrc_interface->currentText(), "DVB-C");
    EXPECT_TRUE(frame.chkEnableInsertNIT->isChecked());
    EXPECT_TRUE(frame.chk_output_switch[0]->isChecked());
    EXPECT_FALSE(frame.chk_output_switch[1]->isChecked());

    EXPECT_EQ(setOnce(), FourTunerTransmuxBlock()) << "the IP channel, levels, lamps and spare bytes go back as read";
}

TEST_F(FourTunerTransmuxTest, SetTakesEachTunerFromThePanelOfItsType)
{
    // offset counts from the start of the block, without the request head; width is the number of
    // bytes of the field, lowest byte first.
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::size_t offset;
        std::size_t width;
        std::uint32_t value;
    };
    // The expected values carry the scale of the field: 858.25 times 100 is 85825 for DVB-C, 474.5
    // times 1000 is 474500 for DVB-T. A combo box at index -1 fills its field with ones, so it is
    // 255 in one byte and 0xFFFFFFFF in four.
    const Case cases[] = {
        {"DVB-C frequency, 10 kHz", [&] { frame.tuners[0].dvbc->edtdvbcFreq->setText("858.25"); }, 8, 4, 85825},
        {"DVB-C constellation unselected",
         [&] { frame.tuners[0].dvbc->cbdvbcConstellation->setCurrentIndex(-1); }, 20, 1, 255},
        {"DVB-S LNB", [&] { frame.tuners[1].dvbs->edtdvbsLNBFreq->setText("9750"); }, 28, 4, 9750},
        {"DVB-T frequency, kHz", [&] { frame.tuners[2].dvbt->edtdvbtFreq->setText("474.5"); }, 40, 4, 474500},
        // The IP channel has no panel: what its DVB-C panel shows is not sent.
        {"IP channel as read", [&] { frame.tuners[3].dvbc->edtdvbcFreq->setText("500"); }, 56, 4, 0xA5A5A5A5},
        {"bandwidth unselected", [&] { frame.cbbandwith->setCurrentIndex(-1); }, 96, 4, 0xFFFFFFFF},
        {"attenuation", [&] { frame.edtin_attenuation->setText("12.5"); }, 100, 2, 125},
        {"QAM frequency", [&] { frame.edtFreq->setText("474"); }, 88, 4, 47400},
    };
    for (const Case& c : cases) {
        // A fresh Get loads the controls from the unit before the one edit of the case. Just the
        // field of that case is compared afterwards.
        frame.btnGetInput->click();
        c.edit();
        const Bytes sent = setOnce();
        // Must stop the test here: setOnce() may return an empty block, and the loop below indexes
        // into it.
        ASSERT_EQ(sent.size(), kFourTunerBlockSize) << c.what;
        std::uint32_t value = 0;
        // Joins the bytes lowest first: 28 B9 00 00 gives 0xB928, which is 47400, the 474 of the
        // QAM frequency case.
        for (std::size_t i = 0; i < c.width; ++i)
            value |= std::uint32_t(sent[c.offset + i]) << (8 * i);
        EXPECT_EQ(value, c.value) << c.what;
    }
}

TEST_F(FourTunerTransmuxTest, SetWaitsForAGoodReadOfThisUnit)
{
    // Switching the page off is enough to disable Set, although the constructor had already got a
    // good read.
    frame.SetActive(false);
    EXPECT_FALSE(frame.btnSetInput->isEnabled()) << "no all-ASI block from empty controls";
    // A short reply is no read.
    unit.AnswerAlso(B({0x47, 0x4E, 0x03}), B({0x47, 0x4E, 0x03, 0x02, 0x03}));
    // The reply now carries two payload bytes where the block needs 170, so Set must stay disabled
    // and nothing may have been sent.
    frame.btnGetInput->click();
    EXPECT_FALSE(frame.btnSetInput->isEnabled());
    EXPECT_TRUE(sets().empty());
}

// The poll and Get use the same request, 0x03, so the page has to keep the polled block apart from
// the one it writes back.
TEST_F(FourTunerTransmuxTest, PollLightsLampsAndMovesGaugesWithoutTouchingTheBlockSetWrites)
{
    // Starts from the unit's default block and changes a few bytes: the low four bits of 104 light
    // the four output lamps, 112 is the lock of channel 1 and 116 its overflow. A 0 in the lock
    // byte gives silver, a 1 in the overflow byte gives red.
    Bytes polled = FourTunerTransmuxBlock();
    polled[104] = 0x0F;
    polled[112] = 0;
    polled[116] = 1;
    polled[88] = 0x11;  // a value the operator never saw
    Bytes reply = B({0x47, 0x4E, 0x03});
    reply.insert(reply.end(), polled.begin(), polled.end());
    unit.AnswerAlso(B({0x47, 0x4E, 0x03}), reply);
    frame.RefreshStatus();

    for (TYesNoShape* lamp : {frame.spAsi1, frame.spAsi2, frame.spQpsk, frame.spAsi3})
        EXPECT_EQ(lamp->brushColor(), QColor(Qt::green));
    EXPECT_EQ(frame.tsLockedLamps[0]->brushColor(), BgrColor(bgr::Silver));
    EXPECT_EQ(frame.overflowLamps[0]->brushColor(), QColor(Qt::red));
    // Signal values come from the unchanged part of the block and differ per channel, 61 to 64 for
    // strength and 31 to 34 for quality, so a mixed-up channel index shows. All gauge pairs of a
    // channel must agree.
    for (std::size_t c = 0; c < 4; ++c) {
        for (TunerLevelGauges* gauges : frame.tuners[c].Gauges()) {
            EXPECT_EQ(gauges->ggeSignalStrenth->value(), int(61 + c));
            EXPECT_EQ(gauges->ggeSignalQuality->value(), int(31 + c));
        }
    }
    // Byte 88 was altered in the polled reply alone; if the poll replaced the stored block, that
    // value would go out here.
    EXPECT_EQ(setOnce(), FourTunerTransmuxBlock()) << "Set writes the block Get read";

    // A reply short of the status bytes keeps the lamps.
    unit.AnswerAlso(B({0x47, 0x4E, 0x03}), B({0x47, 0x4E, 0x03, 0x00}));
    frame.RefreshStatus();
    EXPECT_EQ(frame.overflowLamps[0]->brushColor(), QColor(Qt::red));
}

TEST_F(FourTunerTransmuxTest, AnotherUnitShowsTheChannelLampsAndInputKindAsAFreshPage)
{
    Bytes polled = FourTunerTransmuxBlock();
    polled[104] = 0x0F;
    polled[112] = 1;
    polled[116] = 1;
    Bytes reply = B({0x47, 0x4E, 0x03});
    reply.insert(reply.end(), polled.begin(), polled.end());
    unit.AnswerAlso(B({0x47, 0x4E, 0x03}), reply);
    // Lights a red lamp and confirms an input kind first; without them the comparison with a fresh
    // page could pass with nothing to reset.
    frame.RefreshStatus();
    ASSERT_EQ(frame.overflowLamps[0]->brushColor(), QColor(Qt::red));
    ASSERT_EQ(frame.cbsrc_interface->currentText(), "DVB-C");
    frame.SetAddress(unit.ip(), unit.port());  // the same unit: nothing changes
    EXPECT_EQ(frame.overflowLamps[0]->brushColor(), QColor(Qt::red));
    EXPECT_EQ(frame.cbsrc_interface->currentText(), "DVB-C");

    // Another unit, which answers nothing the page asks on its selection.
    unit.SetSilent(true);
    // The silent unit lets each request run to its time-out, so the waits are cut from the
    // fixture's values.
    frame.SetStatusWait(30);
    frame.SetParameterTimeout(30);
    selection.selectUnit(0x4E, unit.ip(), unit.port() + 1);
    // One port further is enough to count as a different unit.
    frame.SetAddress(unit.ip(), unit.port() + 1);
    frame.RefreshStatus();
    // A newly built page supplies the expected colours and index, so the test holds whatever the
    // starting look is.
    TfmD4E fresh{nullptr};
    fresh.LoadCaptions();
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(frame.tsLockedLamps[c]->brushColor(), fresh.tsLockedLamps[c]->brushColor()) << "channel " << c + 1;
        EXPECT_EQ(frame.overflowLamps[c]->brushColor(), fresh.overflowLamps[c]->brushColor()) << "channel " << c + 1;
    }
    EXPECT_EQ(frame.cbsrc_interface->currentIndex(), fresh.cbsrc_interface->currentIndex());
}

// The input kind travels in the block the unit reads out: a page that has
// read none names no kind, and one whose read went unanswered names none.
TEST_F(FourTunerTransmuxTest, APageWithoutAReadOfItsUnitNamesNoInputKind)
{
    ASSERT_EQ(frame.cbsrc_interface->currentText(), "DVB-C") << "the control: read from the unit";
    frame.SetActive(false);
    unit.SetSilent(true);
    TfmD4E fresh{nullptr};
    fresh.SetAddress(unit.ip(), unit.port());
    fresh.LoadCaptions();
    EXPECT_EQ(fresh.cbsrc_interface->currentIndex(), -1) << "a kind shown before any read";
    fresh.SetStatusWait(30);
    fresh.SetParameterTimeout(30);
    // The block exchange keeps a time-out of its own besides the two set above; it is shortened as
    // well because Get is about to go unanswered.
    fresh.InputBlock().Exchange().getTimeoutMs = 30;
    fresh.btnGetInput->click();
    EXPECT_EQ(fresh.cbsrc_interface->currentIndex(), -1) << "a kind shown for an unanswered read";
}

TEST_F(FourTunerTransmuxTest, MonitorTakesTheBitrateOfItsOwnReply)
{
    // The bitrate belongs to the Monitor tab, so that tab is brought to the front before the poll.
    frame.pgc->setCurrentWidget(frame.tabMonitor);
    frame.RefreshStatus();
    EXPECT_TRUE(frame.fmMonitor1Out->edtCurPrgCount->text().contains("3"))
        << frame.fmMonitor1Out->edtCurPrgCount->text().toStdString();
    EXPECT_TRUE(frame.fmMonitor1Out->edtCurStream->text().contains("38"))
        << frame.fmMonitor1Out->edtCurStream->text().toStdString();

    // A reply short of the bitrate is no sample: the count it carries is not shown.
    unit.AnswerAlso(B({0x47, 0x4E, 0x10}), B({0x47, 0x4E, 0x10, 0x09, 0x10}));
    // The short reply has 0x09 in the place of the count. Had the page parsed it before checking
    // the length, a 9 would appear.
    frame.RefreshStatus();
    EXPECT_FALSE(frame.fmMonitor1Out->edtCurPrgCount->text().contains("9"));
}

TEST_F(FourTunerTransmuxTest, StreamIdsReadAndWriteInHexadecimal)
{
    // The id lies in the last four bytes, lowest first: 00 10 00 00 is 0x1000 and shows as "1000"
    // without a prefix.
    Bytes tsId = B({0x47, 0x4E, 0x01, 0x06, 0x00, 0, 0, 0, 0, 0x00, 0x10, 0x00, 0x00});
    unit.AnswerAlso(B({0x47, 0x4E, 0x01, 0x06, 0x00}), tsId);
    frame.btnGetStreamId->click();
    EXPECT_EQ(frame.edtStreamId->text(), "1000");
    EXPECT_EQ(frame.lblTS_ID->text(), "Transport Stream ID(0x)");

    // Typed with or without the 0x prefix, the text means 31 and must go out as 1F 00 00 00.
    for (const char* text : {"0x1F", "1F"}) {
        unit.device().clearReceived();
        frame.edtStreamId->setText(QString::fromLatin1(text));
        frame.btnSetStreamId->click();
        bool sent = false;
        for (const auto& r : unit.device().received())
            if (r.bytes == B({0x47, 0x4E, 0x02, 0x06, 0x00, 0x01, 0x00, 0x04, 0x00, 0x1F, 0, 0, 0}))
                sent = true;
        EXPECT_TRUE(sent) << text;
    }
}

TEST_F(FourTunerTransmuxTest, TreesNameTheChannels)
{
    // The channels hang under one root item and are counted from zero, so child(3) is channel 4.
    // Just the start of the text is compared.
    QTreeWidgetItem* input = frame.tvInputProgram->topLevelItem(0);
    ASSERT_EQ(input->childCount(), 4);
    EXPECT_TRUE(input->child(0)->text(0).startsWith("Channel 1"));
    EXPECT_TRUE(frame.tvOut1Program->topLevelItem(0)->child(3)->text(0).startsWith("Channel 4"));
}

}  // namespace
}  // namespace vek::test
