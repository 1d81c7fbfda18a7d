// A unit value beyond the range of the control that shows it: the control
// shows unknown instead of the range's end, and a Set that changes another
// field never writes the end in its place, in every kind of control the
// block and side rows fill with a number.
#include "frames/TfmBlockFrame.h"

#include "frames/SideValues.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"
#include "widgets/TExtrScrollBar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kRangeType = 0x97;

Bytes RangeCmd(std::uint8_t cmd) { return B({0x47, kRangeType, cmd}); }

Bytes RangeJoined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A 4-byte block and two values beside it:
//   0-1 number | 2 bar 0..100 | 3 sign-magnitude bar -10..10
//   side 04/05: spin edit 1..50    side 06/07: bar 0..20
class RangesFrame : public TfmBlockFrame {
public:
    RangesFrame()
        : TfmBlockFrame(nullptr, kRangeType, kRangeType,
                        {.getRequest = RangeCmd(0x01), .setHeader = RangeCmd(0x02), .blockSize = 4,
                         .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame,
                         .getTimeoutMs = kAnsweredWaitMs, .setTimeoutMs = kAnsweredWaitMs}),
          edtNumber(new QLineEdit(this)), scbLevel(new TExtrScrollBar(this)), scbHue(new TExtrScrollBar(this)),
          sedSpeed(new QSpinBox(this)), scbGain(new TExtrScrollBar(this))
    {
        scbLevel->SetMin(0);
        scbLevel->SetMax(100);
        scbHue->SetMin(-10);
        scbHue->SetMax(10);
        sedSpeed->setRange(1, 50);
        scbGain->SetMin(0);
        scbGain->SetMax(20);
        Block().SetFields({Integer(0, 2, edtNumber), Bar(2, 1, scbLevel), SignMagnitude(3, scbHue)});
        Side().timeoutMs = kAnsweredWaitMs;
        Side().SetRows({SideBytes(RangeCmd(0x04), RangeCmd(0x05), {sedSpeed}),
                        SideBytes(RangeCmd(0x06), RangeCmd(0x07), {scbGain})});
    }

    QLineEdit* edtNumber;
    TExtrScrollBar* scbLevel;
    TExtrScrollBar* scbHue;
    QSpinBox* sedSpeed;
    TExtrScrollBar* scbGain;
};

QString BarShown(const TExtrScrollBar* bar) { return bar->Edit()->text(); }

// Every value inside its control's range.
const Bytes kBlockInRange = B({0x34, 0x12, 40, 3});
constexpr std::uint8_t kSpeedInRange = 25;
constexpr std::uint8_t kGainInRange = 12;

}  // namespace

TEST(ValueOutsideRange, ShowsUnknownAndNeverGoesBackAsTheRangesEnd)
{
    struct Case {
        const char* what;
        std::size_t at;  // 0-3: block byte; 4: the spin edit's value; 5: the bar's beside the block
        std::uint8_t outside;
        std::function<QString(const RangesFrame&)> shown;
    };
    const Case cases[] = {
        {"a bar's value above its range", 2, 200, [](const RangesFrame& f) { return BarShown(f.scbLevel); }},
        {"a sign-magnitude value above its bar", 3, 20, [](const RangesFrame& f) { return BarShown(f.scbHue); }},
        {"a sign-magnitude value below its bar", 3, 128 + 20,
         [](const RangesFrame& f) { return BarShown(f.scbHue); }},
        {"a spin edit's value above its range", 4, 200, [](const RangesFrame& f) { return f.sedSpeed->text(); }},
        {"a spin edit's value below its range", 4, 0, [](const RangesFrame& f) { return f.sedSpeed->text(); }},
        {"a bar's value beside the block", 5, 30, [](const RangesFrame& f) { return BarShown(f.scbGain); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes block = kBlockInRange;
        std::uint8_t side[2] = {kSpeedInRange, kGainInRange};
        (c.at < block.size() ? block[c.at] : side[c.at - block.size()]) = c.outside;
        FakeDevice dev;
        dev.onPrefix(RangeCmd(0x02), FakeDevice::EchoHead(3));
        dev.onPrefix(RangeCmd(0x05), FakeDevice::EchoHead(3));
        dev.onPrefix(RangeCmd(0x07), FakeDevice::EchoHead(3));
        const auto unitHolds = [&dev](const Bytes& b, std::uint8_t speed, std::uint8_t gain) {
            dev.onPrefix(RangeCmd(0x01), FakeDevice::EchoHead(3, b));
            dev.onPrefix(RangeCmd(0x04), FakeDevice::EchoHead(3, B({speed})));
            dev.onPrefix(RangeCmd(0x06), FakeDevice::EchoHead(3, B({gain})));
        };
        DialogScript dialogs;
        RangesFrame frame;
        frame.SetAddress(dev.ip(), dev.port());
        // First values inside the ranges, then the unit's own.
        unitHolds(kBlockInRange, kSpeedInRange, kGainInRange);
        frame.btnGet->click();
        ASSERT_NE(c.shown(frame), "unknown");
        unitHolds(block, side[0], side[1]);
        frame.btnGet->click();
        EXPECT_EQ(c.shown(frame), "unknown");

        // The operator changes only the number: the block goes back with the
        // unit's own byte, and a value beside it that shows unknown stays
        // with the unit.
        frame.edtNumber->setText("99");
        dev.clearReceived();
        frame.btnSet->click();
        Bytes written = block;
        written[0] = 99;
        written[1] = 0;
        std::vector<Bytes> expected;
        if (c.at != 4)
            expected.push_back(RangeJoined(RangeCmd(0x05), B({side[0]})));
        if (c.at != 5)
            expected.push_back(RangeJoined(RangeCmd(0x07), B({side[1]})));
        expected.push_back(RangeJoined(RangeCmd(0x02), written));
        std::vector<Bytes> sent;
        for (const auto& r : dev.received())
            sent.push_back(r.bytes);
        EXPECT_EQ(sent, expected);
        EXPECT_TRUE(dialogs.messageTexts().empty());
    }
}
