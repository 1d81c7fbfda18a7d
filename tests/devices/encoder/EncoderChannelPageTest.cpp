// The channel page of both SPTS encoders: how a record shows and goes back,
// and which controls the video input leaves open.
#include "devices/encoder/TfmD71.h"
#include "devices/encoder/TfmD73.h"
#include "devices/encoder/TfmEncoderCh.h"

#include "SptsEncoderFixture.h"
#include "widgets/ListFill.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace vek;
using namespace vek::test;

namespace {

// Each test plants a record in the unit, reads it with Get, checks or changes the controls, and
// looks at what Set sends. getWith and setRecord count offsets from the start of the record, so
// both directions use the same numbers.
class D71PageTest : public SptsEncoderTest<TfmD71> {
protected:
    D71PageTest() : SptsEncoderTest(EncoderUnits::D71()) {}
    TfmD71Ch* ch = frame.ChannelPage(0);
    // Channel 1's record with these bytes changed, read by Get.
    void getWith(std::initializer_list<std::pair<std::size_t, Bytes>> changes)
    {
        Bytes block = storedBlock();
        for (const auto& [offset, bytes] : changes)
            std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
        unitHolds(block);
        frame.btnGet->click();
    }
    Bytes setRecord()
    {
        // Earlier requests are dropped first, so that entry 0 is the write of this click; at(0)
        // throws if Set sent nothing.
        clearRequests();
        frame.btnSet->click();
        // Cuts off the 3 bytes in front of the record, so that record[47] is the same byte getWith
        // changes at offset 47.
        return Slice(requestsOf(0x02).at(0), 3, 112);
    }
};

class D73PageTest : public SptsEncoderTest<TfmD73> {
protected:
    D73PageTest() : SptsEncoderTest(EncoderUnits::D73()) {}
    TfmD73Ch* ch = frame.ChannelPage(0);
};

QString Selected(const RadioGroup* group) { return group->itemText(group->itemIndex()); }
// Looks the button up by its resolution code, not by its place in the group. It asks that one
// button, which can be closed while the group as a whole is open.
bool ResolutionOpen(const RadioGroup* group, int code) { return RadioButtonOfValue(group, code)->isEnabled(); }

}  // namespace

// The record asks for 576I, which this input closes, so the page has to move the selection to
// 1080I and not leave a closed item selected.
TEST_F(D71PageTest, YPbPrTakesOnlyTheHighResolutionsAndNoPictureAdjustment)
{
    getWith({{0, Le32({TfmEncoderCh::kYPbPr})}, {8, Le32({2})}});  // 576I
    EXPECT_EQ(Selected(ch->rgResolution), "1080I");
    EXPECT_FALSE(ResolutionOpen(ch->rgResolution, 2));
    EXPECT_FALSE(ResolutionOpen(ch->rgResolution, 3));
    EXPECT_TRUE(ch->rgResolution->isEnabled());
    EXPECT_FALSE(ch->pnlVideoBrightness->isEnabled());
    EXPECT_FALSE(ch->lblVideoHue->isEnabled());
    EXPECT_EQ(ch->rgVideoFieldMode->title(), "field frequency");
    EXPECT_EQ(ch->rgVideoFieldMode->itemText(0), "50Hz");
    // Set follows the moved selection, not the record that was read: 2 came in at offset 8, and 0
    // goes out.
    EXPECT_EQ(Slice(setRecord(), 8, 4), Le32({0}));
}

