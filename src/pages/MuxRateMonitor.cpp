/*
 * Polls a multiplexer for its output rate and draws each answer. Shown starts the page's timer;
 * Tick, called by the page, builds the request for the unit's kind, sends it, decodes the reply
 * and passes the result to Show, which updates the edits and the chart. The highest rate lives
 * outside the object and is shared by every monitor, so Shown on one restarts it for the others
 * too.
 */
#include "pages/MuxRateMonitor.h"

#include "core/DeviceLink.h"
#include "frames/TMainPage.h"
#include "widgets/LineChart.h"

#include <QLineEdit>

#include <algorithm>

namespace vek {

namespace {

constexpr int kMuxRateKind = 2;
constexpr int kMuxRateReplySize = 8;
constexpr double kMuxRateWindow = 25;

std::int64_t& MuxHighestRate()
{
    static std::int64_t highest = 0;  // UI thread only
    return highest;
}

QString MuxMbpsText(std::int64_t kbps) { return QString::number(double(kbps) / 1000, 'g', 15); }

}  // namespace

MuxRatePoll MuxRatePollOf(int kind)
{
    if (kind == kMuxRateKind)
        return {{0x47, 0x10}, 2, {5, 3, 4}};
    return {{0x47, 0x43, 0x10}, 3, {6, 4, 5}};
}

std::optional<MuxRateReading> ReadMuxRate(const MuxRatePoll& poll, const std::uint8_t* reply, int size)
{
    // The highest offset plus one: kind 2 uses bytes 2 to 5 and needs 6, the other kinds use 3 to
    // 6 and need 7.
    const int needed = std::max(poll.countAt, *std::max_element(poll.rateAt.begin(), poll.rateAt.end())) + 1;
    if (size < needed)
        return std::nullopt;
    std::int64_t value = 0;
    // For kind 2 the top byte is at 5, then 3, then 4: 01 at 5 and 00 at 3 and 4 give 65536, which
    // is 96256 kbit/s, shown as 96.256 Mbps.
    for (const int at : poll.rateAt)
        value = (value << 8) | reply[at];
    // 64 bits: a 24-bit value times 188 does not fit a signed 32-bit product.
    return MuxRateReading{reply[poll.countAt], value * 188 / 128};
}

std::int64_t MuxHighestRateKbps() { return MuxHighestRate(); }

MuxRateMonitor::MuxRateMonitor(MuxRateView view, MuxRateTabRules rules) : view_(view), rules_(rules)
{
    view_.series->setColor(Qt::yellow);
}

void MuxRateMonitor::Shown(TMainPageHost& host, TMainPage& page)
{
    MuxHighestRate() = 0;
    if (!rules_.onlyWhenOnline || host.SelectedOnline())
        host.RunTimer(MainTimer::Timer2, page, true);
}

void MuxRateMonitor::Hidden(TMainPageHost& host, TMainPage& page)
{
    host.RunTimer(MainTimer::Timer2, page, false);
    if (rules_.hideClears)
        view_.series->clear();
}

void MuxRateMonitor::Tick(const SelectedNode& unit)
{
    const MuxRatePoll poll = MuxRatePollOf(unit.kind);
    std::uint8_t reply[kMuxRateReplySize] = {};
    const int n = UdpRequestBuf(unit.ip, unit.port, poll.request.data(), int(poll.request.size()), reply,
                                kMuxRateReplySize, kReplyWaitMs);
    Show(ReadMuxRate(poll, reply, n));
}

void MuxRateMonitor::Show(const std::optional<MuxRateReading>& reading)
{
    // The edits and the highest rate keep their last values; the chart alone goes back to idle.
    if (!reading) {
        view_.series->clear();
        ShowIdleAxes();
        return;
    }
    MuxHighestRate() = std::max(MuxHighestRate(), reading->rateKbps);
    view_.programCount->setText(QStringLiteral("PrgNum:") + QString::number(reading->programCount));
    view_.rate->setText(QStringLiteral("BitRate:") + MuxMbpsText(reading->rateKbps) + QStringLiteral(" Mbps"));
    view_.highest->setText(QStringLiteral("MaxBitRate:") + MuxMbpsText(MuxHighestRate()) + QStringLiteral(" Mbps"));

    const double mbps = double(reading->rateKbps) / 1000;
    // Taken before the append, so the first point lies at 0.
    const double x = view_.series->count();
    view_.series->append(x, mbps);
    ChartAxis* left = view_.chart->leftAxis();
    if (mbps > 3)
        left->setRange(mbps - 10, mbps + 10);
    else
        left->setRange(-10, 10);
    ChartAxis* bottom = view_.chart->bottomAxis();
    if (x > 1)
        // The last 25 or so points scroll through.
        bottom->setRange(bottom->max() - kMuxRateWindow, x);
    else
        bottom->setRange(-24, 0);
}

void MuxRateMonitor::ShowIdleAxes()
{
    view_.chart->bottomAxis()->setRange(-24, 0);
    view_.chart->leftAxis()->setRange(0, 120);
}

}  // namespace vek
