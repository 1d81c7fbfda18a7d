/*
 * Draws output rates as a scrolling line and shows the newest and the highest as text. ResetChart
 * fills the series with placeholder points; AddRate then drops the oldest point for each one it
 * appends, so the count set by the last ResetChart stays the width of the window. The highest rate
 * is shared by all monitors, raised by AddRate and set back to 0 by ForgetUnit.
 */
#include "pages/QpskRateMonitor.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "widgets/LineChart.h"
#include "widgets/NamedWidgets.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

double g_qpskHighestMbps = 0;  // the process's, never lowered

constexpr double kQpskPlaceholder = -100;  // below the axis: not drawn

}  // namespace

QpskRateMonitor::QpskRateMonitor(QWidget* parent)
    : QWidget(parent),
      Chart1(Named(new TChartView(this), "Chart1")),
      Series1(new ChartSeries),
      edtCurStream(NamedEdit(this, "edtCurStream")),
      edtMaxStream(NamedEdit(this, "edtMaxStream"))
{
    setObjectName(QStringLiteral("fmMonitor"));
    Series1->setColor(BgrColor(bgr::Yellow));
    Chart1->addSeries(Series1);  // the view owns it
    Chart1->setLegendVisible(false);
    Chart1->leftAxis()->setRange(-5, 100);
    Chart1->leftAxis()->setTitleText(QStringLiteral("Mbps"));
    Chart1->bottomAxis()->setLabelFormat(QStringLiteral("%d"));
    for (QLineEdit* box : {edtCurStream, edtMaxStream})
        box->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Chart1, 1);
    layout->addWidget(edtCurStream);
    layout->addWidget(edtMaxStream);
    // Starts with 50 points; a later ResetChart() without an argument narrows the window to 25.
    ResetChart(2 * kPoints);
}

void QpskRateMonitor::LoadCaptions() { Chart1->setTitle(CatalogText(MsgId::RealtimeMonitor)); }

void QpskRateMonitor::ResetChart(int points)
{
    QList<QPointF> placeholders;
    for (int x = 0; x < points; ++x)
        placeholders.append(QPointF(x, kQpskPlaceholder));
    Series1->replace(placeholders);
    Chart1->bottomAxis()->setRange(0, points - 1);
}

void QpskRateMonitor::ForgetUnit()
{
    g_qpskHighestMbps = 0;
    edtCurStream->clear();
    edtMaxStream->clear();
    ResetChart();
}

void QpskRateMonitor::AddRate(std::int64_t kbps)
{
    const double mbps = static_cast<double>(kbps) * 0.001;
    g_qpskHighestMbps = std::max(g_qpskHighestMbps, mbps);
    // QString::asprintf: the decimal point is '.' whatever the locale.
    edtCurStream->setText(QString::asprintf(Msg(MsgId::FmtChannelCurrentBitrate).c_str(), "", mbps));
    // Both catalog formats must take a string and then a double, the arguments asprintf gets here.
    edtMaxStream->setText(QString::asprintf(Msg(MsgId::FmtChannelMaxBitrate).c_str(), "", g_qpskHighestMbps));

    // After ResetChart() x runs from 0 to 24: the first rate removes 0, lands at 25 and the axis
    // becomes 1 to 25. In an empty series it would land at 0.
    const qreal lastX = Series1->count() > 0 ? Series1->at(Series1->count() - 1).x() : -1;
    if (Series1->count() > 0)
        Series1->remove(0);
    Series1->append(lastX + 1, mbps);
    Chart1->bottomAxis()->setRange(Series1->at(0).x(), lastX + 1);
}

double QpskRateMonitor::HighestMbps() { return g_qpskHighestMbps; }

}  // namespace vek
