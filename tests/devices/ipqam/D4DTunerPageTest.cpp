/*
 * Checks the tuner block codec and the tuner page of an IPQAM card against a fake unit that
 * answers requests by their leading bytes. UnitBlock builds the reply to a Get (0x25), the fixture
 * gives it to the unit, and the tests press the page's buttons, then compare the panels and the
 * bytes of the resulting Set (0x26). The page keeps one stored block: a good Get fills it, the
 * panels are drawn from it, and a Set sends it back with the edited fields changed. A Set
 * therefore needs a good Get first, from the unit addressed at that moment.
 */
#include "devices/ipqam/D4DTunerPage.h"
#include "support/emulator/EmulatedBytes.h"
#include "core/TunerBlock.h"
#include "widgets/TfmD4DTuners.h"

#include "IpqamFrameFixture.h"
#include "support/qt/DialogScript.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace vek;
using namespace vek::test;

namespace {

// The top byte is widened before its shift: a byte promotes to int, and 0xDE << 24 does not fit a
// signed int.
std::uint32_t GetLe(const Bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// Channel 1 DVB-C 474.25 MHz 6875 64 QAM; 2 DVB-S 11750 / 10600 / 27500,
// horizontal, tone on; 3 DVB-T 474 MHz 8M 8K; 4 DVB-S2; 5 ASI; 6 kind 1.
// The unused ranges and spare bytes carry marks that must come back.
Bytes UnitBlock()
{
    // Six records of 16 bytes fill bytes 0 to 95, the kinds lie at 104 to 109 and the levels start
    // at 118. The unit of a frequency depends on the kind: DVB-C counts steps of 10 kHz (47425 is
    // 474.25 MHz), DVB-T counts kHz (474000 is 474 MHz).
    Bytes b(kTunerBlockSize, 0);
    PutLe(b, 0, 47425);
    PutLe(b, 8, 6875);
    b[12] = 2;
    PutLe(b, 16, 11750);
    PutLe(b, 20, 10600);
    PutLe(b, 24, 27500);
    b[28] = 1;
    b[29] = 1;
    PutLe(b, 32, 474000);
    b[44] = 2;
    b[45] = 1;
    PutLe(b, 48, 12000);
    PutLe(b, 80, 0xDEADBEEF);  // channel 6, kind 1
    // The last two bytes of a record get a different mark per channel, so a mark that comes back
    // in the wrong record is noticed too.
    for (std::size_t ch = 0; ch < 6; ++ch) {
        b[ch * 16 + 14] = static_cast<std::uint8_t>(0xE0 + ch);
        b[ch * 16 + 15] = static_cast<std::uint8_t>(0xF0 + ch);
    }
    for (std::size_t i = 0; i < 8; ++i) {
        b[96 + i] = static_cast<std::uint8_t>(0xA0 + i);
        b[110 + i] = static_cast<std::uint8_t>(0xB0 + i);
    }
    // In channel order: 2 shows the DVB-C panel, 3 and 4 both show DVB-S, 5 shows DVB-T, 0 shows
    // ASI and 1 shows no panel.
    const std::uint8_t kinds[6] = {2, 3, 5, 4, 0, 1};
    std::copy(std::begin(kinds), std::end(kinds), b.begin() + 104);
    // Strength, then quality, of channel 1; the two bytes after them are marks again.
    b[118] = 80;
    b[119] = 60;
    b[120] = 0xC1;
    b[121] = 0xC2;
    return b;
}

// Drives the tuner page of card 1 inside a whole unit frame, so address changes and status
// refreshes reach the page through the frame.
class D4DTunerPageTest : public ::testing::Test {
protected:
    D4DTunerPageTest() : tuner(*unit.card(1).Tuner()) {}

    // The reply repeats the three request bytes and then carries the block. A later call takes
    // over from an earlier one, which lets a test change the unit's block between two Gets.
    void unitHolds(const Bytes& block) { unit.dev.onPrefix({0x47, 0x4D, 0x25}, FakeDevice::EchoHead(3, block)); }
    // The blocks the unit received with a Set.
    std::vector<Bytes> sets() const
    {
        std::vector<Bytes> out;
        for (const Bytes& r : unit.requests({0x47, 0x4D, 0x26}))
            out.emplace_back(r.begin() + 3, r.end());
        return out;
    }
    // Which panel each channel shows: 'C', 'S', 'T', 'A' or '-'.
    std::string panels() const
    {
        // isHidden reports whether the panel itself was hidden; isVisible would also be false
        // while the window is not on screen. Two panels shown at once give '?', which no expected
        // string contains.
        std::string shown;
        for (std::size_t ch = 0; ch < kTunerChannels; ++ch) {
            const int count = !tuner.dvbc[ch]->isHidden() + !tuner.dvbs[ch]->isHidden() +
                              !tuner.dvbt[ch]->isHidden() + !tuner.asi[ch]->isHidden();
            if (count > 1)
                shown += '?';
            else if (!tuner.dvbc[ch]->isHidden())
                shown += 'C';
            else if (!tuner.dvbs[ch]->isHidden())
                shown += 'S';
            else if (!tuner.dvbt[ch]->isHidden())
                shown += 'T';
            else if (!tuner.asi[ch]->isHidden())
                shown += 'A';
            else
                shown += '-';
        }
        return shown;
    }

    // Must stay declared before tuner: members are constructed in this order, and tuner binds to a
    // page reached through unit.
    IpqamUnitFrame unit{0x4D};
    D4DTunerPage& tuner;
};

}  // namespace

TEST(TunerBlock, DecodeAndEncodeKeepEveryByte)
{
    Bytes bytes(kTunerBlockSize);
    // 37 is odd, so the pattern repeats only after 256 bytes, and neighbouring bytes that were
    // swapped or dropped cannot compare equal.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const auto block = TunerBlock::Decode(bytes);
    ASSERT_TRUE(block);
    const auto encoded = block->Encode();
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), bytes);
    EXPECT_EQ(block->records[1].frequency, GetLe(bytes, 16)) << "little-endian words";
    EXPECT_EQ(block->kinds[5], bytes[109]);
    // A level takes four bytes, strength first and quality second: channel 6 starts at 118 + 5 * 4
    // = 138, so its quality is byte 139.
    EXPECT_EQ(block->levels[5].quality, bytes[118 + 21]);

    bytes.pop_back();
    EXPECT_FALSE(TunerBlock::Decode(bytes)) << "a block one byte short";
}

