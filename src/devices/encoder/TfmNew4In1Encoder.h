#pragma once
// The new 4-in-1 encoder (type and tree kind 87, 0x57): a 420-byte block of
// four channel records (TfmNew4In1ChParam.h) and the output settings
// (little-endian, the address in network order), beside it the four
// channels' aspect ratios (47 57 71 / 72), the multiplexing tab of five
// channels and the output monitor. The main window builds it itself.
#include "frames/TfmBlockFrame.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace vek {

class EncoderMulPage;
class TIPEdit;
class TfmMonitor1Out;
class TfmNew4In1ChParam;

class TfmNew4In1Encoder : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kType = 87;
    static constexpr int kChannels = 4;
    static constexpr std::size_t kBlockSize = 420;

    explicit TfmNew4In1Encoder(QWidget* owner);

    void LoadCaptions() override;
    // Only while the monitor tab is shown; under the base tick, so a silent
    // unit (offline) is not polled.
    void RefreshStatus() override;
    void SetImageList(const TImageList* images) override;
    void OnAddressChanged(bool changed) override;
    // A load is followed by a Get and Refresh Output.
    ConfigFileResult LoadConfigFile(const QString& path) override;

    void PollMonitor();
    void tabMonitorShow();
    void btnPsiEditorClick();

    TfmNew4In1ChParam* ChannelPage(int channel) const { return pages_[static_cast<std::size_t>(channel - 1)]; }

    // The monitor's wait; tests shorten it.
    int monitorTimeoutMs = 9000;

    QTabWidget* pgc = nullptr;
    QWidget* tabEncoder = nullptr;
    QWidget* tabMul = nullptr;
    QWidget* tabMonitor = nullptr;
    QTabWidget* pgcEncoder = nullptr;
    QWidget* tabCommon = nullptr;
    std::array<QWidget*, kChannels> tabCH{};
    QLabel* lblIp = nullptr;
    QWidget* pnlIp = nullptr;
    TIPEdit* ipEdit = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* edtPort = nullptr;
    QLabel* lblSystemCountRate = nullptr;
    QLineEdit* edtSystemCountRate = nullptr;
    QLabel* lblorg_network_id = nullptr;
    QLineEdit* edtorg_network_id = nullptr;
    QLabel* lbltrans_stream_id = nullptr;
    QLineEdit* edttrans_stream_id = nullptr;
    QCheckBox* chkOut_Enable = nullptr;
    QCheckBox* chkSDT_insert = nullptr;
    QPushButton* btnPsiEditor = nullptr;
    TfmMonitor1Out* fmMonitor = nullptr;
    EncoderMulPage* mux = nullptr;  // on tabMul

private:
    void BuildControls();
    QWidget* BuildCommonTab();
    std::vector<BoundField> BlockFields() const;

    std::array<TfmNew4In1ChParam*, kChannels> pages_{};
};


}  // namespace vek
