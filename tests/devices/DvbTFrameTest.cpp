/*
 * Checks the DVB-T modulator frame against a scripted unit: how a block read by Get appears in the
 * controls, and which bytes Set sends after an edit. Set depends on a good Get from the same
 * address, so the tests load a block with unitHolds and press Get before they edit. Others cover a
 * silent unit, text that is no number, reading on activation and the NIT editor on its hidden tab.
 * The identity test runs outside the fixture, on an emulated unit whose stored block can be read
 * back.
 */
#include "devices/modulator/TfmDvb_t_euro.h"
#include "editors/TfmNIT.h"

#include "ModulatorFrameFixture.h"
#include "support/HeadEndEmulator.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <array>

using namespace vek;
using namespace vek::test;

namespace {

// IF 36000, RF 474000, IF attenuation 10.0, on, no inversion, 1/8, 64QAM, 8M,
// 8k, 3/4, 2/3, Alpha2, RF attenuation 3.5, MFN, NIT; the unused bytes hold
// what the unit reports there; pre-distortion on, non-linear off.
Bytes CapturedDvbTBlock()
{
    // Offsets used below: IF frequency 0, RF frequency 4, IF attenuation 8, each four bytes with
    // the low byte first, then single bytes such as the guard interval at 14, the transmission
    // mode at 17 and the RF attenuation at 21. Attenuations are in tenths, so 100 is 10.0 and 35
    // is 3.5.
    return B({0xA0, 0x8C, 0x00, 0x00, 0x90, 0x3B, 0x07, 0x00, 100, 0, 0, 0, 1, 0, 2, 2, 0, 1, 2, 1, 2, 35,
              1, 1, 0x11, 0x22, 0x33, 1, 0, 0x44, 0x55, 0x66});
}

using DvbTFrameTest = ModulatorFrameTest<TfmDvb_t_euro>;

}  // namespace

TEST_F(DvbTFrameTest, GetShowsTheBlockAndSetSendsItBackWithTheUnusedBytesAsZero)
{
    unitHolds(CapturedDvbTBlock());
    frame.btnGet->click();
    EXPECT_EQ(frame.edtIF_freq->text(), "36000");
    EXPECT_EQ(frame.edtFreq->text(), "474000");
    EXPECT_EQ(frame.edtIf_electrical_level->text(), "10");
    EXPECT_EQ(frame.edtRf->text(), "3.5");
    EXPECT_EQ(frame.cbDVB_T_GI->currentText(), "1/8");
    EXPECT_EQ(frame.cbDVB_T_Cons->currentText(), "64QAM");
    EXPECT_EQ(frame.cbTrans_mode->currentText(), "8k");
    EXPECT_EQ(frame.cbLP_Rate->currentText(), "2/3");
    EXPECT_EQ(frame.cbDVB_T_Alpha->currentText(), "Alpha2");
    EXPECT_EQ(frame.cbRunning_State->currentText(), "MFN");
    EXPECT_TRUE(frame.chkModu_On->isChecked());
    EXPECT_TRUE(frame.chkInsertNIT->isChecked());
    EXPECT_TRUE(frame.chkDpd_Enable->isChecked());
    EXPECT_FALSE(frame.chkDpd_NonLinear->isChecked());

    frame.btnSet->click();
    Bytes expected = CapturedDvbTBlock();
    // The unit reported 0x11 to 0x66 in these six bytes, so an echo of the block as read would
    // fail here; a Set has to carry zeros in them.
    for (int i : {24, 25, 26, 29, 30, 31})
        expected[static_cast<std::size_t>(i)] = 0;
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0], expected);
}

TEST_F(DvbTFrameTest, ListsSelectByValue)
{
    Bytes block = CapturedDvbTBlock();
    // A value outside the list leaves the combo without a selection but must not be lost: the Set
    // below sends 7 again, while the mode changed beside it goes out as 2.
    block[14] = 7;  // no such guard interval
    unitHolds(block);
    frame.btnGet->click();
    EXPECT_EQ(frame.cbDVB_T_GI->currentIndex(), -1);
    EXPECT_EQ(frame.cbDVB_T_GI->placeholderText(), "unknown");
    EXPECT_EQ(frame.cbTrans_mode->currentText(), "8k") << "byte 17 = 1";

    frame.cbTrans_mode->setCurrentIndex(frame.cbTrans_mode->findText("4k"));
    frame.btnSet->click();
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0][17], 2);
    EXPECT_EQ(sets()[0][14], 7) << "the unit's guard interval, as read";
}

