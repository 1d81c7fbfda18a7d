/*
 * Drives a modulator settings page through its buttons and edits, and compares the bytes it
 * exchanges with a unit's block. The usual path is to give the unit a block, click Get, perhaps
 * touch a field, click Set and check what was written. The order matters, since a Set without a
 * successful Get sends nothing. Range limits are tested from two sides: typed text is clamped on
 * leaving an edit, while a value read from the unit must survive the same focus change. The same
 * focus rule is then checked on transcoder and COFDM pages, and the last test runs the adapter
 * page against an emulated unit that stores what it is sent.
 */
#include "devices/modulator/TfmSFN_AdapterFrame.h"

#include "devices/encoder/TfmD92.h"
#include "devices/modulator/TfmD51.h"

#include "../ModulatorFrameFixture.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/TerrestrialModulatorUnits.h"
#include "support/emulator/TranscoderUnitD92.h"
#include "support/qt/DialogScript.h"
#include "support/qt/Typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <memory>

using namespace vek;
using namespace vek::test;

namespace {

using SfnAdapterFrameTest = ModulatorFrameTest<TfmSFN_AdapterFrame>;

// Bytes 8 and 9 hold the depth, low byte first: 0xD0, 0x02 makes 0x02D0, which is 720. The rest of
// the block stays at the emulator's values.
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
    // The edit shows decimal, so 0x123456 appears as 1193046.
    EXPECT_EQ(frame.edtIndependent_DLTE->text(), QString::number(0x123456));
    EXPECT_EQ(frame.cbMingle_depth->currentText(), "720");
    EXPECT_EQ(frame.edtBrdcastSeekAddr->text(), "65535") << "unsigned, not -1";
    EXPECT_TRUE(frame.chkInsertNIT->isChecked());
    EXPECT_EQ(frame.cbModulation_mode->currentText(), "16QAM LDPC 08");
    EXPECT_EQ(frame.cbFirst_frame_mode->currentText(), "1/9 (420) Vary Phase");
    EXPECT_EQ(frame.cbWave_Data->currentText(), "SMany Wave Phase");

    frame.btnSet->click();
    ASSERT_EQ(sets().size(), 1u);
    // Comparing the whole block also catches a Set that disturbs bytes no widget shows.
    EXPECT_EQ(sets()[0], TerrestrialModulatorUnits::SfnAdapterBlock());
}

TEST_F(SfnAdapterFrameTest, InterleavingDepthComparesTheSixteenBitValue)
{
    struct Case {
        Bytes block;
        const char* shown;
        std::uint8_t sentLow, sentHigh;
    };
    // The last two cases share the low byte 0xD0 and differ only in the high one. A comparison of
    // the low byte alone would show 0x00D0 (208) as 720.
    const Case cases[] = {
        {SfnWithDepth(0xF0, 0x00), "240", 0xF0, 0x00},
        {SfnWithDepth(0xD0, 0x02), "720", 0xD0, 0x02},
        {SfnWithDepth(0xD0, 0x00), "", 0xD0, 0x00},  // no such depth: unknown, sent back as read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Requests pile up across the loop, so without this the count of one Set below would fail
        // from the second case on.
        dev.clearReceived();
        unitHolds(c.block);
        frame.btnGet->click();
        EXPECT_EQ(frame.cbMingle_depth->currentText(), c.shown);
        frame.btnSet->click();
        // Must stop the test when nothing was sent, because the next lines index into the first
        // Set.
        ASSERT_EQ(sets().size(), 1u);
        EXPECT_EQ(sets()[0][8], c.sentLow);
        EXPECT_EQ(sets()[0][9], c.sentHigh);
    }
}

TEST_F(SfnAdapterFrameTest, EditsAreClampedOnLeaving)
{
    struct Case {
        QLineEdit* edit;
        // The page's own exit handler for that edit, held as a member pointer so that one loop can
        // serve three edits.
        void (TfmSFN_AdapterFrame::*exit)();
        const char* typed;
        const char* kept;
    };
    // The upper cases for the last two edits lie just past or well past their limits: 16777216 is
    // 0xFFFFFF + 1, and 70000 exceeds 65535. Text that is no number falls to 0, as a negative one
    // does.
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
    // No text changes here, so an exit handler that clamps regardless of typing would alter a
    // unit's value that lies out of range.
    for (QLineEdit* edit : {frame.edtLongestDelayTime, frame.edtIndependent_DLTE, frame.edtBrdcastSeekAddr})
        LeaveByTab(edit);
}

