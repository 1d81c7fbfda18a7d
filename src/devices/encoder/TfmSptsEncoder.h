#pragma once
// What the two four-channel SPTS encoder frames (0x71, 0x73) share: the tabs
// (general parameters, four channel pages, realtime monitor), the one block of
// four channel records behind Get and Set, the ASI output and null-packet
// filter controls, and the bitrate monitor chart. The controls wait for the
// frame's first use (see TfmDev); until then the pointers below are null.
#include "core/MessageCatalog.h"
#include "frames/TfmBlockFrame.h"

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;

namespace vek {

class ChartAxis;
class ChartSeries;
class TChartView;
class TfmEncoderCh;

class TfmSptsEncoder : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kChannels = 4;
    static constexpr int kMonitorPoints = 25;

    void RefreshStatus() override;
    void SetImageList(const TImageList* images) override;

    // Clears the chart to 25 points below its visible range.
    void tabMonitorShow();
    // One bitrate poll: a point per series; no point without a whole reply.
    void PollBitrates();

    // Wait of the bitrate poll; tests shorten it (the values beside the
    // block wait Side().timeoutMs).
    int monitorTimeoutMs = 1000;

    QTabWidget* pgc = nullptr;
    QWidget* tabCommon = nullptr;
    std::array<QWidget*, kChannels> tabCH{};
    QWidget* tabMonitor = nullptr;
    QComboBox* cbAsiNumber = nullptr;
    QLabel* lblAsiNumber = nullptr;
    QCheckBox* chkFilterNullPkt = nullptr;
    TChartView* Chart1 = nullptr;
    std::array<ChartSeries*, 5> Series{};  // Series1 to Series5
    std::array<QLabel*, kChannels> lblCh{};
    QLabel* lblTotal = nullptr;

protected:
    using PageFactory = std::function<TfmEncoderCh*(QWidget* tab)>;
    TfmSptsEncoder(QWidget* owner, int type, std::size_t blockSize, const PageFactory& makePage,
                   MsgId fifthSeries);

    // The tabs, channel pages and chart both frames share; a frame's build
    // runs it first, then adds its own controls and its field table.
    void BuildCommonContent();
    TfmEncoderCh* Page(int channel) const { return pages_[static_cast<std::size_t>(channel)]; }
    // The four pages' rows at their record offsets.
    std::vector<BoundField> ChannelFields() const;
    // Captions shared by both frames.
    void LoadCommonCaptions();
    // The block and the side rows; then the pages' enable rules follow the
    // shown input.
    bool ReadUnit() override;
    // 47, the unit's type, cmd, then data.
    std::vector<std::uint8_t> Command(std::uint8_t cmd, std::initializer_list<std::uint8_t> data = {}) const;
    // One request beside the block and its reply, empty when none came (or
    // the port is no port). Writes go the same way; their replies are not read.
    std::vector<std::uint8_t> Ask(int port, const std::vector<std::uint8_t>& request, int timeoutMs) const;

private:
    PageFactory makePage_;
    std::array<TfmEncoderCh*, kChannels> pages_{};
    ChartAxis* timeAxis_ = nullptr;
    MsgId fifthSeries_;
    // The rates above the chart and its lines were the last unit's.
    UnitView monitorView_;
};

}  // namespace vek
