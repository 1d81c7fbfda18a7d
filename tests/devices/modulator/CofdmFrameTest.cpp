/*
 * Drives the TfmD51 modulator page through its own buttons and fields and checks the bytes that
 * leave it. The usual path loads a fixed block into a fake unit with unitHolds, presses Get to
 * fill the page, changes something, presses Set and compares the block that went out. Checks on
 * the order of requests use the unit's log, cleared after the Get so that it holds just the step
 * under test. The last test runs two emulated units instead, to tell the address read from apart
 * from the one written to.
 */
#include "devices/modulator/TfmD51.h"

#include "../ModulatorFrameFixture.h"
#include "support/emulator/TerrestrialModulatorUnits.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

using namespace vek;
using namespace vek::test;

namespace {

using CofdmFrameTest = ModulatorFrameTest<TfmD51>;

// findText gives -1 for a text the list lacks, which clears the choice instead of failing, so a
// misspelt entry shows up just in a later expectation.
void CofdmChoose(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text)); }

// The requests the unit got, as their first three bytes.
std::vector<Bytes> CofdmHeads(const FakeDevice& dev)
{
    std::vector<Bytes> heads;
    // A request shorter than three bytes is taken whole: the min keeps the end iterator inside it.
    for (const auto& r : dev.received())
        heads.emplace_back(r.bytes.begin(), r.bytes.begin() + std::min<std::size_t>(3, r.bytes.size()));
    return heads;
}

}  // namespace

TEST_F(CofdmFrameTest, GetShowsTheBlockAndSetKeepsTheUnitsOwnBytesThenRereads)
{
    unitHolds(TerrestrialModulatorUnits::CofdmBlock());
    frame.btnGet->click();
    EXPECT_EQ(frame.cbRunning_State->currentText(), "MFN");
    EXPECT_EQ(frame.cbDVB_T_Cons->currentText(), "64QAM");
    EXPECT_EQ(frame.cbTrans_mode->currentText(), "8k");
    EXPECT_EQ(frame.edtRf->text(), "3.5");
    EXPECT_EQ(frame.edtMaxDelayOffset->text(), "1.2345");
    EXPECT_EQ(frame.edtBDReceiveAddr->text(), "012F");
    EXPECT_EQ(frame.edtFreq->text(), "474.25");
    EXPECT_EQ(frame.edtIF_freq->text(), "36");
    EXPECT_EQ(frame.edtIf_electrical_level->text(), "15");
    EXPECT_TRUE(frame.chkModu_On->isChecked());

    dev.clearReceived();
    frame.btnSet->click();
    ASSERT_EQ(sets().size(), 1u);
    // Comparing the whole block also covers the bytes that no field on the page shows.
    EXPECT_EQ(sets()[0], TerrestrialModulatorUnits::CofdmBlock());
    EXPECT_EQ(CofdmHeads(dev), (std::vector<Bytes>{setHeader(), getRequest()}));
}

TEST_F(CofdmFrameTest, RfFrequencyGoesOutInHertzExactly)
{
    unitHolds(TerrestrialModulatorUnits::CofdmBlock());
    frame.btnGet->click();
    frame.edtFreq->setText("474.25");
    frame.edtBDReceiveAddr->setText("");  // read as 0
    frame.btnSet->click();
    ASSERT_EQ(sets().size(), 1u);
    const Bytes sent = sets()[0];
    // 474.25 MHz is 474250000 Hz = 0x1C447B10, sent low byte first from offset 28. A value rounded
    // on the way would miss by a few hertz and fail here.
    EXPECT_EQ(Bytes(sent.begin() + 28, sent.begin() + 32), B({0x10, 0x7B, 0x44, 0x1C}));
    EXPECT_EQ(Bytes(sent.begin() + 24, sent.begin() + 26), B({0x00, 0x00}));
}

TEST_F(CofdmFrameTest, RunningModeDecidesWhichControlsApply)
{
    unitHolds(TerrestrialModulatorUnits::CofdmBlock());
    frame.btnGet->click();
    const std::vector<QWidget*> modulation = {frame.cbDVB_T_Cons, frame.cbDVB_T_GI, frame.cbDVB_T_Alpha,
                                              frame.cbTrans_BW,   frame.cbHP_Rate,  frame.cbLP_Rate,
                                              frame.cbTrans_mode, frame.cbEXT_CLk_SEL};
    const std::vector<QWidget*> timing = {frame.lblMaxDelayOffset, frame.edtMaxDelayOffset,
                                          frame.lblBDReceiveAddr, frame.edtBDReceiveAddr};
    struct Case {
        const char* mode;
        bool modulationEnabled;
        bool timingEnabled;
    };
    // SFN comes first, so the MFN pass also proves that the controls it disabled are enabled
    // again.
    for (const Case& c : {Case{"SFN", false, true}, Case{"MFN", true, false}}) {
        SCOPED_TRACE(c.mode);
        CofdmChoose(frame.cbRunning_State, c.mode);
        for (QWidget* w : modulation)
            EXPECT_EQ(w->isEnabled(), c.modulationEnabled) << w->objectName().toStdString();
        for (QWidget* w : timing)
            EXPECT_EQ(w->isEnabled(), c.timingEnabled) << w->objectName().toStdString();
    }
    CofdmChoose(frame.cbRunning_State, "SFN");
    EXPECT_EQ(frame.cbEXT_CLk_SEL->currentText(), "Outer");
    frame.btnSet->click();
    // The clock combo is disabled in SFN, yet the value the rule put there still has to go out, in
    // byte 17.
    EXPECT_EQ(sets().at(0)[17], 1) << "the clock the page shows";
}

