// The tuner-to-IP gateway page against its emulated unit: the block behind
// Get and Set with every channel type, the zero areas, the status poll.
#include "devices/mux/TfmDA2.h"
#include "devices/mux/TfmOutput_param.h"
#include "devices/mux/TunerGatewayBlock.h"
#include "support/qt/FramePoll.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/TunerGatewayUnit.h"
#include "support/qt/DialogScript.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TfmD4DTuners.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

// Works a TfmDA2 page through its own buttons and compares what the emulated unit logged with a
// block derived from TunerGatewayBlock(). The constructor gives the selection and the page the
// unit's address, activates the page and then empties the log, so a test meets only the requests
// it caused. sets() picks the writes from that log, SentBack() builds the expected one, and
// shown() turns panel visibility into one letter. A Set needs a successful Get before it.
class TunerGatewayTest : public ::testing::Test {
protected:
    TunerGatewayTest()
    {
        selection.selectUnit(0xA2, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetActive(true);
        frame.SetReplyWaits(kAnsweredWaitMs);
        unit.device().clearReceived();
    }
    ~TunerGatewayTest() override { frame.SetActive(false); }

    std::vector<Bytes> sets() const
    {
        std::vector<Bytes> out;
        // The cast lets this const method call device(); only the log is read through it. The size
        // check guards index 2, so shorter datagrams are passed over.
        for (const auto& r : const_cast<HeadEndUnit&>(unit).device().received())
            if (r.bytes.size() > 2 && r.bytes[2] == 0x04)
                out.push_back(r.bytes);
        return out;
    }
    // What an unedited Set sends: the read block with the areas the page
    // does not show as zeros.
    static Bytes SentBack()
    {
        Bytes b = TunerGatewayBlock();
        auto zero = [&b](std::size_t at, std::size_t n) { std::fill_n(b.begin() + long(at), n, 0); };
        // Eight records of 36 bytes. Channel 3 starts at 108, so bytes 112 to 119, 123 and 142 to
        // 143 become zero.
        for (std::size_t c = 0; c < 8; ++c) {
            zero(36 * c + 4, 8);
            zero(36 * c + 15, 1);
            zero(36 * c + 34, 2);
        }
        zero(298, 2);
        zero(308, 676 - 308);
        // The header goes in last, as it moves every offset above by three.
        b.insert(b.begin(), {0x47, 0xA2, 0x04});
        return b;
    }
    char shown(std::size_t c) const
    {
        const TunerSlot& s = frame.tuners[c];
        const std::pair<QWidget*, char> kinds[] = {{s.dvbc, 'C'}, {s.dvbs, 'S'}, {s.dvbt, 'T'}, {s.asi, 'A'}};
        char out = '-';
        // isHidden() asks for the panel's own state, while isVisible() would also need its parents
        // shown. A second unhidden panel turns the letter into '?', so a panel left over from
        // another type fails the test.
        for (const auto& [panel, mark] : kinds)
            if (!panel->isHidden())
                out = out == '-' ? mark : '?';
        return out;
    }

    // Declared before the page, so that the unit, the selection and the dialog script outlive it.
    HeadEndUnit unit{TunerGatewayUnit()};
    SelectionDouble selection;
    DialogScript dialogs;
    TfmDA2 frame{nullptr};
};

TEST_F(TunerGatewayTest, GetShowsEveryChannelByItsTypeAndSetSendsEachOwnRecordBack)
{
    frame.btnGet->click();
    EXPECT_EQ(std::string({shown(0), shown(1), shown(2), shown(3), shown(4), shown(5), shown(6), shown(7)}),
              "C-ST-CAA");
    EXPECT_EQ(frame.tuners[0].dvbc->edtdvbcFreq->text(), "474");
    EXPECT_EQ(frame.tuners[3].dvbt->edtdvbtFreq->text(), "49.8");
    EXPECT_EQ(frame.tuners[4].dvbs->edtdvbsSatFreq->text(), "50600") << "no panel, yet filled";
    EXPECT_EQ(frame.outputs[1]->ipEdit->GetIP(), 0xEF010102u);
    EXPECT_EQ(frame.outputs[1]->edtPortNumber->text(), "1236");
    EXPECT_EQ(frame.outputs[1]->edtSourcePort->text(), "5002");
    EXPECT_EQ(frame.dataIp->GetIP(), 0xC0A801A2u);
    EXPECT_EQ(frame.edtMac[1]->text(), "1A");

    frame.btnSet->click();
    // Comparing the whole list also proves that exactly one write went out.
    EXPECT_EQ(sets(), std::vector<Bytes>{SentBack()});
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TunerGatewayTest, EditsReachTheirChannelOnly)
{
    frame.btnGet->click();
    frame.tuners[3].dvbt->cbdvbtBandwidth->setCurrentIndex(-1);
    frame.tuners[0].dvbc->edtdvbcFreq->setText("474.25");
    frame.outputs[6]->edtPortNumber->setText("4660");
    frame.btnSet->click();
    ASSERT_EQ(sets().size(), 1u);
    Bytes expected = SentBack();
    const std::size_t h = 3;
    expected[h + 36 * 3 + 28] = 0xFF;          // no bandwidth selected
    // 474.25 is sent times 100, low byte first.
    expected[h + 16] = 0x41;                   // 47425 = 0xB941
    expected[h + 17] = 0xB9;
    // Output fields share the 36-byte records with the tuners: output 6 has its port at 228 and
    // 229 of the block.
    expected[h + 36 * 6 + 12] = 0x34;          // 4660
    expected[h + 36 * 6 + 13] = 0x12;
    EXPECT_EQ(sets()[0], expected);
}

TEST_F(TunerGatewayTest, NothingIsSentWithoutAGoodReadOrWithAPortBeyond65535)
{
    EXPECT_FALSE(frame.btnSet->isEnabled());
    // click() does nothing on a disabled button, so the handler is called directly to show that it
    // refuses by itself.
    frame.btnSetClick();
    EXPECT_TRUE(sets().empty());
    frame.btnGet->click();
    frame.outputs[0]->edtPortNumber->setText("70000");
    frame.btnSet->click();
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(dialogs.messages().size(), 1u) << "the conversion error";

    // A unit that does not answer: nothing of the last unit shows, Set waits.
    FakeDevice silent("127.0.0.3");
    selection.selectUnit(0xA2, silent.ip(), silent.port());
    frame.SetAddress(silent.ip(), silent.port());
    frame.SetReplyWaits(30);
    frame.btnGet->click();
    EXPECT_EQ(frame.outputs[1]->edtPortNumber->text(), "");
    frame.btnSet->click();
    // Reads may well have reached this device; only command 0x04 would be a write.
    for (const auto& r : silent.received())
        EXPECT_NE(r.bytes.at(2), 0x04);
}

TEST_F(TunerGatewayTest, StatusPaintsLampsAndGaugesOnlyFromAWholeBlock)
{
    PollOnce(frame);
    EXPECT_EQ(frame.lockLamps[0]->brushColor(), QColor(Qt::green));
    EXPECT_EQ(frame.lockLamps[2]->brushColor(), QColor(Qt::red)) << "2 is not locked";
    EXPECT_EQ(frame.overflowLamps[3]->brushColor(), QColor(Qt::red));
    EXPECT_EQ(frame.overflowLamps[0]->brushColor(), QColor(0xC0, 0xC0, 0xC0));
    // All gauges of a slot get the level, whichever panel is showing.
    for (TunerLevelGauges* g : frame.tuners[1].Gauges()) {
        EXPECT_EQ(g->ggeSignalStrenth->value(), 62);
        EXPECT_EQ(g->ggeSignalQuality->value(), 32);
    }
    unit.SetSilent(true);
    frame.SetReplyWaits(30);
    PollOnce(frame);
    EXPECT_EQ(frame.lockLamps[0]->brushColor(), QColor(Qt::green));
    EXPECT_EQ(frame.tuners[1].dvbc->ggeSignalStrenth->value(), 62);
}

}  // namespace
}  // namespace vek::test
