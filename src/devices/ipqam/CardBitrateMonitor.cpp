/*
 * Polls the rate of one chosen input or output channel and scrolls it through a chart of fixed
 * length. InitDirection fills the direction box and runs cbDirectionChange, which lists that
 * direction's channels, blanks the chart and stores direction_. From then on AddSample asks the
 * unit according to direction_ and the channel box, drops the oldest point of both series and
 * appends a new one. Bind has to come first, because the reads take card and address from
 * context_.
 */
#include "devices/ipqam/CardBitrateMonitor.h"

#include "core/ByteCursor.h"
#include "core/MessageCatalog.h"
#include "devices/ipqam/CardStatus.h"
#include "devices/ipqam/IpqamMembers.h"
#include "frames/BuiltLooks.h"
#include "platform/Colors.h"
#include "platform/Guard.h"
#include "widgets/LineChart.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vek {
namespace {

constexpr TextValue kDirections[] = {{"INPUT", 0}, {"OUTPUT", 1}};
constexpr int kInput = 0;
constexpr int kOutput = 1;

// Pads to two digits: Numbered("CH", 3) gives CH03.
QString Numbered(const char* prefix, int n) { return QString::fromLatin1(prefix) + QString::asprintf("%2.2d", n); }

// Packs both 1-based numbers into one item value, the group in the second byte: group 2, channel 3
// becomes 0x203. ReadOutput takes it apart again.
int GroupChannel(int group, int channel) { return group << 8 | channel; }

std::vector<ValueText> OutputItems(MonitorOutputs outputs)
{
    std::vector<ValueText> items;
    switch (outputs) {
    case MonitorOutputs::DaGroupChannel:
        for (int g = 1; g <= 3; ++g)
            for (int c = 1; c <= 4; ++c)
                items.emplace_back(GroupChannel(g, c), Numbered("DA", g) + QStringLiteral("_") + Numbered("CH", c));
        break;
    case MonitorOutputs::Ch8TwoGroups:
        // Eight labels run on over two groups of four: n = 6 gives group 2, channel 2, shown as
        // CH06.
        for (int n = 1; n <= 8; ++n)
            items.emplace_back(GroupChannel((n - 1) / 4 + 1, (n - 1) % 4 + 1), Numbered("CH", n));
        break;
    case MonitorOutputs::Ch4:
        for (int c = 1; c <= 4; ++c)
            items.emplace_back(GroupChannel(1, c), Numbered("CH", c));
        break;
    case MonitorOutputs::Out2:
        for (int c = 1; c <= 2; ++c)
            items.emplace_back(GroupChannel(1, c), Numbered("OUT", c));
        break;
    case MonitorOutputs::Ch8OneGroup:
        // All eight stay in group 1. ReadOutput still finds distinct records, as channel 5 lands
        // on byte (5 - 1) * 16 + 8 = 72, where group 2, channel 1 would be.
        for (int c = 1; c <= 8; ++c)
            items.emplace_back(GroupChannel(1, c), Numbered("CH", c));
        break;
    }
    return items;
}

// The big-endian word at offset, nothing when the bytes do not reach it.
std::optional<std::uint32_t> WordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    ByteReader r(bytes);
    if (!r.seek(offset) || !r.has(4))
        return std::nullopt;
    return r.u32be();
}

}  // namespace

CardBitrateMonitor::CardBitrateMonitor(const IpqamMember& member, QWidget* parent)
    : QWidget(parent), member_(member)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    Panel1 = NewNamed<QWidget>(this, "Panel1");
    Panel1->setFixedHeight(41);
    auto* strip = new QHBoxLayout(Panel1);
    cbDirection = NewNamed<QComboBox>(Panel1, "cbDirection");
    cbCh = NewNamed<QComboBox>(Panel1, "cbCh");
    Label1 = NewNamed<QLabel>(Panel1, "Label1");
    Label2 = NewNamed<QLabel>(Panel1, "Label2");
    for (QWidget* w : std::initializer_list<QWidget*>{cbDirection, cbCh, Label1, Label2})
        strip->addWidget(w);
    strip->addStretch(1);
    column->addWidget(Panel1);

    Panel2 = NewNamed<QWidget>(this, "Panel2");
    auto* fill = new QVBoxLayout(Panel2);
    fill->setContentsMargins(0, 0, 0, 0);
    Chart1 = NewNamed<TChartView>(Panel2, "Chart1");
    sampleAxis_ = Chart1->bottomAxis();
    Series1 = new ChartSeries;
    Series2 = new ChartSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Series2->setObjectName(QStringLiteral("Series2"));
    Series1->setPen(QPen(BgrColor(bgr::Yellow), 2));
    Series2->setPen(QPen(BgrColor(bgr::Lime), 2));
    Chart1->addSeries(Series1);
    Chart1->addSeries(Series2);
    Chart1->setLegendVisible(false);
    Chart1->setBackgroundBrush(BgrColor(bgr::Silver));
    Chart1->setPlotAreaBackgroundBrush(BgrColor(bgr::White));
    Chart1->setPlotAreaBackgroundVisible(true);
    // Fixed 0 to 100 Mbit/s: readings without a value sit below it.
    Chart1->leftAxis()->setRange(0, 100);
    sampleAxis_->setLabelFormat("%d");
    fill->addWidget(Chart1);
    column->addWidget(Panel2, 1);

    ConnectGuarded(cbDirection, &QComboBox::currentIndexChanged, this, &CardBitrateMonitor::cbDirectionChange);
}

