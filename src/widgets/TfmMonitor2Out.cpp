/*
 * Charts the bitrates of two outputs, A and B, in one scrolling window and shows the program
 * count, current rate and highest rate of both in text boxes. ResetChart gives the two series the
 * same kPoints placeholders and belongs before the first AddSample, which swaps the oldest point
 * of each series for a new one. The highest rates are kept outside the widget, in a map keyed by
 * device type, so panels of the same type share them and they outlast a panel.
 */
#include "widgets/TfmMonitor2Out.h"

#include "core/MessageCatalog.h"
#include "platform/Colors.h"
#include "widgets/LineChart.h"
#include "widgets/NamedWidgets.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace vek {
namespace {

constexpr double kMonitor2Placeholder = -100;

// Per device type, for the unit shown.
std::map<int, std::pair<int, int>>& Monitor2Maxima()
{
    // A pair holds A's highest raw rate first and B's second.
    static std::map<int, std::pair<int, int>> maxima;
    return maxima;
}

QLineEdit* Monitor2Box(QWidget* parent, const char* name)
{
    auto* box = NewNamed<QLineEdit>(parent, name);
    box->setReadOnly(true);
    return box;
}

// asprintf takes its arguments on trust, so the catalogue formats must expect a string first, then
// an int for the count or a double for the rates.
void Monitor2ShowOutput(const char* output, int programs, double mbps, double maxMbps, QLineEdit* count,
                        QLineEdit* current, QLineEdit* highest)
{
    // QString::asprintf: the decimal point is '.' whatever the process locale.
    count->setText(QString::asprintf(Msg(MsgId::FmtChannelProgramCount).c_str(), output, programs));
    current->setText(QString::asprintf(Msg(MsgId::FmtChannelCurrentBitrate).c_str(), output, mbps));
    highest->setText(QString::asprintf(Msg(MsgId::FmtChannelMaxBitrate).c_str(), output, maxMbps));
}

}  // namespace

TfmMonitor2Out::TfmMonitor2Out(int devType, QWidget* parent)
    : QWidget(parent),
      edtCurPrgCount1(Monitor2Box(this, "edtCurPrgCount1")),
      edtCurStream1(Monitor2Box(this, "edtCurStream1")),
      edtMaxStream1(Monitor2Box(this, "edtMaxStream1")),
      edtCurPrgCount2(Monitor2Box(this, "edtCurPrgCount2")),
      edtCurStream2(Monitor2Box(this, "edtCurStream2")),
      edtMaxStream2(Monitor2Box(this, "edtMaxStream2")),
      Chart1(NewNamed<TChartView>(this, "Chart1")),
      Series1(new ChartSeries),
      Series2(new ChartSeries),
      devType_(devType)
{
    Series1->setObjectName(QStringLiteral("Series1"));
    Series2->setObjectName(QStringLiteral("Series2"));
    Series1->setColor(BgrColor(bgr::Yellow));
    Series2->setColor(BgrColor(bgr::Green));
    Chart1->addSeries(Series1);
    Chart1->addSeries(Series2);
    Chart1->setLegendVisible(false);
    Chart1->leftAxis()->setRange(-5, 160);  // Mbps; the placeholders stay out of sight
    Chart1->leftAxis()->setTitleText("Mbps");

    auto* boxes = new QGridLayout;
    boxes->addWidget(edtCurPrgCount1, 0, 0);
    boxes->addWidget(edtCurStream1, 0, 1);
    boxes->addWidget(edtMaxStream1, 0, 2);
    boxes->addWidget(edtCurPrgCount2, 1, 0);
    boxes->addWidget(edtCurStream2, 1, 1);
    boxes->addWidget(edtMaxStream2, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(boxes);
    layout->addWidget(Chart1, 1);
}

void TfmMonitor2Out::LoadCaptions() { Chart1->setTitle(QString::fromStdString(Msg(MsgId::RealtimeMonitor))); }

void TfmMonitor2Out::ResetChart()
{
    QList<QPointF> points;
    for (int x = 0; x < kPoints; ++x)
        points.append(QPointF(x, kMonitor2Placeholder));
    // Equal x values in both series let AddSample read the last x from Series1 alone.
    Series1->replace(points);
    Series2->replace(points);
    Chart1->bottomAxis()->setRange(0, kPoints - 1);
}

void TfmMonitor2Out::Forget()
{
    for (QLineEdit* box : {edtCurPrgCount1, edtCurStream1, edtMaxStream1, edtCurPrgCount2, edtCurStream2, edtMaxStream2})
        box->clear();
    // Drops only this device type's entry; the next AddSample starts it again from zero.
    Monitor2Maxima().erase(devType_);
    ResetChart();
}

std::pair<int, int> TfmMonitor2Out::MaxRates() const
{
    // Uses find, not operator[], so that asking adds no entry. The pair is raw, without
    // rateFactor_.
    const auto found = Monitor2Maxima().find(devType_);
    return found == Monitor2Maxima().end() ? std::pair{0, 0} : found->second;
}

// With a rateFactor_ of 1, a rate of 20000 gives 20 Mbps.
double TfmMonitor2Out::Mbps(int rate) const { return rate * rateFactor_ * 0.001; }

void TfmMonitor2Out::AddSample(const TwoOutputSample& sample)
{
    // operator[] makes a missing entry as {0, 0}, and the two names refer into the map, so the
    // lines below store the new peaks there. Rates of 8000 and then 5000 leave 8000.
    auto& [maxA, maxB] = Monitor2Maxima()[devType_];
    maxA = std::max(maxA, sample.rateA);
    maxB = std::max(maxB, sample.rateB);
    Monitor2ShowOutput("A", sample.programsA, Mbps(sample.rateA), Mbps(maxA), edtCurPrgCount1,
                       edtCurStream1, edtMaxStream1);
    Monitor2ShowOutput("B", sample.programsB, Mbps(sample.rateB), Mbps(maxB), edtCurPrgCount2,
                       edtCurStream2, edtMaxStream2);

    const double x = Series1->count() > 0 ? Series1->at(Series1->count() - 1).x() + 1 : 0;
    Series1->remove(0);
    Series2->remove(0);
    Series1->append(x, Mbps(sample.rateA));
    Series2->append(x, Mbps(sample.rateB));
    // The axis spans exactly kPoints samples: the first one after ResetChart has x = kPoints, so
    // it then runs from 1 to kPoints.
    Chart1->bottomAxis()->setRange(x - (kPoints - 1), x);
}

}  // namespace vek
