/*
 * Checks a lamp that paints a circle in one of two colours, and a monitor that plots bitrate
 * samples while its boxes show the current and highest rate. The lamp is judged by its rendered
 * pixels as well as its brush. The monitor tests set the language first, because the expected
 * texts are English, then reset the chart to fill it with placeholders before adding samples.
 * Samples come in kbit/s; the boxes show Mbps with three decimals, the chart whole Mbps.
 */
#include "widgets/TYesNoShape.h"
#include "widgets/TfmMonitor1Out.h"

#include "core/MessageCatalog.h"
#include "platform/Colors.h"
#include "widgets/LineChart.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace vek;

TEST(TYesNoShape, LampPaintsARoundSpotInTheChosenColour)
{
    TYesNoShape lamp;
    lamp.resize(20, 20);
    // Any nonzero flag selects the first colour, so 5 looks like 1. The 0 between them makes the
    // same lamp switch both ways.
    const struct {
        int flag;
        QColor expected;
    } cases[] = {{1, QColor(0, 128, 0)}, {0, QColor(192, 192, 192)}, {5, QColor(0, 128, 0)}};
    for (const auto& c : cases) {
        SetLampColor(&lamp, c.flag, bgr::Green, bgr::Silver);
        EXPECT_EQ(lamp.brushColor(), c.expected);
        // grab renders the widget without showing it. In a 20 by 20 lamp the corner is about 14
        // pixels from the centre, beyond the radius of 10.
        const QImage image = lamp.grab().toImage();
        EXPECT_EQ(image.pixelColor(10, 10), c.expected) << "centre, flag " << c.flag;
        EXPECT_NE(image.pixelColor(0, 0), c.expected) << "corner lies outside the circle";
    }
    SetLampColor(&lamp, 1, bgr::Red, bgr::Silver);
    EXPECT_EQ(lamp.brushColor(), QColor(255, 0, 0));  // 0x0000FF is red
}

namespace {

// Only the heights are returned, so placeholders and old samples can be found wherever they have
// scrolled to.
QList<qreal> Values(const ChartSeries* series)
{
    QList<qreal> values;
    for (const QPointF& p : series->points())
        values << p.y();
    return values;
}

}  // namespace

TEST(TfmMonitor1Out, ChartKeeps25PointsAndScrolls)
{
    SetLanguage(kLanguageEnglish);
    TfmMonitor1Out monitor;
    monitor.LoadCaptions();
    EXPECT_EQ(monitor.Chart1->title(), "Realtime Monitor");
    EXPECT_TRUE(monitor.edtCurStream->text().isEmpty());
    monitor.ResetChart();
    ASSERT_EQ(monitor.Series1->count(), 25);
    // The chart is full from the start: 25 placeholders at -100, far below the samples used here.
    EXPECT_EQ(Values(monitor.Series1), QList<qreal>(25, -100));

    // Each sample is added at the right and pushes out the oldest point. The placeholders occupy x
    // = 0 to 24, so these two land at 25 and 26 and the first remaining point is at 2.
    monitor.AddSample(3, 3999);
    monitor.AddSample(4, 4000);
    EXPECT_EQ(monitor.edtCurPrgCount->text(), " Current Program Count: 4");
    EXPECT_EQ(monitor.edtCurStream->text(), " Current Bitrate: 4.000Mbps");
    ASSERT_EQ(monitor.Series1->count(), 25);
    EXPECT_EQ(monitor.Series1->at(23), QPointF(25, 3));  // 3999 kbit/s plots 3
    EXPECT_EQ(monitor.Series1->at(24), QPointF(26, 4));
    EXPECT_EQ(monitor.Series1->at(0).x(), 2);

    // With the two above this makes 25 samples, just enough to push out the last placeholder; the
    // newest x is 26 + 23 = 49. -1500 / 1000 is cut to -1 on the chart, while the box keeps
    // -1.500.
    for (int i = 0; i < 23; ++i)
        monitor.AddSample(1, -1500);
    ASSERT_EQ(monitor.Series1->count(), 25);
    EXPECT_FALSE(Values(monitor.Series1).contains(-100));  // no placeholder left
    EXPECT_EQ(monitor.Series1->at(24), QPointF(49, -1));   // toward zero
    EXPECT_EQ(monitor.edtCurStream->text(), " Current Bitrate: -1.500Mbps");
}

// The maximum is the unit's shown: another monitor's, or the last unit's
// before Forget, never shows.
TEST(TfmMonitor1Out, EachMonitorShowsItsOwnMaximumUntilItForgetsTheUnit)
{
    SetLanguage(kLanguageEnglish);
    TfmMonitor1Out first, second;
    first.ResetChart();
    second.ResetChart();
    // The higher rate goes to the first monitor, so a maximum shared between the two would show up
    // as 38.000 in the second.
    first.AddSample(10, 38000);
    second.AddSample(2, 1000);
    EXPECT_EQ(second.edtMaxStream->text(), " Max Bitrate: 1.000Mbps");
    EXPECT_EQ(second.edtCurStream->text(), " Current Bitrate: 1.000Mbps");
    first.AddSample(10, 500);  // the maximum never comes down while the unit stays
    EXPECT_EQ(first.MaxBitrate(), 38000);
    EXPECT_EQ(first.edtMaxStream->text(), " Max Bitrate: 38.000Mbps");

    // Forget clears the maximum and the boxes but leaves the chart at its full number of points,
    // ready to scroll again.
    first.Forget();
    EXPECT_EQ(first.MaxBitrate(), 0);
    for (QLineEdit* box : {first.edtCurPrgCount, first.edtCurStream, first.edtMaxStream})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    ASSERT_EQ(first.Series1->count(), TfmMonitor1Out::kPoints);
    EXPECT_FALSE(Values(first.Series1).contains(38)) << "the last unit's samples are gone from the chart";
    // 2000 is below the old 38000, so it can appear as the maximum only if the count restarted.
    first.AddSample(3, 2000);
    EXPECT_EQ(first.edtMaxStream->text(), " Max Bitrate: 2.000Mbps");
}
