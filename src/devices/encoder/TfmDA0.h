#pragma once
// The H.264-to-MPEG-2 transcoder's page (type 0xA0): its parameter and rate
// blocks behind Get and Set (shown and sendable only when both came), its
// network block read after them and written before them, the audio track
// names and the input's program list that fill their lists, the status
// lamps with a bitrate chart, the PID pass lists of its four inputs, and
// the program trees of its "Mux" tab (devices/encoder/DA0MuxPage.h).
// Reset and Search send the parameter block with one counter raised in the
// copy that leaves.
#include "frames/TfmBlockFrame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vek {

class ChartSeries;
class DA0MuxPage;
class ItemListBinding;
class RadioGroup;
class TChartView;
class TExtrScrollBar;
class TIPEdit;
class TransparentTransmitBinding;
class TransparentTransmitList;
class TYesNoShape;
struct TTransparentTransmitEntry;
struct TranscoderSearch;

class TfmDA0 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kType = 0xA0;
    static constexpr std::size_t kParamSize = 96;
    static constexpr std::size_t kRateSize = 12;
    static constexpr std::size_t kNetSize = 24;
    static constexpr std::size_t kResetCounter = 51;
    static constexpr std::size_t kSearchCounter = 52;
    static constexpr int kMonitorPoints = 25;

    explicit TfmDA0(QWidget* owner);
    ~TfmDA0() override;

    void LoadCaptions() override;
    void RefreshStatus() override;
    void OnAddressChanged(bool changed) override;
    void SetImageList(const TImageList* images) override;

    BlockBinding& Param() { return Block(0); }
    BlockBinding& Rate() { return Block(1); }
    BlockBinding& Net() { return *net_; }
    DA0MuxPage* Mux() { return mux_; }
    ItemListBinding& PidPassLists() { return *pidPassLists_; }

    void btnresetClick();
    void btnsearchClick();
    void chkenableIPOutputClick();
    void tabMonitorShow();
    // The PID pass row dialog; adding: a new row.
    bool EditPidPassEntry(TTransparentTransmitEntry& entry, bool adding);

    // Waits tests shorten.
    int searchPauseMs = 200;
    int searchTotalPauseMs = 300;
    int searchWindowMs = 15000;
    int searchPollTimeoutMs = 1000;
    int statusTimeoutMs = 100;
    int listTimeoutMs = 1000;
    int audioNamesTimeoutMs = 500;

    QTabWidget* pgc = nullptr;
    QWidget* tabParams = nullptr;
    QWidget* tabMul = nullptr;
    QWidget* tbsPidTransparentTransport = nullptr;
    QWidget* tabMonitor = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnsearch = nullptr;
    QPushButton* btnreset = nullptr;
    std::array<TYesNoShape*, 4> shpSearchState{};
    TYesNoShape* shpLine = nullptr;

    TIPEdit* edtsrc_ip = nullptr;
    TIPEdit* edtdest_ip = nullptr;
    TIPEdit* edtservice_ip = nullptr;
    TIPEdit* edtMask = nullptr;
    TIPEdit* edtGateway = nullptr;
    QWidget* pnldest_ip = nullptr;
    QLineEdit* edtsrc_port = nullptr;
    QLineEdit* edtdest_port = nullptr;
    QCheckBox* chkenableIPOutput = nullptr;
    QComboBox* cbav_seq = nullptr;
    QComboBox* cbsrc_interface = nullptr;
    QComboBox* cbresolution = nullptr;
    QComboBox* cbaudioSelect = nullptr;
    QComboBox* cbAudioESMode = nullptr;
    TExtrScrollBar* scbvolume = nullptr;
    RadioGroup* rgBitrateCtrlMode = nullptr;
    TExtrScrollBar* scbVideo_stream = nullptr;
    QComboBox* cbAudioBitRate = nullptr;
    QLineEdit* edtOutputBitrate = nullptr;
    QLineEdit* edtOriginal_network_id = nullptr;
    QLineEdit* edtTransport_stream_id = nullptr;

    TYesNoShape* shaASI1 = nullptr;
    TYesNoShape* shaASI2 = nullptr;
    TYesNoShape* shaEncoder = nullptr;
    TYesNoShape* shaIpIn = nullptr;
    TYesNoShape* shaAlarm = nullptr;
    QLabel* lblPrg_count = nullptr;
    QLabel* lblEffective_bitrate = nullptr;

    TransparentTransmitList* fmTransparentTransmit = nullptr;  // its tree is lvTransparentTransmit
    TChartView* Chart1 = nullptr;
    ChartSeries* Series1 = nullptr;

protected:
    // Both blocks or nothing; then the lists they select from, the blocks,
    // and the network block.
    bool ReadUnit() override;
    // The network block (only after its own good read), then both blocks.
    BlockBinding::SetResult WriteUnit() override;

private:
    // The status reply a poll got (empty: none came).
    void ShowPolledStatus(std::span<const std::uint8_t> reply, std::span<const std::uint8_t> request);
    void BuildControls();
    void BuildParamsTab();
    void BuildMulTab();
    void BuildPidPassTab();
    void BuildMonitorTab();
    std::vector<BoundField> ParamFields();
    std::vector<BoundField> RateFields();
    std::vector<BoundField> NetFields();
    void FillResolutionList(std::uint8_t hardware);
    void FillAudioTracks(std::uint8_t tracks);
    void FillProgramSelect();
    // Lamps, program count, bitrate, chart, the output rows and the lists a read fills,
    // with no value of a unit's.
    void ShowNoStatus();
    BlockBinding::SetResult SendAll(std::optional<std::size_t> raisedCounter);
    TranscoderSearch Search();

    std::unique_ptr<BlockBinding> net_;
    std::unique_ptr<ItemListBinding> pidPassLists_;
    std::unique_ptr<TransparentTransmitBinding> pidPassView_;
    DA0MuxPage* mux_ = nullptr;
    UnitView statusView_;
};

TfmDev* CreateDA0Frame(QWidget* owner);

}  // namespace vek
