#pragma once
// The frame of the IP gateway receiver (type 0x67): twelve IP inputs with
// their address, port, multicast switch, anti-jitter mode and bitrate, read
// and written row by row with their live status (Input, the IPQAM input
// table on card 1), and the unit's service address (Params). The shared Mux,
// IP Setting and Monitor pages are built but their tabs stay hidden.
// Controls wait for the frame's first use (see TfmDev).
#include "frames/TfmDev.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace vek {

class IpInputMonitor;
class IpInputTable;
class IpSettingPage;
class IpqamDevice;
class ServiceAddressGroup;
class TD67Mul;
struct IpqamMember;

// The input page's row spec: 12 rows of 20-byte records on card 1, 28-byte
// status, "Enable" / "Disable", a read does not re-apply the mode rule.
const IpqamMember& GatewayRxInputSpec();

class TfmD67 : public TfmDev {
    Q_OBJECT
public:
    static constexpr int kTypeCode = 0x67;
    static constexpr int kServiceAddressTimeoutMs = 1000;

    explicit TfmD67(QWidget* owner);
    ~TfmD67() override;

    void SetActive(bool active) override;
    void LoadCaptions() override;
    int AfterFactorySetting() override;
    void RefreshStatus() override;
    void SetImageList(const TImageList* images) override;

    void btnGetClick();
    void tabIpShow();
    void btnRefreshInputClick();

    // Caps every wait of the frame and its pages (tests); 0: as designed.
    void SetTimeoutCap(int ms);

    QTabWidget* pgcIpDecoder = nullptr;
    QWidget* tabIp = nullptr;
    IpInputTable* fmD67Channel_cfg1 = nullptr;
    QWidget* tabMul = nullptr;
    QTreeWidget* tvInputProgram = nullptr;
    QPushButton* btnRefreshInput = nullptr;
    QLabel* lblInputRefreshTimeOut = nullptr;
    QLineEdit* edtTransMux_Timeout = nullptr;
    QWidget* tabIpSetting = nullptr;
    IpSettingPage* ipSetting = nullptr;
    QWidget* tabMonitor = nullptr;
    IpInputMonitor* monitor = nullptr;
    QWidget* TabParams = nullptr;
    ServiceAddressGroup* GroupBox2 = nullptr;
    QPushButton* btnServiceAddressPsiEdit = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* btnGet = nullptr;
    QPushButton* btnSet = nullptr;

private:
    void BuildPages();
    QWidget* BuildMuxPage();
    void BuildInputPage();
    void BuildParamsPage();
    void RebuildInputTree();
    // The reads of a showing, in their order.
    void ReadOnActivation();

    std::unique_ptr<IpqamDevice> device_;
    std::unique_ptr<TD67Mul> model_;
    const TImageList* images_ = nullptr;
    // The unit was offline when the page showed: read once it comes online.
    bool unreadSinceShown_ = false;
};

}  // namespace vek
