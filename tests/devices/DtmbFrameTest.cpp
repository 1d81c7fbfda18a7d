/*
 * Presses the Get, Set and Submit buttons of the DTMB modulator frame and compares the block that
 * reaches the unit byte for byte. The usual path is that unitHolds scripts the block a Get
 * answers, Get fills the controls, a control is changed, and sets() returns the blocks that went
 * out with a Set. Submit reads the unit itself before it writes, so a stale or missing block shows
 * there too. The last test works without the fixture, on an emulated unit that keeps what it is
 * sent.
 */
#include "devices/modulator/TfmDvb_t_china.h"

#include "ModulatorFrameFixture.h"
#include "support/HeadEndEmulator.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <functional>
#include <map>

using namespace vek;
using namespace vek::test;

namespace {

// Byte 0 is the unit's own; SFN, mode 3, 240, guard 2, carrier 1, RF 474000,
// IF 36000, RF attenuation 2.0, IF attenuation 15.0 at offset 15, inversion,
// modulation on, SPI, no NIT.
Bytes CapturedDtmbBlock()
{
    // Four-byte numbers are little-endian: 0x90 0x3B 0x07 0x00 at offset 6 is 0x73B90, which is
    // 474000. Attenuations count tenths, so 20 at offset 14 reads as 2.0 and 150 at offset 15 as
    // 15.0.
    return B({0x5A, 0, 3, 0, 2, 1, 0x90, 0x3B, 0x07, 0x00, 0xA0, 0x8C, 0x00, 0x00, 20, 150, 0, 0, 0,
              1, 1, 1, 0});
}

using DtmbFrameTest = ModulatorFrameTest<TfmDvb_t_china>;

// findText gives -1 for a text the list lacks, which would leave the combo without a selection, so
// the text must match a list entry exactly.
void Choose(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text)); }

}  // namespace

TEST_F(DtmbFrameTest, GetShowsTheBlockAndSetKeepsTheUnitsOwnByte)
{
    unitHolds(CapturedDtmbBlock());
    frame.btnGet->click();
    EXPECT_EQ(frame.cbRunning_State->currentText(), "SFN");
    EXPECT_EQ(frame.cbMod_State->currentText(), "3");
    EXPECT_EQ(frame.cbDMB_TH_GI->currentText(), "2");
    EXPECT_EQ(frame.edtFreq->text(), "474000");
    EXPECT_EQ(frame.edtIF_freq->text(), "36000");
    EXPECT_EQ(frame.edtRf->text(), "2");
    EXPECT_EQ(frame.edtIf_electrical_level->text(), "15");
    EXPECT_TRUE(frame.chkSpec_Inv->isChecked());
    EXPECT_EQ(frame.cbInput_Sel->currentText(), "SPI");

    // Nothing was edited, so the block must return unchanged, with byte 0, which the frame has to
    // carry over from the Get.
    frame.btnSet->click();
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0], CapturedDtmbBlock());
}

TEST_F(DtmbFrameTest, CarrierModeShowsByValue)
{
    Bytes block = CapturedDtmbBlock();
    block[5] = 2;
    unitHolds(block);
    frame.btnGet->click();
    EXPECT_EQ(frame.cbTrans_mode->currentText(), "3780");

    block[5] = 0;  // no such mode: unknown, sent back as read
    unitHolds(block);
    frame.btnGet->click();
    EXPECT_EQ(frame.cbTrans_mode->currentIndex(), -1);
    EXPECT_EQ(frame.cbTrans_mode->placeholderText(), "unknown");
    frame.btnSet->click();
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0][5], 0);
}

TEST_F(DtmbFrameTest, IfAttenuationGoesToTheUnalignedFieldExactly)
{
    unitHolds(CapturedDtmbBlock());
    frame.btnGet->click();
    frame.edtIf_electrical_level->setText("31");
    // Setting the text from code does not leave the edit, so its exit handler is called by hand.
    frame.edtIf_electrical_levelExit();
    frame.btnSet->click();
    ASSERT_EQ(sets().size(), 1u);
    const Bytes sent = sets()[0];
    // 31 becomes 310 tenths, 0x136, low byte first. The field starts at the odd offset 15, so the
    // bytes on both sides are checked for spills.
    EXPECT_EQ(Bytes(sent.begin() + 15, sent.begin() + 19), B({0x36, 0x01, 0x00, 0x00}));
    EXPECT_EQ(sent[14], 20) << "the RF attenuation byte before it";
    EXPECT_EQ(sent[19], 1) << "the flag behind it";
}

