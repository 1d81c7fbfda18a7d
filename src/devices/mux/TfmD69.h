#pragma once
// The IP gateway multiplexer's frame (type 0x69, "IP GateWay Mux"): twelve
// IP inputs and one ASI input whose selected programs go out multiplexed.
// Pages: the program trees ("Mux ", through TD69Mul), the IP inputs with the
// service address, the output's remote parameters, the PID pass lists, the
// output rates and the NIT. The frame has no Get or Set of its own. Controls
// wait for the frame's first use (see TfmDev).
#include "devices/mux/IpInputPages.h"
#include "frames/TfmDev.h"

#include <memory>
#include <span>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace vek {

class IpInputMonitor;
class IpSettingPage;
class TD69Mul;
class TfmNIT;
class GatewayMuxRemotePage;

inline constexpr IpInputPageSpec kGatewayMuxInputs{0x69, 104, false, false, 0x12, 108};

class TfmD69 : public TfmDev {
    Q_OBJECT
public:
    static constexpr int kTypeCode = 0x69;
    // The NIT goes out as one datagram of at most 2048 bytes.
    static constexpr int kMaxNitPackets = 10;
    static constexpr int kNitReplyTimeoutMs = 500;

    explicit TfmD69(QWidget* owner);
    ~TfmD69() override;

    void SetActive(bool active) override;
    void LoadCaptions() override;
    void RefreshStatus() override;
    void SetImageList(const TImageList* images) override;
    void OnAddressChanged(bool changed) override;

    void btnRefreshInputClick();
    void btnRefreshOutClick();
    void btnSelectPrgClick();
    void btnUnSelectClick();
    void btnModifPrgClick();
    void fmNIT1btnSendClick();

    TD69Mul& Model() { return *model_; }
    // Caps every wait of the frame and its pages (tests); 0: as designed.
    void SetTimeoutCap(int ms);

    QTabWidget* pgcIpDecoder = nullptr;
    QWidget* tabMul = nullptr;
    QGroupBox* xx = nullptr;
    QTreeWidget* tvInputProgram = nullptr;
    QTreeWidget* tvOut1Program = nullptr;
    QPushButton* btnRefreshInput = nullptr;
    QPushButton* btnRefreshOut = nullptr;
    QPushButton* btnSelectPrg = nullptr;
    QPushButton* btnUnSelect = nullptr;
    QPushButton* btnModifPrg = nullptr;
    QLabel* lblInputRefreshTimeOut = nullptr;
    QLineEdit* edtTransMux_Timeout = nullptr;
    QWidget* tabIpSetting = nullptr;
    IpSettingPage* ipSetting = nullptr;
    QWidget* tbsRemoteParameters = nullptr;
    GatewayMuxRemotePage* remote = nullptr;
    QWidget* tabMonitor = nullptr;
    IpInputMonitor* monitor = nullptr;
    QWidget* tabNitParameters = nullptr;
    TfmNIT* fmNIT1 = nullptr;

private:
    void BuildPages();
    QWidget* BuildMuxPage();
    void BuildNitPage();
    void RebuildTrees();
    // The reads of a showing, in their order.
    void ReadOnActivation();
    void PaintTrees();
    int NitTimeout() const;

    std::unique_ptr<TD69Mul> model_;
    const TImageList* images_ = nullptr;
    int capMs_ = 0;
    // The unit was offline when the page showed: read once it comes online.
    bool unreadSinceShown_ = false;
};

// 47 69 0E k + the k packets of 188 bytes, one datagram; empty for packets
// that are no whole number of packets or more than ten of them.
std::vector<std::uint8_t> GatewayMuxNitDatagram(std::span<const std::uint8_t> packets);

TfmDev* CreateD69Frame(QWidget* owner);

}  // namespace vek