void CardBitrateMonitor::Bind(const CardContext& context)
{
    context_ = context;
    // A failed sample keeps the rates on show, but the last unit's rates are
    // none of a new unit's: its labels read as built until it answers.
    if (TfmDev* frame = context.OwnerFrame())
        builtLooks_ = ShowAsBuiltForAnotherUnit(frame->Views(), {.texts = {Label1, Label2}, .layout = {Label2}});
}

void CardBitrateMonitor::InitDirection()
{
    FillStrings(cbDirection, kDirections, FillSelection::First);
    // Called directly so that list and chart are reset even if the fill left the index unchanged.
    cbDirectionChange();
}

void CardBitrateMonitor::cbDirectionChange()
{
    FillChannelList();
    ResetChart();
    // -1 stands for no direction; AddSample then asks nothing and plots blank points.
    direction_ = cbDirection->currentIndex() >= 0 ? ItemValue(cbDirection) : -1;
}

void CardBitrateMonitor::FillChannelList()
{
    std::vector<ValueText> items;
    const int direction = cbDirection->currentIndex() >= 0 ? ItemValue(cbDirection) : -1;
    if (direction == kInput) {
        // Inputs carry their plain number as value, outputs the packed group and channel;
        // ReadInput and ReadOutput depend on that difference.
        for (int n = 1; n <= member_.monitor.inputs; ++n)
            items.emplace_back(n, Numbered("IN", n));
    } else if (direction == kOutput) {
        items = OutputItems(member_.monitor.outputs);
    }
    FillCombo(cbCh, items);
}

// Fills both lines with hidden points at x 0 to 24, so the window has its full width from the
// first sample and AddSample can trade one point for one.
void CardBitrateMonitor::ResetChart()
{
    QList<QPointF> points;
    for (int x = 0; x < kPoints; ++x)
        points.append(QPointF(x, kNoReading));
    Series1->replace(points);
    Series2->replace(points);
    sampleAxis_->setRange(0, kPoints - 1);
    Chart1->setTitle(QString::fromStdString(Msg(MsgId::RealtimeMonitor)));
}

std::optional<std::pair<double, double>> CardBitrateMonitor::ReadOutput(int item)
{
    const std::optional<std::vector<std::uint8_t>> payload = QueryQamStatus(context_);
    if (!payload)
        return std::nullopt;
    const int group = item >> 8 & 0xFF;
    const int channel = item & 0xFF;
    // Item 0, which AddSample passes when no channel is selected, has group 0 and ends here.
    if (group < 1 || channel < 1)
        return std::nullopt;
    // 64 bytes per group, 16 per channel, and the rate word 8 bytes into the record: group 2,
    // channel 3 gives 64 + 32 + 8 = 104.
    const auto offset = static_cast<std::size_t>((group - 1) * 64 + (channel - 1) * 16 + 8);
    const std::optional<std::uint32_t> rate = WordAt(*payload, offset);
    if (!rate)
        return std::nullopt;
    // An output has no total rate, so the first line stays hidden. The unit counts in kbit/s:
    // 38000 becomes 38.0.
    return std::pair{kNoReading, *rate * 0.001};
}

std::optional<std::pair<double, double>> CardBitrateMonitor::ReadInput(int input)
{
    const std::optional<std::vector<std::uint8_t>> payload = ReadCardInputStatus(context_);
    if (!payload || input < 1)
        return std::nullopt;
    // With 28-byte records input 3 starts at 56, its valid rate at 72 and its total rate at 76.
    // The record has valid before total, the returned pair total before valid.
    const auto record = static_cast<std::size_t>(input - 1) * static_cast<std::size_t>(member_.inputs.statusSize);
    const std::optional<std::uint32_t> valid = WordAt(*payload, record + 16);
    const std::optional<std::uint32_t> total = WordAt(*payload, record + 20);
    if (!valid || !total)
        return std::nullopt;
    return std::pair{*total * 0.001, *valid * 0.001};
}

// Waits for the unit's answer before it draws, so a slow or silent unit holds up the caller
// meanwhile.
void CardBitrateMonitor::AddSample()
{
    if (Series1->count() > 0)
        Series1->remove(0);
    if (Series2->count() > 0)
        Series2->remove(0);
    // No reading: both lines drop below the axis for this tick.
    std::pair<double, double> values{kNoReading, kNoReading};
    const int item = cbCh->currentIndex() >= 0 ? ItemValue(cbCh) : 0;
    if (direction_ == kOutput) {
        if (const auto reading = ReadOutput(item)) {
            values = *reading;
            Label1->setText(QString::asprintf("Effective bit rate:%f Mbps", values.second));
            if (!member_.monitor.label2AlwaysShown)
                Label2->hide();
        }
    } else if (direction_ == kInput) {
        if (const auto reading = ReadInput(item)) {
            values = *reading;
            Label1->setText(QString::asprintf("Total bit rate:%f Mbps", values.first));
            Label2->setText(QString::asprintf("Effective bit rate:%f Mbps", values.second));
            // An output reading may have hidden the label.
            if (!member_.monitor.label2AlwaysShown)
                Label2->show();
        }
    }
    // Numbering continues from the last point, so after a reset the first sample gets x = 25 and
    // the axis shows 1 to 25. An empty series starts at 0.
    const double lastX = Series1->count() > 0 ? Series1->at(Series1->count() - 1).x() : -1;
    const double x = static_cast<double>(static_cast<long long>(lastX + 1));
    Series1->append(x, values.first);
    Series2->append(x, values.second);
    sampleAxis_->setRange(Series1->at(0).x(), x);
}

}  // namespace vek
