#pragma once
// The "Realtime Monitor" tab of the two first-generation multiplexer pages
// (single-output, teletext): while the tab shows, the main window's Timer2
// polls the selected unit every 500 ms and each tick draws the output rate
// into the tab's chart and edits. The highest rate is one for the process:
// showing either tab starts it again from 0.
//
//   rate_ = std::make_unique<MuxRateMonitor>(MuxRateView{Chart1, Series1, edtMulCurPrgNum,
//                                                       edtMulCurBitRate, edtMulCurMaxBitRate},
//                                            MuxRateTabRules{.onlyWhenOnline = false, .hideClears = false});
//   tab shown:  rate_->Shown(Host(), *this);     tab hidden: rate_->Hidden(Host(), *this);
//   void TimerTick(MainTimer t) override { if (t == MainTimer::Timer2) rate_->Tick(Host().SelectedUnit()); }
#include "core/Selection.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QLineEdit;

namespace vek {

class ChartSeries;
class TChartView;
class TMainPage;
class TMainPageHost;

// What one poll reads.
struct MuxRateReading {
    int programCount = 0;
    std::int64_t rateKbps = 0;
};

// The poll of a kind: kind 2 asks 47 10, every other kind 47 43 10; the rate
// value's three bytes come most significant first from their offsets.
struct MuxRatePoll {
    std::vector<std::uint8_t> request;
    int countAt = 0;
    std::array<int, 3> rateAt{};
};
MuxRatePoll MuxRatePollOf(int kind);

// The reply as the poll reads it; nothing from a reply too short to hold its
// bytes. rate = value × 188 / 128 kbit/s, truncated.
std::optional<MuxRateReading> ReadMuxRate(const MuxRatePoll& poll, const std::uint8_t* reply, int size);

// The process's highest rate (kbit/s) since a monitor tab was last shown.
std::int64_t MuxHighestRateKbps();

struct MuxRateView {
    TChartView* chart = nullptr;
    ChartSeries* series = nullptr;
    QLineEdit* programCount = nullptr;
    QLineEdit* rate = nullptr;
    QLineEdit* highest = nullptr;
};

// How the tabs of the two pages differ.
struct MuxRateTabRules {
    bool onlyWhenOnline = false;  // showing the tab starts the poll only for a unit shown online
    bool hideClears = false;      // hiding the tab empties the chart
};

class MuxRateMonitor {
public:
    static constexpr int kReplyWaitMs = 300;

    MuxRateMonitor(MuxRateView view, MuxRateTabRules rules);

    void Shown(TMainPageHost& host, TMainPage& page);
    void Hidden(TMainPageHost& host, TMainPage& page);
    // One poll of the unit and one chart update.
    void Tick(const SelectedNode& unit);
    // Draws what one poll read; nothing read empties the chart.
    void Show(const std::optional<MuxRateReading>& reading);

private:
    void ShowIdleAxes();

    MuxRateView view_;
    MuxRateTabRules rules_;
};

}  // namespace vek