TEST_F(D4DTunerPageTest, ChannelsShowDvbCUntilReadAndAsiAfterAFailedFirstRead)
{
    EXPECT_EQ(panels(), "CCCCCC");
    EXPECT_EQ(tuner.pgcTuner->count(), 6);
    EXPECT_EQ(tuner.pgcTuner->tabText(5), "Channel 6");
    EXPECT_EQ(tuner.dvbs[0]->lblSignalStrenth->text(), "Signal Strength");
    EXPECT_EQ(tuner.dvbt[0]->lblSignalQuality->text(), "Signal Quality");

    unit.quickSilence();
    tuner.btnTunerGet->click();  // the unit does not answer: the zero block names ASI
    EXPECT_EQ(panels(), "AAAAAA");
}

TEST_F(D4DTunerPageTest, GetShowsEachChannelsKindAndFillsEveryPanel)
{
    unitHolds(UnitBlock());
    tuner.btnTunerGet->click();
    EXPECT_EQ(panels(), "CSTSA-");

    // 47425 / 100. The same word is divided by 1000 in the DVB-T panel, hence 47.425 there.
    EXPECT_EQ(tuner.dvbc[0]->edtdvbcFreq->text(), "474.25");
    EXPECT_EQ(tuner.dvbc[0]->edtdvbcSymbolRate->text(), "6875");
    EXPECT_EQ(tuner.dvbc[0]->cbdvbcConstellation->currentText(), "64 QAM");
    EXPECT_EQ(tuner.dvbs[1]->edtdvbsSatFreq->text(), "11750");
    EXPECT_EQ(tuner.dvbs[1]->edtdvbsLNBFreq->text(), "10600");
    EXPECT_EQ(tuner.dvbs[1]->edtdvbsSymbolRate->text(), "27500");
    EXPECT_EQ(tuner.dvbs[1]->cbdvbsVolLNB->currentText(), "Horizontal(18V)");
    EXPECT_EQ(tuner.dvbs[1]->cbdvbs22KHz->currentText(), "ON");
    EXPECT_EQ(tuner.dvbt[2]->edtdvbtFreq->text(), "474");
    EXPECT_EQ(tuner.dvbt[2]->cbdvbtBandwidth->currentText(), "8M");
    EXPECT_EQ(tuner.dvbt[2]->cbdvbtTransMode->currentText(), "8K");
    // Every panel shows the record, whatever the kind.
    EXPECT_EQ(tuner.dvbc[2]->edtdvbcFreq->text(), "4740");
    EXPECT_EQ(tuner.dvbt[0]->edtdvbtFreq->text(), "47.425");
    // A whole number of MHz shows without decimals; no item carries 10: it
    // shows nothing chosen and goes back as the unit gave it.
    EXPECT_EQ(tuner.dvbc[3]->edtdvbcFreq->text(), "120");
    Bytes odd = UnitBlock();
    // Undo of a lossy display: the combo box cannot hold 10, so the Set has to take this byte from
    // the stored block and not from the empty choice.
    odd[12] = 10;
    unitHolds(odd);
    unit.dev.onPrefix({0x47, 0x4D, 0x26}, FakeDevice::EchoHead(3));
    tuner.btnTunerGet->click();
    EXPECT_EQ(tuner.dvbc[0]->cbdvbcConstellation->currentIndex(), -1);
    tuner.btnTunerSet->click();
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0], odd);
}

