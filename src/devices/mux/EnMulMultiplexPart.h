#pragma once
// The "Multiplex Part" of the encoder-multiplexers (0x48, and the 0x9A
// encoder): program control with the four channel alarm lamps, the bitrate
// monitor (47 t 10 00), the PID filter (47 t 11 00 / 01), the PID pass lists
// of channels 1 to 5 (47 48 13 / 12 on both units) and the NIT (47 04).
// Every request goes to the frame's address and port.
//
//   multiplex = new EnMulMultiplexPart(*this, 0x48, tabMultiplex);
//   multiplex->LoadCaptions();
//   multiplex->ShowVideoAlarms(reply);    // lamps green, red for codes 4-7 before the first 0
//   multiplex->RefreshMonitor(online);    // one sample while the monitor tab is shown
#include "core/CommonCommands.h"
#include "core/TransparentTransmitEntry.h"
#include "frames/UnitViews.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QGroupBox;
class QLayout;
class QTabWidget;

namespace vek {

class EnMulProgramPage;
class ItemListBinding;
class TYesNoShape;
class TfmMonitor1Out;
class TfmNIT;
class TfmTransparentTransmit;
class TfmDev;
class TfrPidFilter;
class TransparentTransmitBinding;
class UnitAddress;

class EnMulMultiplexPart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLamps = 4;
    static constexpr int kMonitorTimeoutMs = 100;
    static constexpr int kPidFilterTimeoutMs = 1000;
    static constexpr int kFirstChartPoints = 50;

    EnMulMultiplexPart(const UnitAddress& unit, std::uint8_t type, QWidget* parent);
    ~EnMulMultiplexPart() override;

    void LoadCaptions();
    // The unit changed: nothing read from the last one is written to it.
    void ForgetUnit();

    void ShowVideoAlarms(const AlarmReply& reply);
    void PaintLamps(const std::array<bool, kLamps>& red);
    bool MonitorShown() const;
    // One sample: the unit's when online, else 0 programs at 0 kbit/s.
    void RefreshMonitor(bool online);
    // Told when the monitor tab comes and goes.
    std::function<void(bool shown)> monitorShownChanged;

    void frPidFilter1btnGetPidFilterTableClick();
    void frPidFilter1btnWritePidFilterTableClick();
    void btnGetTransparentTransmitTableClick();
    void btnSetTransparentTransmitTableClick();
    void btnAddClick();
    void fmNIT1btnSendClick();
    // Reads channel c's PID pass list; the items {old PID, new PID} big-endian, nullopt without a whole reply.
    std::optional<std::vector<std::vector<std::uint8_t>>> ReadPidPassList(int channel);

    QTabWidget* pgcMul;
    QWidget* TabSheet31;
    QWidget* tabMonitor;
    QWidget* TabSheet52;
    QWidget* TabSheet35;
    QWidget* TabSheet34;
    QGroupBox* GroupBox40;
    std::array<TYesNoShape*, kLamps> lamps{};  // Shape3 to Shape6
    EnMulProgramPage* mux;
    TfmMonitor1Out* fmMonitor;
    // Another unit's rates and maximum are none of this one's.
    UnitView monitorView_;
    TfrPidFilter* frPidFilter1;
    TfmTransparentTransmit* fmTransparentTransmit1;
    TfmNIT* fmNIT1;

private:
    bool EditPidPassEntry(TTransparentTransmitEntry& entry);
    std::vector<std::uint8_t> Ask(const std::vector<std::uint8_t>& request, int timeoutMs) const;
    std::pair<std::string, int> Here() const;

    const UnitAddress& unit_;
    std::uint8_t type_;
    std::unique_ptr<ItemListBinding> pidPassLists_;
    std::unique_ptr<TransparentTransmitBinding> pidPassView_;
    bool addingEntry_ = false;
    std::optional<std::pair<std::string, int>> pidFilterReadAt_;  // the unit the PID filter shows
};

// The two halves of an encoder-multiplexer frame: "Encoder Part" with the
// four channel sheets, the general sheet and the frame's buttons below them,
// and "Multiplex Part" with the multiplexer.
struct EnMulHalves {
    QTabWidget* pgcEnMul = nullptr;
    QWidget* tabEn = nullptr;
    QWidget* TabSheet2 = nullptr;
    QTabWidget* PageControl3 = nullptr;
    std::array<QWidget*, EnMulMultiplexPart::kLamps> channelSheets{};
    EnMulMultiplexPart* multiplex = nullptr;
};
// makePage(sheet, i) builds channel page i (0-3) on its sheet, named fmEnParams1 to 4.
EnMulHalves BuildEnMulHalves(TfmDev& frame, std::uint8_t type, const std::function<QWidget*(QWidget*, std::size_t)>& makePage,
                             QWidget* generalSheet, QLayout* buttons);

}  // namespace vek