TEST_F(D71PageTest, EachInputLeavesItsOwnControlsOpen)
{
    struct Case {
        int input;
        int resolution;
        bool resolutionOpen, adjustmentsOpen, fieldModeOpen, audioBitrateOpen, samplingOpen;
        const char* fieldItem0;
    };
    // The two SDI rows differ just in the resolution, which turns the first field item from 50Hz
    // to PAL. HDMI shows 50Hz even at resolution 2, and opens the audio bitrate but not the
    // sampling frequency.
    const Case cases[] = {
        {TfmEncoderCh::kCvbs, 2, false, true, true, true, true, "PAL"},
        {TfmEncoderCh::kSVideo, 2, false, true, true, true, true, "PAL"},
        {TfmEncoderCh::kSdi, 0, false, false, false, false, false, "50Hz"},
        {TfmEncoderCh::kSdi, 2, false, false, false, false, false, "PAL"},
        {TfmEncoderCh::kHdmi, 2, false, false, false, true, false, "50Hz"},
    };
    for (const Case& c : cases) {
        // One page serves the rows in turn, so a row also proves that the states of the row before
        // are replaced: HDMI has to reopen the audio bitrate that SDI closed.
        getWith({{0, Le32({c.input})}, {8, Le32({c.resolution})}});
        const std::string what = std::to_string(c.input) + "/" + std::to_string(c.resolution);
        EXPECT_EQ(ch->rgResolution->isEnabled(), c.resolutionOpen) << what;
        EXPECT_EQ(ch->pnlVideoSaturation->isEnabled(), c.adjustmentsOpen) << what;
        EXPECT_EQ(ch->rgVideoFieldMode->isEnabled(), c.fieldModeOpen) << what;
        EXPECT_EQ(ch->cbAudioBitRate->isEnabled(), c.audioBitrateOpen) << what;
        EXPECT_EQ(ch->cbAudioSamplingFreq->isEnabled(), c.samplingOpen) << what;
        EXPECT_EQ(ch->rgVideoFieldMode->itemText(0), c.fieldItem0) << what;
        // Never open on this member: they only show the unit's values.
        EXPECT_FALSE(ch->cbAudioESMode->isEnabled()) << what;
        EXPECT_FALSE(ch->cbAudioLayer->isEnabled()) << what;
        EXPECT_FALSE(ch->cbAudioInputPort->isEnabled()) << what;
        EXPECT_TRUE(ch->pnlAudio_gain->isEnabled()) << what;
    }
}

TEST_F(D71PageTest, FieldsConvertBothWays)
{
    getWith({{47, B({0x80})},               // hue
             {24, Le32({30000})},           // video bitrate beyond the bar
             {102, B({0x50, 0xC3})},        // port 50000
             {108, Le32({2})},              // neither 1 nor 0: IP output unknown
             {0, Le32({TfmEncoderCh::kCvbs})},
             {69, Bytes(21, 'N')}});         // a name filling its field
    EXPECT_EQ(ch->scbVideoHue->GetPosition(), -128);
    EXPECT_EQ(ch->scbVideo_stream->Edit()->text(), "unknown") << "never the bar's end";
    // Bytes 50 C3 are 0xC350 with the low byte first, so 50000. Taken as a signed 16-bit number it
    // would show as -15536.
    EXPECT_EQ(ch->edtPort->text(), "50000");
    EXPECT_EQ(ch->chkIp_out_enable->checkState(), Qt::PartiallyChecked);
    // The 21 letters have no closing zero, so reading has to stop at the field's length; the PIDs
    // begin right behind it, at 69 + 21 = 90.
    EXPECT_EQ(ch->edtprogram_name->text(), QString(21, 'N'));

    ch->edtPMTPID->setText("");
    ch->edtVideoPID->setText(" 1ff ");
    ch->edtAudioPID->setText("0x1FF");
    ch->edtprovider_name->setText("ABC");
    const Bytes record = setRecord();
    EXPECT_EQ(record[47], 0x80);
    EXPECT_EQ(Slice(record, 24, 4), Le32({30000})) << "as the unit gave it";
    EXPECT_EQ(Slice(record, 102, 2), B({0x50, 0xC3}));
    EXPECT_EQ(Slice(record, 108, 4), Le32({2})) << "as the unit gave it";
    // The empty PID goes out as 0, and both spellings of 1FF, with blanks or with a 0x prefix, as
    // FF 01.
    EXPECT_EQ(Slice(record, 90, 6), B({0x00, 0x00, 0xFF, 0x01, 0xFF, 0x01}));
    EXPECT_EQ(Slice(record, 69, 21), Bytes(21, 'N'));
    // A name shorter than its field is padded with zeros to 21 bytes, so nothing of a longer name
    // stays behind it.
    EXPECT_EQ(Slice(record, 48, 21), Join(B({'A', 'B', 'C'}), Bytes(18, 0)));
}

