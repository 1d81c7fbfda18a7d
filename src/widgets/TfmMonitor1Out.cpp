/*
 * Shows a bitrate as a scrolling chart with three text boxes. ResetChart fills the series with
 * placeholder points, whose number becomes the window length; AddSample then drops the oldest
 * point and appends the new one. The highest bitrate is kept in maxBitrateKbps_, which ResetChart
 * leaves alone and Forget sets to zero.
 */
#include "widgets/TfmMonitor1Out.h"

#include "core/MessageCatalog.h"
#include "platform/Colors.h"
#include "widgets/LineChart.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace vek {
namespace {

const char* Catalog(MsgId id) { return Msg(id).c_str(); }  // catalog

constexpr double kPlaceholder = -100;

QLineEdit* YellowBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, BgrColor(bgr::Yellow));
    box->setPalette(palette);
    return box;
}

}  // namespace

// Members are initialised in declaration order, and the two axis pointers are read from Chart1, so
// Chart1 must stay declared before them.
TfmMonitor1Out::TfmMonitor1Out(QWidget* parent)
    : QWidget(parent),
      edtCurPrgCount(new QLineEdit(this)),
      edtCurStream(YellowBox(this)),
      edtMaxStream(YellowBox(this)),
      Chart1(new TChartView(this)),
      Series1(new ChartSeries),
      timeAxis_(Chart1->bottomAxis()),
      valueAxis_(Chart1->leftAxis())
{
    edtCurPrgCount->setObjectName("edtCurPrgCount");
    edtCurStream->setObjectName("edtCurStream");
    edtMaxStream->setObjectName("edtMaxStream");
    edtCurPrgCount->setReadOnly(true);
    Series1->setColor(BgrColor(bgr::Yellow));
    Chart1->addSeries(Series1);  // the view owns its series and axes
    Chart1->setLegendVisible(false);

    valueAxis_->setRange(-5, 160);  // Mbps; placeholders at -100 stay out of sight
    valueAxis_->setTitleText("Mbps");
    timeAxis_->setTitleText("Seconds");
    timeAxis_->setLabelFormat("%d");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Chart1, 1);
    for (QLineEdit* box : {edtCurPrgCount, edtCurStream, edtMaxStream})
        layout->addWidget(box);
}

void TfmMonitor1Out::LoadCaptions()
{
    Chart1->setTitle(QString::fromUtf8(Catalog(MsgId::RealtimeMonitor)));
    for (QLineEdit* box : {edtCurPrgCount, edtCurStream, edtMaxStream})
        box->clear();
}

void TfmMonitor1Out::ResetChart(int points)
{
    QList<QPointF> placeholders;
    for (int x = 0; x < points; ++x)
        placeholders.append(QPointF(x, kPlaceholder));
    Series1->replace(placeholders);
    timeAxis_->setRange(0, points - 1);
}

void TfmMonitor1Out::Forget()
{
    for (QLineEdit* box : {edtCurPrgCount, edtCurStream, edtMaxStream})
        box->clear();
    maxBitrateKbps_ = 0;
    // Keeps the window length the chart already has; kPoints serves only when the series is empty.
    ResetChart(Series1->count() > 0 ? static_cast<int>(Series1->count()) : kPoints);
}

void TfmMonitor1Out::AddSample(int programCount, int bitrateKbps)
{
    // Raised before the texts are made, so a new peak shows in the same call.
    maxBitrateKbps_ = std::max(maxBitrateKbps_, bitrateKbps);
    // QString::asprintf: the decimal point is '.' whatever the process locale.
    edtCurPrgCount->setText(QString::asprintf(Catalog(MsgId::FmtChannelProgramCount), "", programCount));
    edtCurStream->setText(QString::asprintf(Catalog(MsgId::FmtChannelCurrentBitrate), "", bitrateKbps * 0.001));
    edtMaxStream->setText(QString::asprintf(Catalog(MsgId::FmtChannelMaxBitrate), "", maxBitrateKbps_ * 0.001));

    // After ResetChart(25) the last x is 24, so the first sample lands at 25, the point at 0 goes,
    // and the axis shows 1 to 25. An empty series starts at x 0.
    const qreal lastX = Series1->count() > 0 ? Series1->at(Series1->count() - 1).x() : -1;
    if (Series1->count() > 0)
        Series1->remove(0);
    // 12345 kbit/s is plotted as 12, while the box above gets 12.345.
    Series1->append(lastX + 1, bitrateKbps / 1000);  // whole Mbps, toward zero
    timeAxis_->setRange(Series1->at(0).x(), lastX + 1);
}

void TfmMonitor1Out::SetLeftAxisMax(double mbps) { valueAxis_->setMax(mbps); }

}  // namespace vek
