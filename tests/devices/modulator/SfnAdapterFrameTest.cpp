#include "devices/modulator/TfmSFN_AdapterFrame.h"

#include "../ModulatorFrameFixture.h"
#include "support/emulator/TerrestrialModulatorUnits.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

using namespace vek;
using namespace vek::test;

namespace {

using SfnAdapterFrameTest = ModulatorFrameTest<TfmSFN_AdapterFrame>;

Bytes SfnWithDepth(std::uint8_t low, std::uint8_t high)
{
    Bytes block = TerrestrialModulatorUnits::SfnAdapterBlock();
    block[8] = low;
    block[9] = high;
    return block;
}

}  // namespace

TEST_F(SfnAdapterFrameTest, GetShowsEveryFieldAndSetSendsItBack)
{
    unitHolds(TerrestrialModulatorUnits::SfnAdapterBlock());
    frame.btnGet->click();
    ASSERT_EQ(dev.received().front().bytes, getRequest());
    EXPECT_EQ(frame.edtLongestDelayTime->text(), "1200");
    EXPECT_EQ(frame.edtIndependent_DLTE->text(), QString::number(0x123456));
    EXPECT_EQ(frame.cbMingle_depth->currentText(), "720");
    EXPECT_EQ(frame.edtBrdcastSeekAddr->text(), "65535") << "unsigned, not -1";
    EXPECT_TRUE(frame.chkInsertNIT->isChecked());
    EXPECT_EQ(frame.cbModulation_mode->currentText(), "16QAM LDPC 08");
    EXPECT_EQ(frame.cbFirst_frame_mode->currentText(), "1/9 (420) Vary Phase");
    EXPECT_EQ(frame.cbWave_Data->currentText(), "SMany Wave Phase");

    frame.btnSet->click();
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0], TerrestrialModulatorUnits::SfnAdapterBlock());
}

TEST_F(SfnAdapterFrameTest, InterleavingDepthComparesTheSixteenBitValue)
{
    struct Case {
        Bytes block;
        const char* shown;
        std::uint8_t sentLow, sentHigh;
    };
    const Case cases[] = {
        {SfnWithDepth(0xF0, 0x00), "240", 0xF0, 0x00},
        {SfnWithDepth(0xD0, 0x02), "720", 0xD0, 0x02},
        {SfnWithDepth(0xD0, 0x00), "", 0xD0, 0x00},  // no such depth: unknown, sent back as read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        dev.clearReceived();
        unitHolds(c.block);
        frame.btnGet->click();
        EXPECT_EQ(frame.cbMingle_depth->currentText(), c.shown);
        frame.btnSet->click();
        ASSERT_EQ(sets().size(), 1u);
        EXPECT_EQ(sets()[0][8], c.sentLow);
        EXPECT_EQ(sets()[0][9], c.sentHigh);
    }
}

TEST_F(SfnAdapterFrameTest, EditsAreClampedOnLeaving)
{
    struct Case {
        QLineEdit* edit;
        void (TfmSFN_AdapterFrame::*exit)();
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {frame.edtLongestDelayTime, &TfmSFN_AdapterFrame::edtLongestDelayTimeExit, "20000000", "9999999"},
        {frame.edtLongestDelayTime, &TfmSFN_AdapterFrame::edtLongestDelayTimeExit, "-5", "0"},
        {frame.edtIndependent_DLTE, &TfmSFN_AdapterFrame::edtIndependent_DLTEExit, "16777216", "16777215"},
        {frame.edtBrdcastSeekAddr, &TfmSFN_AdapterFrame::edtBrdcastSeekAddrExit, "70000", "65535"},
        {frame.edtBrdcastSeekAddr, &TfmSFN_AdapterFrame::edtBrdcastSeekAddrExit, "abc", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(c.edit, c.typed, c.exit, frame);
        EXPECT_EQ(c.edit->text(), c.kept);
    }
}

namespace {

// Get, focus passing through every number edit without a key typed, Set: the
// block goes back as the unit gave it.
void PassFocusThroughTheEdits(TfmSFN_AdapterFrame& frame)
{
    frame.edtLongestDelayTimeExit();
    frame.edtIndependent_DLTEExit();
    frame.edtBrdcastSeekAddrExit();
}

Bytes SfnWithDelays(std::uint32_t longest, std::uint32_t independent)
{
    Bytes block = TerrestrialModulatorUnits::SfnAdapterBlock();
    for (int i = 0; i < 4; ++i) {
        block[std::size_t(i)] = std::uint8_t(longest >> (8 * i));
        block[std::size_t(4 + i)] = std::uint8_t(independent >> (8 * i));
    }
    return block;
}

}  // namespace

TEST_F(SfnAdapterFrameTest, UnitValuesWithinTheEditsRangesSurviveFocusPassingThrough)
{
    for (const Bytes& given : {TerrestrialModulatorUnits::SfnAdapterBlock(), SfnWithDelays(9999999, 0xFFFFFF)}) {
        dev.clearReceived();
        unitHolds(given);
        frame.btnGet->click();
        PassFocusThroughTheEdits(frame);
        frame.btnSet->click();
        ASSERT_EQ(sets().size(), 1u);
        EXPECT_EQ(sets()[0], given);
    }
}

// Shows a fault (disabled until mended): the delays are signed 32-bit fields,
// but the exit handlers clamp whatever the edit shows to what may be typed
// (0..9999999, 0..0xFFFFFF), so a unit's -1 or 0x01000000 shown whole becomes
// 0 or 16777215 when the focus merely passes through, and the Set writes that.
TEST_F(SfnAdapterFrameTest, DISABLED_UnitValuesBeyondTheEditsRangesSurviveFocusPassingThrough)
{
    for (const Bytes& given : {SfnWithDelays(0xFFFFFFFF, 0x123456), SfnWithDelays(1200, 0x01000000),
                               SfnWithDelays(0x80000000, 0x7FFFFFFF)}) {
        dev.clearReceived();
        unitHolds(given);
        frame.btnGet->click();
        PassFocusThroughTheEdits(frame);
        frame.btnSet->click();
        ASSERT_EQ(sets().size(), 1u);
        EXPECT_EQ(sets()[0], given);
    }
}

TEST_F(SfnAdapterFrameTest, AFailedGetChangesNothingAndSetSendsNothingUnread)
{
    unitSilent();
    DialogScript dialogs;
    frame.btnGet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_TRUE(frame.edtLongestDelayTime->text().isEmpty());
    frame.btnSet->click();
    EXPECT_TRUE(sets().empty());
}

TEST(SfnAdapterFrame, ServesTheEmulatedUnit)
{
    HeadEndUnit unit(TerrestrialModulatorUnits::SfnAdapter());
    SelectionDouble selection;
    selection.selectUnit(TfmSFN_AdapterFrame::kTreeKind, unit.ip(), unit.port());
    TfmSFN_AdapterFrame frame(nullptr);
    frame.LoadCaptions();
    frame.SetAddress(unit.ip(), unit.port());
    unit.SetIdentityType(0x55);
    EXPECT_TRUE(frame.CheckDeviceType(unit.ip(), unit.port()));

    frame.btnGet->click();
    frame.cbModulation_mode->setCurrentIndex(frame.cbModulation_mode->findText(" 4QAM LDPC 04"));
    frame.btnSet->click();
    Bytes expected = TerrestrialModulatorUnits::SfnAdapterBlock();
    expected[13] = 1;
    EXPECT_EQ(unit.BlockOf(B({0x47, 0x55, 0x03})), expected);
}
