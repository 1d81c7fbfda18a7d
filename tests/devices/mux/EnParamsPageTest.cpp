/*
 * Checks the encoder parameter page together with the block binding that shows a 60-byte record in
 * its widgets and builds the record back. The fixture loads the captions, then joins the page's
 * channel and adjust fields into one binding. Some tests choose list items and call the click
 * handlers themselves; others show a record, inspect the widgets and compare the built bytes.
 * Build is given the record that was shown, so bytes without a usable widget value can return as
 * they were read.
 */
#include "devices/mux/TfmEnParams.h"

#include "core/ByteCursor.h"
#include "frames/BlockBinding.h"
#include "frames/UnitAddress.h"
#include "widgets/ListFill.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace vek;

namespace {

QStringList EnParamsTexts(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// A text that is not in the list gives index -1, which clears the selection instead of keeping the
// old one.
void EnParamsChoose(QComboBox* list, const QString& text) { list->setCurrentIndex(list->findText(text)); }

// Selects by the item's value, not its position; if no item carries the value, the selection stays
// as it was.
void EnParamsChoose(RadioGroup* group, int value)
{
    for (int i = 0; i < group->count(); ++i)
        if (group->itemValue(i) == value)
            group->setItemIndex(i);
}

// The picture record at 0 and the channel record at 24, as the frame places them.
class EnParamsTest : public ::testing::Test {
protected:
    EnParamsTest()
    {
        page.LoadCaptions();
        // The channel fields count from the start of their own record, so they are moved behind
        // the picture record: the source standard at 28 becomes byte 52 of the block.
        std::vector<BoundField> fields = Shifted(page.ChannelFields(), kChannelAt);
        for (BoundField& f : page.AdjustFields())
            fields.push_back(f);
        block.SetFields(std::move(fields));
    }

    static constexpr std::size_t kChannelAt = TfmEnParams::kAdjustRecordSize;
    static std::vector<std::uint8_t> Record()
    {
        ByteBuilder b;
        b.u8(10);
        b.u8(20);
        b.u8(30);
        b.u8(0x80);  // hue -128
        b.fixedText("Provider-1", 20);
        // Shown as 4 Mbps; the next two values are shown together as the size 720*576.
        b.u32le(4000);
        b.u32le(720);
        b.u32le(576);
        b.u32le(8000);
        b.u16le(0x0201);
        b.u16le(0x0200);
        b.u16le(0x0202);
        // Offsets are within the channel record: 25 holds 0 for the encoding standard, 28 holds 5
        // for the source standard and 29 holds 0 for the bitrate mode.
        for (std::uint8_t v : {2, 7, 4, 0, 2, 2, 5, 0, 50, 9, 4})  // 22 .. 32
            b.u8(v);
        // Fills the record to 60 bytes. The value is not zero, so a build that cleared these bytes
        // would fail the comparison.
        b.fill(0xAB, 3);  // not used: goes back as read
        return b.take();
    }

    TfmEnParams page;
    // Declared before block, which is constructed from it.
    FixedUnitAddress unit{"127.0.0.1", 1};
    BlockBinding block{unit, {.getRequest = {0x47, 0x48, 0x04}, .setHeader = {0x47, 0x48, 0x05}, .blockSize = 60}};
};

}  // namespace

TEST_F(EnParamsTest, TheListsFollowTheSourceAndEncodingStandards)
{
    struct Case {
        const char* source;
        int encoding;
        QStringList frameRates;
        QString firstSize;
        QString shownSize;
        int aspectRatios;
    };
    // The rates sort as text, so the leading space in " 8fps" is what puts it ahead of "12fps".
    const Case cases[] = {
        {"NTSC_4_43", 1, {"10fps", "15fps", "30fps", "60fps"}, "176*120", "176*120", 5},
        {"NTSC_M", 0, {"30fps"}, "176*120", "176*120", 4},
        {"PAL_B", 0, {"25fps", "50fps"}, "176*144", "720*576", 4},
        {"PAL_B", 1, {" 8fps", "12fps", "25fps"}, "176*144", "720*576", 5},
        {"PAL_M", 0, {"25fps", "50fps"}, "176*144", "720*576", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + (c.encoding ? " MPEG-4" : " MPEG-2"));
        EnParamsChoose(page.cbSRC_TV_STANDARD, c.source);
        EnParamsChoose(page.rgVID_ENC_STANDARD, c.encoding);
        // Called once both choices are made, so the lists are checked against the pair and not
        // against a half-changed state.
        page.rgVID_ENC_STANDARDClick();
        EXPECT_EQ(EnParamsTexts(page.cbVID_FRAME_RATE), c.frameRates);
        EXPECT_EQ(page.cbVID_FRAME_RATE->currentIndex(), 0) << "the first in sorted order";
        EXPECT_EQ(page.cbVID_DIS_WIDTH->itemText(0), c.firstSize);
        EXPECT_EQ(page.cbVID_DIS_WIDTH->currentText(), c.shownSize);
        EXPECT_EQ(page.cbVID_ASPECT_RATIO->count(), c.aspectRatios);
        EXPECT_TRUE(page.rgMP4_PROFILE->isEnabled());
    }
}

TEST_F(EnParamsTest, TheDefaultsAfterTheCaptions)
{
    EXPECT_EQ(page.cbSRC_TV_STANDARD->currentText(), "PAL_B");
    // The rates rise in steps of 125 Kbps, item i being (i + 1) * 125: item 8 is 1125, shown as
    // 1.125 Mbps, and item 151 is 19000, shown as 19 Mbps.
    EXPECT_EQ(page.cbVID_BITRATE->count(), 152);
    EXPECT_EQ(page.cbVID_BITRATE->itemText(0), "125\tKbps");
    EXPECT_EQ(page.cbVID_BITRATE->itemText(8), "1.125\tMbps");
    EXPECT_EQ(page.cbVID_BITRATE->itemText(151), "19\tMbps");
    EXPECT_EQ(page.cbVID_BITRATE->currentText(), "19\tMbps");
    EXPECT_EQ(page.rgAUDIO_BITRATE->itemText(page.rgAUDIO_BITRATE->itemIndex()), "80kps");
    EXPECT_EQ(page.rgMP4_PROFILE->itemText(page.rgMP4_PROFILE->itemIndex()), "ASP");
    EXPECT_FALSE(page.cbVID_MAX_BITRATE->isEnabled()) << "CBR has no maximum";
    EXPECT_FALSE(page.rgMP4_PROFILE->isEnabled());
    EnParamsChoose(page.rgVID_BITRATE_MODE, 0);
    page.rgVID_BITRATE_MODEClick();
    EXPECT_TRUE(page.cbVID_MAX_BITRATE->isEnabled()) << "VBR";
}

TEST_F(EnParamsTest, ARecordShowsAndBuildsBackToItsBytes)
{
    const std::vector<std::uint8_t> record = Record();
    block.Show(record);
    EXPECT_EQ(page.cbVID_DIS_WIDTH->currentText(), "720*576") << "after the PAL lists were rebuilt";
    EXPECT_EQ(page.cbVID_FRAME_RATE->currentText(), "50fps");
    EXPECT_EQ(page.cbVID_ASPECT_RATIO->currentText(), "4:3");
    EXPECT_EQ(page.cbVID_BITRATE->currentText(), "4\tMbps");
    EXPECT_EQ(page.edtOUT_VIDEO_PID->text(), "0200");
    EXPECT_EQ(page.edtProvider->text(), "Provider-1");
    EXPECT_EQ(page.scbVideoHue->GetPosition(), -128) << "a 128 sent reads back as -128";
    EXPECT_EQ(block.Build(record), record);
}

// The lists that shape the others take a value no item carries as every
// list row does: unknown, and back to the unit as it gave it.
TEST_F(EnParamsTest, AStandardOrModeNoItemCarriesShowsUnknownAndBuildsBackAsRead)
{
    struct Case {
        const char* what;
        std::size_t at;
        std::function<int(const TfmEnParams&)> shownIndex;
    };
    const Case cases[] = {
        {"source standard", 28, [](const TfmEnParams& p) { return p.cbSRC_TV_STANDARD->currentIndex(); }},
        {"encoding standard", 25, [](const TfmEnParams& p) { return p.rgVID_ENC_STANDARD->itemIndex(); }},
        {"bitrate mode", 29, [](const TfmEnParams& p) { return p.rgVID_BITRATE_MODE->itemIndex(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> record = Record();
        block.Show(record);
        // Proves that the record's own value selects an item, so the -1 below comes from the 0x63
        // alone.
        ASSERT_GE(c.shownIndex(page), 0);
        record[kChannelAt + c.at] = 0x63;
        block.Show(record);
        EXPECT_EQ(c.shownIndex(page), -1);
        EXPECT_EQ(block.Build(record), record);
    }
    EXPECT_EQ(page.cbSRC_TV_STANDARD->placeholderText(), "unknown");
}

TEST_F(EnParamsTest, HueAndProviderAreStoredAsTheRecordHoldsThem)
{
    const std::vector<std::uint8_t> record = Record();
    block.Show(record);
    struct Case {
        int hue;
        std::uint8_t stored;
    };
    // Hue is stored as one two's complement byte, so 128 and -128 both become 0x80, and -127
    // becomes 0x81.
    for (const Case c : {Case{128, 0x80}, Case{-128, 0x80}, Case{-127, 0x81}, Case{0, 0x00}}) {
        page.scbVideoHue->SetPosition(c.hue);
        EXPECT_EQ(block.Build(record)[3], c.stored) << c.hue;
    }
    page.edtProvider->setText(QStringLiteral("A provider of 25 letters"));
    EXPECT_EQ(page.edtProvider->text(), "A provider of 25 let") << "cut to 20";
    const std::vector<std::uint8_t> built = block.Build(record);
    // The name fills bytes 4 to 23 completely. A terminator would land on byte 24, the low byte of
    // the bitrate.
    EXPECT_EQ(std::string(built.begin() + 4, built.begin() + 24), "A provider of 25 let") << "no terminator";
    EXPECT_EQ(built[24], record[24]) << "the channel record follows unchanged";
}

TEST_F(EnParamsTest, AnNtscSourceShowsTheFirstNtscSizeForA576LineRecord)
{
    std::vector<std::uint8_t> record = Record();
    record[kChannelAt + 28] = 3;  // NTSC_4_43
    block.Show(record);
    EXPECT_EQ(page.cbVID_DIS_WIDTH->itemText(0), "176*120");
    // The record still says 720 by 576, but its source standard brings in the NTSC sizes, so the
    // page shows a different one.
    EXPECT_NE(page.cbVID_DIS_WIDTH->currentText(), "720*576");
}