TEST_F(DtmbFrameTest, SubmitWritesThePresetOverWhatTheUnitHolds)
{
    // Get is not pressed here: the bytes outside the preset can only come from the read that
    // Submit makes itself.
    unitHolds(CapturedDtmbBlock());
    Choose(frame.cbRecommend, "M-16QAM-0.8-420");
    frame.btnSubmit->click();

    ASSERT_EQ(sets().size(), 1u);
    Bytes expected = CapturedDtmbBlock();
    expected[2] = 6;
    expected[3] = 1;
    expected[4] = 1;
    expected[5] = 2;
    EXPECT_EQ(sets()[0], expected);
    EXPECT_EQ(frame.cbTrans_mode->currentText(), "3780");
    EXPECT_EQ(frame.cbTime_Inter_Depth->currentText(), "720");
}

// Values no control offers (running state, time interleaving, flags and
// input of 2) go back as the unit gave them, by Set and by Submit alike;
// Submit changes only the four bytes of the preset chosen, and a control the
// operator changes writes its own value.
TEST_F(DtmbFrameTest, ValuesNoControlOffersGoBackAsGivenBySetAndSubmit)
{
    Bytes given = CapturedDtmbBlock();
    for (std::size_t at : {1, 3, 5, 19, 20, 21, 22})
        given[at] = 2;
    struct Case {
        const char* name;
        std::function<void()> press;
        std::map<std::size_t, std::uint8_t> changed;  // offset -> byte sent
    };
    // The cases share one frame, and the Get before each puts the controls back to the given
    // block. The map lists only bytes that differ from it: the second preset also writes 2 to byte
    // 5, which already holds 2.
    const Case cases[] = {
        {"untouched Set", [&] { frame.btnSet->click(); }, {}},
        {"Submit of the form's preset",
         [&] { frame.btnSubmit->click(); },
         {{2, 3}, {3, 1}, {4, 2}, {5, 1}}},
        {"Submit of another preset",
         [&] {
             Choose(frame.cbRecommend, "M-16QAM-0.8-420");
             frame.btnSubmit->click();
         },
         {{2, 6}, {3, 1}, {4, 1}}},
        {"Set after the operator changes two controls",
         [&] {
             Choose(frame.cbTime_Inter_Depth, "240");
             frame.chkModu_On->click();
             frame.btnSet->click();
         },
         {{3, 0}, {20, 0}}},  // the box, checked for the unit's 2, is cleared by the click
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unitHolds(given);
        frame.btnGet->click();
        EXPECT_EQ(frame.cbTime_Inter_Depth->currentIndex(), -1) << "2 is no time interleaving";
        // Drops the Set of the case before, so that exactly one is counted below.
        dev.clearReceived();
        c.press();
        ASSERT_EQ(sets().size(), 1u);
        Bytes expected = given;
        for (const auto& [at, byte] : c.changed)
            expected[at] = byte;
        EXPECT_EQ(sets()[0], expected);
    }
}

TEST_F(DtmbFrameTest, SubmitWithoutAnAnswerSendsNothingAndSaysSo)
{
    unitHolds(CapturedDtmbBlock());
    frame.btnGet->click();
    unitSilent();
    dev.clearReceived();
    Choose(frame.cbRecommend, "S-32QAM-0.8-595");
    DialogScript dialogs;
    frame.btnSubmit->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_TRUE(sets().empty()) << "the preset must not go out over a stale block";
    EXPECT_EQ(frame.cbMod_State->currentText(), "3");
}

TEST_F(DtmbFrameTest, ASetThatIsNotEchoedSaysSo)
{
    unitHolds(CapturedDtmbBlock());
    frame.btnGet->click();
    // Takes back the echo the fixture scripts for a Set; the short timeout keeps the wait for it
    // brief.
    dev.silentTo(setHeader());
    frame.Block().Exchange().setTimeoutMs = 50;
    DialogScript dialogs;
    frame.btnSet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
}

TEST(DtmbFrame, ServesTheEmulatedUnit)
{
    HeadEndUnit unit(HeadEndUnit::DtmbModulator());
    SelectionDouble selection;
    selection.selectUnit(19, unit.ip(), unit.port());
    TfmDvb_t_china frame(nullptr);
    frame.LoadCaptions();
    frame.SetAddress(unit.ip(), unit.port());
    EXPECT_FALSE(frame.CheckDeviceType(unit.ip(), unit.port())) << "it gives the tree type 0x13";
    unit.SetIdentityType(0x54);
    EXPECT_TRUE(frame.CheckDeviceType(unit.ip(), unit.port()));

    // The request doubles as the key under which the emulated unit's block is looked up, before
    // and after the Submit.
    const Bytes get = B({0x47, 0x54, 0x03});
    const Bytes before = unit.BlockOf(get);
    Choose(frame.cbRecommend, "S-4QAM-0.8-595");
    frame.btnSubmit->click();
    Bytes expected = before;
    expected[2] = 3;
    expected[3] = 1;
    expected[4] = 2;
    expected[5] = 1;
    EXPECT_EQ(unit.BlockOf(get), expected);
}