// Puts the longest delay in bytes 0 to 3 and the independent delay in bytes 4 to 7, low byte
// first. For example 1200 is 0x04B0 and is stored as B0 04 00 00.
Bytes SfnWithDelays(std::uint32_t longest, std::uint32_t independent)
{
    Bytes block = TerrestrialModulatorUnits::SfnAdapterBlock();
    for (int i = 0; i < 4; ++i) {
        // The cast keeps only the lowest eight bits of the shifted value, so no mask is needed.
        block[std::size_t(i)] = std::uint8_t(longest >> (8 * i));
        block[std::size_t(4 + i)] = std::uint8_t(independent >> (8 * i));
    }
    return block;
}

}  // namespace

// The delays are signed 32-bit fields, wider than what may be typed
// (0..9999999, 0..0xFFFFFF): a unit's value within those ranges, and one
// beyond them (-1, 0x01000000) shown whole, stays so when the focus merely
// passes through, and the Set writes it back.
TEST_F(SfnAdapterFrameTest, UnitValuesSurviveFocusPassingThrough)
{
    // The unsigned arguments carry signed bit patterns: 0xFFFFFFFF reads as -1 and 0x80000000 as
    // -2147483648. 0x01000000 is one more than the independent delay's edit accepts.
    const struct {
        const char* what;
        Bytes given;
    } cases[] = {
        {"the plain block", TerrestrialModulatorUnits::SfnAdapterBlock()},
        {"the largest typed", SfnWithDelays(9999999, 0xFFFFFF)},
        {"a longest delay of -1", SfnWithDelays(0xFFFFFFFF, 0x123456)},
        {"an independent delay past 0xFFFFFF", SfnWithDelays(1200, 0x01000000)},
        {"the smallest and the largest signed 32-bit", SfnWithDelays(0x80000000, 0x7FFFFFFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearReceived();
        unitHolds(c.given);
        frame.btnGet->click();
        PassFocusThroughTheEdits(frame);
        frame.btnSet->click();
        ASSERT_EQ(sets().size(), 1u);
        EXPECT_EQ(sets()[0], c.given);
    }
}

// Other pages whose number edits clamp what is typed on leaving: a unit's value
// beyond the range goes back as given while the focus merely passes through.
TEST(UntouchedExitHooks, AUnitsValueBeyondAnEditsRangeGoesBackAsGivenWhenTheFocusPassesThrough)
{
    struct Case {
        const char* what;
        UnitProfile (*profile)();
        int kind;
        TfmDev* (*create)(QWidget*);
        Bytes get, set;  // the block's read request and write header
        Bytes block;     // the block as the unit holds it
        // Counted from the start of the block, not of the datagram; the header's length is added
        // wherever a whole message is indexed.
        std::size_t at;  // the field's bytes in the block
        Bytes given;     // the unit's value there
        const char* edit;
    };
    // The first three values lie outside what their edits accept, and the last lies inside as a
    // control. The attenuation byte counts tenths, so 0xFF (255) is 25.5 and 35 is 3.5.
    const Case cases[] = {
        {"transcoder DVB-C frequency 0", TranscoderUnits::D92, TfmD92::kTreeKind, CreateD92Frame,
         {0x47, 0x92, 0x11}, {0x47, 0x92, 0x12}, TranscoderUnits::D92ParamBlock(), 28, {0, 0, 0, 0}, "edtdvbcFreq"},
        {"transcoder DVB-S symbol rate all bits set", TranscoderUnits::D92, TfmD92::kTreeKind, CreateD92Frame,
         {0x47, 0x92, 0x11}, {0x47, 0x92, 0x12}, TranscoderUnits::D92ParamBlock(), 24, {0xFF, 0xFF, 0xFF, 0xFF},
         "edtdvbsSymbolRate"},
        {"COFDM RF attenuation 25.5", TerrestrialModulatorUnits::Cofdm, TfmD51::kTreeKind, CreateD51Frame,
         {0x47, 0x51, 0x03}, {0x47, 0x51, 0x04}, TerrestrialModulatorUnits::CofdmBlock(), 8, {0xFF}, "edtRf"},
        {"COFDM RF attenuation 3.5, within range", TerrestrialModulatorUnits::Cofdm, TfmD51::kTreeKind,
         CreateD51Frame, {0x47, 0x51, 0x03}, {0x47, 0x51, 0x04}, TerrestrialModulatorUnits::CofdmBlock(), 8, {35},
         "edtRf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadEndUnit unit(c.profile());
        SelectionDouble selection;
        selection.selectUnit(static_cast<std::uint8_t>(c.kind), unit.ip(), unit.port());
        // Created without a parent, so the pointer owns the page. Being declared after the unit
        // and the selection, it is destroyed before them.
        const std::unique_ptr<TfmDev> frame(c.create(nullptr));
        frame->SetAddress(unit.ip(), unit.port());
        frame->LoadCaptions();
        // The reply is the request's bytes followed by the block, with the tested field
        // overwritten in place. For the DVB-C frequency that is offset 3 + 28 = 31, four bytes
        // long. It must be registered before Get is clicked.
        Bytes reply = c.get;
        reply.insert(reply.end(), c.block.begin(), c.block.end());
        std::copy(c.given.begin(), c.given.end(), reply.begin() + std::ptrdiff_t(c.get.size() + c.at));
        unit.AnswerAlso(c.get, reply);

        // The cast is unchecked, so a page added to the table must derive from TfmBlockFrame.
        auto& blockFrame = static_cast<TfmBlockFrame&>(*frame);
        blockFrame.btnGet->click();
        // Looks the edit up by its Qt object name; a misspelt name in the table gives null and
        // stops at the assertion.
        auto* edit = frame->findChild<QLineEdit*>(QString::fromLatin1(c.edit));
        ASSERT_NE(edit, nullptr);
        LeaveByTab(edit);
        // Drops the Get's traffic, leaving only what Set sends to be searched.
        unit.device().clearReceived();
        blockFrame.btnSet->click();

        Bytes written;
        // The size test comes first so that neither the header comparison nor the slice runs past
        // a short datagram. If several writes match, the last one counts; if none does, the result
        // stays empty and the comparison fails.
        for (const auto& r : unit.device().received())
            if (r.bytes.size() >= c.set.size() + c.at + c.given.size() &&
                std::equal(c.set.begin(), c.set.end(), r.bytes.begin()))
                written.assign(r.bytes.begin() + std::ptrdiff_t(c.set.size() + c.at),
                               r.bytes.begin() + std::ptrdiff_t(c.set.size() + c.at + c.given.size()));
        EXPECT_EQ(written, c.given) << edit->text().toStdString();
        GetDevMange().Remove(unit.ip(), c.kind);
    }
}

TEST_F(SfnAdapterFrameTest, AFailedGetChangesNothingAndSetSendsNothingUnread)
{
    unitSilent();
    DialogScript dialogs;
    frame.btnGet->click();
    // Exactly one message is expected for the failed read.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_TRUE(frame.edtLongestDelayTime->text().isEmpty());
    // The page has no block to build on after the failed read, so a Set here would write made-up
    // values over the unit's settings.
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
    // The leading space belongs to the item's text. Without it findText would return -1 and
    // setCurrentIndex would clear the selection.
    frame.cbModulation_mode->setCurrentIndex(frame.cbModulation_mode->findText(" 4QAM LDPC 04"));
    frame.btnSet->click();
    Bytes expected = TerrestrialModulatorUnits::SfnAdapterBlock();
    // Byte 13 carries the modulation mode, and the chosen item is sent as 1. Every other byte must
    // return as read.
    expected[13] = 1;
    EXPECT_EQ(unit.BlockOf(B({0x47, 0x55, 0x03})), expected);
}