TEST_F(DvbTFrameTest, LeavingAnAttenuationEditSnapsItAndSetScalesExactly)
{
    struct Case {
        QLineEdit* edit;
        void (TfmDvb_t_euro::*exit)();
        const char* typed;
        const char* shown;
    };
    // RF attenuation snaps down to half steps and stops at 16, so 3.7 gives 3.5 and 20 gives 16.
    // IF attenuation keeps whole numbers, so 12.9 gives 12. Negative numbers and text that is no
    // number end at 0. No block has been read yet, so the snapping does not depend on one.
    const Case cases[] = {
        {frame.edtRf, &TfmDvb_t_euro::edtRfExit, "3.7", "3.5"},
        {frame.edtRf, &TfmDvb_t_euro::edtRfExit, "20", "16"},
        {frame.edtRf, &TfmDvb_t_euro::edtRfExit, "no number", "0"},
        {frame.edtIf_electrical_level, &TfmDvb_t_euro::edtIf_electrical_levelExit, "12.9", "12"},
        {frame.edtIf_electrical_level, &TfmDvb_t_euro::edtIf_electrical_levelExit, "-3", "0"},
    };
    for (const Case& c : cases) {
        type(c.edit, c.typed, c.exit, frame);
        EXPECT_EQ(c.edit->text(), c.shown) << c.typed;
    }

    unitHolds(CapturedDvbTBlock());
    frame.btnGet->click();
    type(frame.edtIf_electrical_level, "12.9", &TfmDvb_t_euro::edtIf_electrical_levelExit, frame);
    frame.btnSet->click();
    ASSERT_EQ(sets().size(), 1u);
    const Bytes sent = sets()[0];
    // The edit snapped to 12, sent as 120 tenths, 0x78, in the low byte of the four-byte field.
    EXPECT_EQ(Bytes(sent.begin() + 8, sent.begin() + 12), B({0x78, 0x00, 0x00, 0x00}));
}

TEST_F(DvbTFrameTest, AGetWithoutAnswerChangesNothingAndSaysSo)
{
    unitHolds(CapturedDvbTBlock());
    frame.btnGet->click();
    // A value the unit does not hold marks the form: if the failed Get refilled or cleared the
    // controls, 474001 would be gone.
    frame.edtFreq->setText("474001");
    unitSilent();
    DialogScript dialogs;
    frame.btnGet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_EQ(frame.edtFreq->text(), "474001");
    EXPECT_EQ(frame.edtRf->text(), "3.5");
}

TEST_F(DvbTFrameTest, NothingIsSetBeforeAGoodGetOrAfterAnotherUnitIsSelected)
{
    EXPECT_FALSE(frame.btnSet->isEnabled());
    // The handler is called directly because a click on a disabled button does nothing, and the
    // handler itself has to refuse as well.
    frame.btnSetClick();
    EXPECT_TRUE(sets().empty()) << "a block of zeros would reach the modulator";

    unitHolds(CapturedDvbTBlock());
    frame.btnGet->click();
    EXPECT_TRUE(frame.btnSet->isEnabled());
    // Another port counts as another unit, so the block read before must no longer be offered for
    // a Set.
    frame.SetAddress(dev.ip(), dev.port() + 1);
    EXPECT_FALSE(frame.btnSet->isEnabled());
    frame.btnSetClick();
    EXPECT_TRUE(sets().empty());
}

TEST_F(DvbTFrameTest, AFrequencyThatIsNoIntegerSendsNothing)
{
    unitHolds(CapturedDvbTBlock());
    frame.btnGet->click();
    // The refusal names the field and quotes the text, and it comes before anything is sent.
    frame.edtFreq->setText("474.5");
    DialogScript dialogs;
    frame.btnSet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"RF Frequency: '474.5' is not a valid integer value"});
    EXPECT_TRUE(sets().empty());
}

