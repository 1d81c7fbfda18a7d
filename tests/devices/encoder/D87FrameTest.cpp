/*
 * Presses Get and Set on the D87 frame against an emulated unit, then compares what the channel
 * pages show with the block the unit holds. Where Set is pressed, a Get comes first, so the bytes
 * that no control owns can go back as they were read.
 */
#include "devices/encoder/TfmD66Encoder.h"
#include "devices/encoder/TfmD66EncoderCh.h"

#include "SptsEncoderFixture.h"
#include "support/emulator/MuxEncoderUnits.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace vek;
using namespace vek::test;

namespace {

class D87Test : public SptsEncoderTest<TfmD87> {
protected:
    D87Test() : SptsEncoderTest(MuxEncoderUnits::D87()) {}
    TfmD66EncoderCh* page(int n) { return frame.ChannelPage(n); }
    static QString shown(const RadioGroup* group)
    {
        // An index below 0 means no item is chosen. It gives an empty text, so a comparison fails
        // on the text instead of asking for item -1.
        return group->itemIndex() < 0 ? QString() : group->itemText(group->itemIndex());
    }
};

}  // namespace

TEST_F(D87Test, GetShowsTheRecordsFrameRateAndAnUnchangedSetSendsTheBlockBackAsRead)
{
    const Bytes block = storedBlock();
    ASSERT_EQ(block.size(), 435u);
    frame.btnGet->click();

    EXPECT_EQ(shown(page(0)->rgVideoInputMode), "HDMI");
    EXPECT_EQ(shown(page(0)->rgResolution), "1080I");
    EXPECT_EQ(shown(page(1)->rgResolution), "720P");
    EXPECT_EQ(shown(page(0)->rgVideoFieldMode), "60Hz") << "the rules ran first, then the record's value";
    EXPECT_FALSE(page(0)->rgVideoFieldMode->isEnabled());
    EXPECT_FALSE(page(0)->scbVideoBrightness->isVisibleTo(page(0)));
    EXPECT_EQ(page(0)->scbVideoContrast->GetPosition(), 120);
    EXPECT_EQ(frame.edtPort->text(), "40000");
    EXPECT_EQ(frame.scbOutput_stream->GetMax(), 99999);
    EXPECT_EQ(frame.CsedtTTL->value(), 32);

    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(commandsSent(), (std::vector<int>{0x09, 0x02})) << "no profile table on this unit";
    EXPECT_EQ(storedBlock(), block) << "gain byte 16, hidden bars and unowned bytes as received";
}

TEST_F(D87Test, AResolutionOutsideTheListShowsUnknownAndIsWrittenBackAsRead)
{
    Bytes block = storedBlock();
    // No list item stands for 2, so the index becomes -1, and Set has to send the byte it read
    // instead of encoding that index.
    block[8] = 2;
    unitHolds(block);
    frame.btnGet->click();
    EXPECT_EQ(page(0)->rgResolution->itemIndex(), -1);

    frame.btnSet->click();
    EXPECT_EQ(storedBlock()[8], 2);
}

TEST_F(D87Test, ClickingTheResolutionResetsTheFrameRateTo50Hz)
{
    frame.btnGet->click();
    // The same page shows 60Hz after a Get of this block, so 50Hz below can only come from the new
    // resolution.
    page(0)->rgResolution->setItemIndex(1);
    EXPECT_EQ(shown(page(0)->rgVideoFieldMode), "50Hz");
}