TEST_F(D4DTunerPageTest, SetWritesTheShownKindsAndSendsBackWhatTheUnitGave)
{
    unitHolds(UnitBlock());
    unit.dev.onPrefix({0x47, 0x4D, 0x26}, FakeDevice::EchoHead(3));
    tuner.btnTunerGet->click();

    tuner.dvbc[0]->edtdvbcFreq->setText("474.29");      // exact: 47429, not 47428
    // Moving from 64 QAM to no choice is an edit and writes 255, which is -1 as a byte. An
    // untouched empty choice keeps the unit's own byte instead.
    tuner.dvbc[0]->cbdvbcConstellation->setCurrentIndex(-1);
    tuner.dvbs[1]->edtdvbsSymbolRate->setText("30000");
    tuner.dvbt[2]->edtdvbtFreq->setText("578.001");
    tuner.dvbc[5]->edtdvbcFreq->setText("999");         // kind 1: not written
    tuner.dvbc[4]->edtdvbcFreq->setText("999");         // ASI: not written
    tuner.btnTunerSet->click();

    // Starting from the block as read makes the comparison cover the marks and the records of
    // kinds 0 and 1 as well as the four edits.
    Bytes expected = UnitBlock();
    PutLe(expected, 0, 47429);
    expected[12] = 255;
    PutLe(expected, 24, 30000);
    PutLe(expected, 32, 578001);
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0], expected);
    EXPECT_EQ(GetLe(sets()[0], 80), 0xDEADBEEFu);
}

TEST_F(D4DTunerPageTest, ATextThatIsNoNumberStopsTheSetAndLeavesTheStoredBlock)
{
    unitHolds(UnitBlock());
    unit.echoWrites({0x26});
    tuner.btnTunerGet->click();
    // Channel 1 is valid and is read before channel 3 fails, so a Set that wrote straight into the
    // stored block would leave it half changed.
    tuner.dvbc[0]->edtdvbcFreq->setText("500");
    tuner.dvbt[2]->edtdvbtFreq->setText("5x8");

    DialogScript dialogs;
    tuner.btnTunerSet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'5x8' is not a valid floating point value"});
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(tuner.StoredBlock().records[0].frequency, 47425u) << "channel 1 was read before the bad text";

    // What the operator sees on the next Set is what goes out.
    tuner.dvbt[2]->edtdvbtFreq->setText("578");
    const std::size_t before = unit.dev.receivedCount();
    tuner.btnTunerSet->click();
    ASSERT_TRUE(unit.took(before + 1));
    ASSERT_EQ(sets().size(), 1u);
    // The 500 typed before the failed Set is still in its field and goes out now, as 500 * 100.
    EXPECT_EQ(GetLe(sets()[0], 0), 50000u);
    EXPECT_EQ(GetLe(sets()[0], 32), 578000u);
}

TEST_F(D4DTunerPageTest, AShortReplyIsNoBlock)
{
    unitHolds(UnitBlock());
    tuner.btnTunerGet->click();
    Bytes cut = UnitBlock();
    // 100 bytes end before the kinds at 104, so this reply must be refused whole; the panels and
    // the stored kinds stay those of the first Get.
    cut.resize(100);
    unitHolds(cut);
    tuner.btnTunerGet->click();
    EXPECT_EQ(panels(), "CSTSA-");
    EXPECT_EQ(tuner.StoredBlock().kinds[0], 2);
}