TEST_F(CofdmFrameTest, TheModeRuleRunsAfterAGetThatGetsNoAnswer)
{
    unitSilent();
    {
        // The blocker keeps this choice from running the rule through the combo's signal, so the
        // effects checked below can come just from the Get.
        const QSignalBlocker quiet(frame.cbRunning_State);
        CofdmChoose(frame.cbRunning_State, "SFN");
    }
    DialogScript dialogs;
    frame.btnGet->click();
    EXPECT_FALSE(frame.cbDVB_T_Cons->isEnabled());
    EXPECT_EQ(frame.cbEXT_CLk_SEL->currentText(), "Outer");
}

TEST_F(CofdmFrameTest, ASetWithoutEchoStillRereads)
{
    unitHolds(TerrestrialModulatorUnits::CofdmBlock());
    frame.btnGet->click();
    dev.silentTo(setHeader());
    // The set waits its full time for an echo that does not come; 50 ms keeps the test short.
    frame.Block().Exchange().setTimeoutMs = 50;
    dev.clearReceived();
    DialogScript dialogs;
    frame.btnSet->click();
    EXPECT_EQ(CofdmHeads(dev), (std::vector<Bytes>{setHeader(), getRequest()}));
}

TEST_F(CofdmFrameTest, SpinStepsAreClampedSentAndReread)
{
    unitHolds(TerrestrialModulatorUnits::CofdmBlock());
    frame.btnGet->click();
    struct Case {
        QLineEdit* edit;
        QToolButton* button;
        const char* before;
        const char* after;
        std::size_t offset;
        std::uint8_t sent;
    };
    // Values go out in tenths: 16 stepped up stays at its limit and is sent as 160, 0.5 stepped
    // down stops at 0, and 20 stepped up is sent as 210.
    const Case cases[] = {
        {frame.edtRf, frame.sbtnRfUp, "16", "16", 8, 160},
        {frame.edtRf, frame.sbtnRfDown, "0.5", "0", 8, 0},
        {frame.edtIf_electrical_level, frame.sbtnIf_electrical_levelUp, "20", "21", 36, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        c.edit->setText(c.before);
        dev.clearReceived();
        c.button->click();
        ASSERT_EQ(CofdmHeads(dev), (std::vector<Bytes>{setHeader(), getRequest(), getRequest()}));
        EXPECT_EQ(sets()[0][c.offset], c.sent);
        // The unit keeps its block here: the re-read shows what it holds.
        EXPECT_NE(c.edit->text(), QString());
    }
    // The steps moved this field to its limits, but unitHolds keeps the block fixed, so the
    // re-reads put 3.5 back.
    EXPECT_EQ(frame.edtRf->text(), "3.5");
}

TEST(CofdmFrame, ReadsFromItsOwnPortAndSetsTheSelectedUnit)
{
    HeadEndUnit own(TerrestrialModulatorUnits::Cofdm());
    HeadEndUnit selected(TerrestrialModulatorUnits::Cofdm());
    SelectionDouble selection;
    // Set follows the selection while Get follows the address given to the page; two separate
    // units make a mix-up of the two visible.
    selection.selectUnit(TfmD51::kTreeKind, selected.ip(), selected.port());
    TfmD51 frame(nullptr);
    frame.LoadCaptions();
    frame.SetAddress(own.ip(), own.port());
    EXPECT_TRUE(frame.CheckDeviceType(own.ip(), own.port()));

    frame.btnGet->click();
    CofdmChoose(frame.cbTS_InputPort, "AUTO");
    frame.btnSet->click();
    const Bytes get = B({0x47, 0x51, 0x03});
    EXPECT_EQ(own.BlockOf(get), TerrestrialModulatorUnits::CofdmBlock());
    Bytes expected = TerrestrialModulatorUnits::CofdmBlock();
    // AUTO is sent as 2 in byte 11. The other bytes are those read from the first unit, which
    // itself stays unchanged.
    expected[11] = 2;
    EXPECT_EQ(selected.BlockOf(get), expected);
}
