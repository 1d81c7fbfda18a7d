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
    const struct {
        int flag;
        QColor expected;
    } cases[] = {{1, QColor(0, 128, 0)}, {0, QColor(192, 192, 192)}, {5, QColor(0, 128, 0)}};
    for (const auto& c : cases) {
        SetLampColor(&lamp, c.flag, bgr::Green, bgr::Silver);
        EXPECT_EQ(lamp.brushColor(), c.expected);
        const QImage image = lamp.grab().toImage();
        EXPECT_EQ(image.pixelColor(10, 10), c.expected) << "centre, flag " << c.flag;
        EXPECT_NE(image.pixelColor(0, 0), c.expected) << "corner lies outside the circle";
    }
    SetLampColor(&lamp, 1, bgr::Red, bgr::Silver);
    EXPECT_EQ(lamp.brushColor(), QColor(255, 0, 0));  // 0x0000FF is red
}

namespace {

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
    EXPECT_EQ(Values(monitor.Series1), QList<qreal>(25, -100));

    monitor.AddSample(3, 3999);
    monitor.AddSample(4, 4000);
    EXPECT_EQ(monitor.edtCurPrgCount->text(), " Current Program Count: 4");
    EXPECT_EQ(monitor.edtCurStream->text(), " Current Bitrate: 4.000Mbps");
    ASSERT_EQ(monitor.Series1->count(), 25);
    EXPECT_EQ(monitor.Series1->at(23), QPointF(25, 3));  // 3999 kbit/s plots 3
    EXPECT_EQ(monitor.Series1->at(24), QPointF(26, 4));
    EXPECT_EQ(monitor.Series1->at(0).x(), 2);

    for (int i = 0; i < 23; ++i)
        monitor.AddSample(1, -1500);
    ASSERT_EQ(monitor.Series1->count(), 25);
    EXPECT_FALSE(Values(monitor.Series1).contains(-100));  // no placeholder left
    EXPECT_EQ(monitor.Series1->at(24), QPointF(49, -1));   // toward zero
    EXPECT_EQ(monitor.edtCurStream->text(), " Current Bitrate: -1.500Mbps");
}

TEST(TfmMonitor1Out, EveryMonitorShowsTheProcessMaximum)
{
    SetLanguage(kLanguageEnglish);
    const int peak = std::max(38000, TfmMonitor1Out::SharedMaxBitrate() + 1000);
    TfmMonitor1Out first, second;
    first.ResetChart();
    second.ResetChart();
    first.AddSample(10, peak);
    second.AddSample(2, 1000);
    EXPECT_EQ(second.edtMaxStream->text(), QString::asprintf(" Max Bitrate: %4.3fMbps", peak * 0.001));
    EXPECT_EQ(second.edtCurStream->text(), " Current Bitrate: 1.000Mbps");
    first.AddSample(10, 500);  // the maximum never comes down
    EXPECT_EQ(TfmMonitor1Out::SharedMaxBitrate(), peak);
}