TEST_F(D4DTunerPageTest, LevelsOfTheShownTunerTabReachAllThreePanels)
{
    unitHolds(UnitBlock());
    IpqamCardPage& card1 = unit.card(1);
    card1.PageControl1->setCurrentWidget(card1.tabTuner);
    unit.frame->RefreshStatus();
    // The casts to the shared base give the list one element type; the three panel types alone
    // would not let it be deduced.
    for (TunerLevelGauges* gauges : {static_cast<TunerLevelGauges*>(tuner.dvbc[0]),
                                     static_cast<TunerLevelGauges*>(tuner.dvbs[0]),
                                     static_cast<TunerLevelGauges*>(tuner.dvbt[0])}) {
        EXPECT_EQ(gauges->ggeSignalStrenth->value(), 80);
        EXPECT_EQ(gauges->ggeSignalQuality->value(), 60);
    }
    // The refresh got the whole block with its kinds, yet takes only the levels from it, so
    // unsaved edits and the Set state are not disturbed by polling.
    EXPECT_EQ(panels(), "CCCCCC") << "levels leave the stored block alone";

    unit.dev.clearRules();  // silent: the gauges keep their levels
    unit.quickSilence();
    unit.frame->RefreshStatus();
    EXPECT_EQ(tuner.dvbc[0]->ggeSignalStrenth->value(), 80);
}

TEST_F(D4DTunerPageTest, OnlineActivationReadsTheTunerAfterTheLayout)
{
    unitHolds(UnitBlock());
    unit.answerLayout(LayoutBlock({3, 2, 1, 1, 2, 1, 1, 2, 1, 1}));
    unit.online();
    unit.activate();
    ASSERT_TRUE(unit.took(2));
    const auto sent = unit.dev.received();
    // Exactly two requests, in this order: the layout first, then the tuner block. A repeated read
    // would fail here.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, B({0x47, 0x4D, 0x1B}));
    EXPECT_EQ(sent[1].bytes, B({0x47, 0x4D, 0x25}));
    EXPECT_EQ(panels(), "CSTSA-");
}

TEST_F(D4DTunerPageTest, SetSendsOnlyABlockReadFromTheUnitNowAddressed)
{
    DialogScript dialogs;
    unit.echoWrites({0x26});
    // Nothing read yet: the zero block would make every tuner ASI at 0 Hz.
    EXPECT_FALSE(tuner.btnTunerSet->isEnabled());
    // Called directly because click() does nothing on a disabled button; this proves the handler's
    // own check.
    tuner.btnTunerSetClick();
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});

    unitHolds(UnitBlock());
    tuner.btnTunerGet->click();
    EXPECT_TRUE(tuner.btnTunerSet->isEnabled());

    // The frame moves to a unit that does not answer: A's block is neither
    // shown for B nor sent to it, nor to A again without a new read.
    FakeDevice other;
    // This unit would echo a Set but has no answer to a Get, so a block sent to it by mistake
    // would arrive and be counted.
    other.onPrefix({0x47, 0x4D, 0x26}, FakeDevice::EchoHead(3));
    unit.quickSilence();
    unit.frame->SetAddress(other.ip(), other.port());
    EXPECT_FALSE(tuner.btnTunerSet->isEnabled()) << "a new address closes the gate at once";
    EXPECT_EQ(tuner.dvbc[0]->edtdvbcFreq->text(), "") << "blanked with the change of unit";
    tuner.btnTunerGet->click();
    EXPECT_EQ(panels(), "AAAAAA") << "no kind of A's";
    EXPECT_EQ(tuner.dvbc[0]->edtdvbcFreq->text(), "");
    EXPECT_EQ(tuner.dvbs[1]->edtdvbsSatFreq->text(), "");
    EXPECT_FALSE(tuner.btnTunerSet->isEnabled());
    tuner.btnTunerSetClick();
    EXPECT_EQ(other.receivedCount(), 1u) << "only the Get";
    // Returning to the first address does not revive its old block; a new read is needed.
    unit.frame->SetAddress(unit.dev.ip(), unit.dev.port());
    tuner.btnTunerSetClick();
    EXPECT_TRUE(sets().empty());
    // One message for each of the three refused Sets: before a read, at the other unit, and back
    // at the first.
    EXPECT_EQ(dialogs.messageTexts().size(), 3);

    // A good read at the unit opens the gate again.
    tuner.btnTunerGet->click();
    ASSERT_TRUE(tuner.btnTunerSet->isEnabled());
    tuner.btnTunerSet->click();
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0], UnitBlock());
}

TEST_F(D4DTunerPageTest, ASetThatTheUnitDoesNotEchoTellsTheOperator)
{
    unitHolds(UnitBlock());
    tuner.btnTunerGet->click();
    // Silence starts only after a good Get; without one the Set would be refused with "getting
    // failure" and never reach the unit.
    unit.quickSilence();
    DialogScript dialogs;
    tuner.btnTunerSet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
}
