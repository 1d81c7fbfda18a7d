#pragma once
// The H.264 4-in-1 encoder (type 0x66): a 452-byte block of four channel
// records and the IP output, beside it the H.264 profile and level table and
// the IP TTL, a bitrate monitor, the PSI/SI editor and the multiplexing tab.
// The identity version switches the channel pages between the standard- and
// high-definition layouts; two identity words mark a model without the Mux
// tab and the output bitrate.
//
// The four-channel HDMI encoder (0x87) is the same design on a 435-byte block
// (no output resolution words), without the profile table and the identity
// check: TfmD87 below.
#include "frames/TfmBlockFrame.h"

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace vek {

class EncoderMulPage;
class TExtrScrollBar;
class TIPEdit;
class TfmD66EncoderCh;
class TfmMonitor1Out;

class TfmD66Encoder : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kType = 0x66;
    static constexpr int kChannels = 4;
    static constexpr std::size_t kBlockSize = 452;
    // Identity words 12 and 14 of the model without multiplexing.
    static constexpr int kNoMuxWord12 = 0x0020;
    static constexpr int kNoMuxWord14 = 0x0081;

    explicit TfmD66Encoder(QWidget* owner);

    void SetActive(bool active) override;
    void LoadCaptions() override;
    void RefreshStatus() override;
    void SetImageList(const TImageList* images) override;
    void OnAddressChanged(bool changed) override;

    // One identity query: the Mux tab and output bitrate by the model words,
    // the channel layouts by the version. No answer changes no layout.
    void UpdateModelFeatures();
    // One monitor query into the chart; (0, 0) when no whole reply came.
    void PollMonitor();
    void tabMonitorShow();
    void btnPsiEditorClick();

    TfmD66EncoderCh* ChannelPage(int channel) const { return pages_[static_cast<std::size_t>(channel)]; }

    // The monitor's wait; tests shorten it.
    int monitorTimeoutMs = 9000;

    QTabWidget* pgc = nullptr;
    QWidget* tabCommon = nullptr;
    std::array<QWidget*, kChannels> tabCH{};
    QWidget* tabMul = nullptr;
    QWidget* tabMonitor = nullptr;
    QLabel* lblIp = nullptr;
    QWidget* pnlIp = nullptr;
    TIPEdit* ipEdit = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* edtPort = nullptr;
    QLabel* lblorg_network_id = nullptr;
    QLineEdit* edtorg_network_id = nullptr;
    QLabel* lblTrans_stream_id = nullptr;
    QLineEdit* edtTrans_stream_id = nullptr;
    QLabel* lblOutput_stream = nullptr;
    QWidget* pnlOutput_stream = nullptr;
    TExtrScrollBar* scbOutput_stream = nullptr;
    QCheckBox* chkSDT_insert = nullptr;
    QCheckBox* chkIp_out_enable = nullptr;
    QLabel* Label1 = nullptr;  // "IP TTL"
    QSpinBox* CsedtTTL = nullptr;
    QPushButton* btnPsiEditor = nullptr;
    TfmMonitor1Out* fmMonitor = nullptr;
    EncoderMulPage* mux = nullptr;  // on tabMul

protected:
    struct Member {
        int type;
        std::size_t blockSize;
        int outputBitrateMax;
        std::function<TfmD66EncoderCh*(QWidget* tab)> makePage;
        // The identity picks layouts and model features; the profile table travels.
        bool identityLayouts;
        // A program edit is followed by a Get of the block.
        bool rereadAfterModify;
    };
    TfmD66Encoder(QWidget* owner, Member member);

    bool ReadUnit() override;

private:
    void BuildControls();
    std::vector<BoundField> BlockFields() const;
    std::vector<SideRow> SideRows() const;
    std::vector<std::uint8_t> Ask(int port, const std::vector<std::uint8_t>& request, int timeoutMs) const;

    Member member_;
    std::array<TfmD66EncoderCh*, kChannels> pages_{};
};

TfmDev* CreateD66EncoderFrame(QWidget* owner);

class TfmD87 : public TfmD66Encoder {
    Q_OBJECT
public:
    static constexpr int kType = 0x87;
    static constexpr std::size_t kBlockSize = 435;

    explicit TfmD87(QWidget* owner);
};

TfmDev* CreateD87Frame(QWidget* owner);

}  // namespace vek