// Get selects HDMI but leaves the other controls as they were; the resolution click is what
// applies the rules, so some controls are checked both before and after it.
TEST_F(D73PageTest, GetLeavesTheEnabledStatesAndAResolutionClickAppliesTheRules)
{
    Bytes block = storedBlock();
    block[0] = TfmEncoderCh::kHdmi;
    unitHolds(block);
    frame.btnGet->click();
    EXPECT_EQ(Selected(ch->rgVideoInputMode), "HDMI");
    EXPECT_FALSE(ch->rgVideoInputMode->isEnabled()) << "only shows the unit's input";
    EXPECT_TRUE(ch->pnlVideoBrightness->isEnabled());
    EXPECT_TRUE(ch->cbAudioSamplingFreq->isEnabled());
    EXPECT_EQ(ch->rgVideoFieldMode->itemText(0), "AUTO");

    ch->rgResolution->button(1)->click();
    EXPECT_FALSE(ch->pnlVideoBrightness->isEnabled());
    EXPECT_FALSE(ch->cbAudioSamplingFreq->isEnabled());
    EXPECT_TRUE(ch->cbAudioBitRate->isEnabled());
    EXPECT_FALSE(ch->rgVideoFieldMode->isEnabled());
    EXPECT_TRUE(ch->rgResolution->isEnabled()) << "this member keeps the resolution open";
    EXPECT_EQ(ch->rgVideoFieldMode->itemText(2), "NTSC") << "the third item keeps its text";
}

TEST_F(D73PageTest, ProgramNumberAndInvertedIpOutputLiveInTheRecord)
{
    Bytes block = storedBlock();
    // Low byte first: 34 12 is 0x1234, and the edit shows it in hexadecimal without a prefix.
    block[16] = 0x34;
    block[17] = 0x12;
    block[108] = 2;  // neither 0 nor 1: unknown, and written back as read
    unitHolds(block);
    frame.btnGet->click();
    EXPECT_EQ(ch->edtProgram_number->text(), "1234");
    EXPECT_EQ(ch->chkIp_out_enable->checkState(), Qt::PartiallyChecked);
    ch->edtProgram_number->setText("0x20");
    clearRequests();
    frame.btnSet->click();
    const Bytes record = Slice(requestsOf(0x02).at(0), 3, 112);
    EXPECT_EQ(Slice(record, 16, 2), B({0x20, 0x00}));
    EXPECT_EQ(Slice(record, 108, 4), Le32({2}));
}

TEST_F(D71PageTest, ThePidEditsSayTheyAreHexadecimal)
{
    // Without the label a typed "256" looks decimal yet goes out as 0x0256.
    const std::pair<QLineEdit*, const char*> pids[] = {
        {ch->edtPMTPID, "lbl0xPMTPID"},
        {ch->edtPCRPID, "lbl0xPCRPID"},
        {ch->edtVideoPID, "lbl0xVideoPID"},
        {ch->edtAudioPID, "lbl0xAudioPID"},
    };
    for (const auto& [edit, name] : pids) {
        const auto* prefix = ch->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(prefix, nullptr) << name;
        EXPECT_EQ(prefix->text(), "0x") << name;
        EXPECT_EQ(prefix->parentWidget(), edit->parentWidget()) << name << " stands beside its edit";
    }
    EXPECT_NE(frame.ChannelPage(3)->findChild<QLabel*>("lbl0xPMTPID"), nullptr) << "every page has them";

    frame.btnGet->click();
    ch->edtPMTPID->setText("256");
    // 0x0256 goes out as 56 02; a decimal 256 would have been 00 01.
    EXPECT_EQ(Slice(setRecord(), 90, 2), B({0x56, 0x02}));
    frame.btnGet->click();
    EXPECT_EQ(ch->edtPMTPID->text(), "256") << "shown as typed: digits behind the 0x";
}