TEST_F(DvbTFrameTest, ActivationReadsAnOnlineUnitAndFactorySettingReadsAgain)
{
    unitHolds(CapturedDvbTBlock());
    frame.SetActive(true);
    EXPECT_EQ(dev.receivedCount(), 0u) << "the monitor has not seen the unit";
    frame.SetActive(false);

    // The monitor's list is shared by the whole process; the fixture's destructor takes the entry
    // out again.
    GetDevMange().Add(dev.ip(), TfmDvb_t_euro::kTreeKind);
    frame.SetActive(true);
    EXPECT_EQ(frame.edtFreq->text(), "474000");
    EXPECT_TRUE(frame.Timer1->isActive());

    // A wrong frequency on the form shows that the read after a factory setting really replaces
    // the controls.
    frame.edtFreq->setText("1");
    EXPECT_EQ(frame.AfterFactorySetting(), 0);
    EXPECT_EQ(frame.edtFreq->text(), "474000");
}

TEST(DvbTFrame, IdentifiesItsUnitByTheWireTypeAndServesTheEmulatedUnit)
{
    HeadEndUnit unit(HeadEndUnit::DvbTModulator());
    SelectionDouble selection;
    // 18 is 0x12, the type the tree uses, and differs from the wire type 0x53 that CheckDeviceType
    // accepts.
    selection.selectUnit(18, unit.ip(), unit.port());
    TfmDvb_t_euro frame(nullptr);
    frame.LoadCaptions();
    // The emulated unit gives the tree type the monitor asks for (0x12); the
    // frame's own test is the wire type.
    EXPECT_FALSE(frame.CheckDeviceType(unit.ip(), unit.port()));
    unit.SetIdentityType(0x53);
    EXPECT_TRUE(frame.CheckDeviceType(unit.ip(), unit.port()));
    unit.SetIdentityType(0x54);
    EXPECT_FALSE(frame.CheckDeviceType(unit.ip(), unit.port()));

    frame.SetAddress(unit.ip(), unit.port());
    frame.btnGet->click();
    EXPECT_EQ(frame.edtFreq->text(), "474000");
    frame.edtFreq->setText("482000");
    frame.btnSet->click();
    // Read from the unit's own block at offset 4, so the Set is proven by what the unit stored and
    // not by what the form shows.
    EXPECT_EQ(ReadField(unit.BlockOf(B({0x47, 0x53, 0x03})), {.offset = 4, .width = 4}), 482000);
}

TEST_F(DvbTFrameTest, TheHiddenNitTabSendsItsPacketsInFragmentsWithoutWaiting)
{
    EXPECT_FALSE(frame.pgc->isTabVisible(frame.pgc->indexOf(frame.tabNit)));
    EXPECT_EQ(frame.pgc->currentWidget(), frame.tabParameters);
    EXPECT_TRUE(frame.fmNIT1->rbToCh1->isHidden());
    EXPECT_TRUE(frame.fmNIT1->rbToCh2->isHidden());

    frame.fmNIT1->cbReplaceNitTable->setChecked(true);
    // setChecked does not emit clicked, so the click handler is called by hand.
    frame.fmNIT1->cbReplaceNitTableClick();
    TfmNIT::ResetVersionCounter();
    DialogScript dialogs;
    frame.fmNIT1->btnSend->click();
    // The send does not wait for an answer, so the request may still be on its way when click
    // returns.
    ASSERT_TRUE(dev.waitForRequests(1, std::chrono::seconds(5)));
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());

    // Building the packets advances a version counter. Resetting it before the send and again here
    // makes both builds carry the same version, so their bytes can be compared.
    TfmNIT::ResetVersionCounter();
    std::array<std::uint8_t, TfmNIT::kPacketRoom> packets{};
    const int length = frame.fmNIT1->BuildNitPackets(packets);
    ASSERT_EQ(length, 188);
    Bytes expected = B({0x47, 0x53, 0x0C, 0x01, 0x01, 0x01});
    expected.insert(expected.end(), packets.begin(), packets.begin() + length);
    ASSERT_EQ(dev.receivedCount(), 1u) << "the editor's own 47 47 02 send is replaced";
    EXPECT_EQ(dev.received()[0].bytes, expected);
}
