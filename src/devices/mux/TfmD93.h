#pragma once
// The tuner multiplexer page (type 0x93): six tuner inputs and two ASI
// inputs multiplexed into outputs A and B, each also sent over IP. Tabs:
// "Tuner" (each input's panel by the kind the unit reports, lock lamps),
// "Channel Data" (program trees, TD93Mul.h), "Output Parameters", "PID Pass",
// "Pid Filter" (per output), "NIT Table" and "Realtime Monitor".
//
// The tuner block and both output records travel behind one Get and one Set
// (BlockGroup): Set sends nothing until all three were read from this unit.
// Controls wait for the frame's first use (see TfmDev); until then the
// pointers below are null.
#include "frames/BlockGroup.h"
#include "frames/ItemListBinding.h"
#include "frames/ReadGate.h"
#include "frames/TfmDev.h"
#include "widgets/TunerSlot.h"

#include <QPointer>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTreeWidget;

namespace vek {

class TD93Mul;
class TIPEdit;
class TYesNoShape;
class TfmMonitor2Out;
class TfmNIT;
class TfmPidPass2Out;
class TfrPidFilter;
class TransparentTransmitBinding;

class TfmD93 : public TfmDev {
    Q_OBJECT
public:
    static constexpr int kTypeCode = 0x93;
    static constexpr int kTuners = 6;
    static constexpr int kLamps = 8;

    explicit TfmD93(QWidget* owner);
    ~TfmD93() override;

    void SetAddress(const std::string& ip, int port) override;
    void SetActive(bool active) override;
    void LoadCaptions() override;
    int AfterFactorySetting() override;
    void RefreshStatus() override;
    void SetImageList(const TImageList* images) override;
    void OnAddressChanged(bool changed) override;

    // One output's "Output Parameters" controls.
    struct OutputControls {
        QGroupBox* gbChunnel = nullptr;
        QLineEdit* edtbOutput_stream = nullptr;
        QLineEdit* edtStreamId = nullptr;
        QLineEdit* edtoriginal_network_id = nullptr;
        QCheckBox* chkSdt = nullptr;
        QCheckBox* ChkNit = nullptr;
        QWidget* pnlout_ip_addr = nullptr;
        TIPEdit* ipEdit = nullptr;
        QLineEdit* edtout_port = nullptr;
        QCheckBox* chkout_ip_enable = nullptr;
    };

    void btnGetClick();
    void btnSetClick();
    void edtMuxTimeoutChange();
    // PID filter of the output chosen in TabSet2.
    void btnGetPidFilterTableClick();
    void btnWritePidFilterTableClick();
    // The NIT to each output whose box is checked.
    void SendNit();

    // Waits of the page's requests, shortened by tests on a silent unit.
    void SetReplyWaits(int ms);
    TD93Mul& Mul() { return *mul_; }
    BlockGroup& Blocks() { return blocks_; }
    // The output chosen in TabSet2: 1 or 2.
    int PidFilterOutput() const;

    QTabWidget* PageControl1 = nullptr;
    QWidget* tabTuner = nullptr;
    QWidget* tbsChunnelData = nullptr;
    QWidget* tbsRemoteParameters = nullptr;
    QWidget* tbsPidTransparentTransport = nullptr;
    QWidget* tabPidFilter = nullptr;
    QWidget* tbsNitTable = nullptr;
    QWidget* tbsRealTimeData = nullptr;

    // "Tuner"
    QTabWidget* pgcTuner = nullptr;
    std::array<TunerSlot, kTuners> tuners{};
    QGroupBox* gbLock = nullptr;
    std::array<TYesNoShape*, kLamps> lamps{};
    QPushButton* btnGet = nullptr;
    QPushButton* btnSet = nullptr;

    // "Channel Data"
    QTreeWidget* tvInputProgram = nullptr;
    QTreeWidget* tvOut1Program = nullptr;
    QTreeWidget* tvOut2Program = nullptr;
    QPushButton* btnRefreshInput = nullptr;
    QPushButton* btnSelectChaPrg = nullptr;
    QPushButton* btnRefreshCha = nullptr;
    QPushButton* btnSelectChbPrg = nullptr;
    QPushButton* btnRefreshChb = nullptr;
    QPushButton* btnUnSelect = nullptr;
    QPushButton* btnModifPrg = nullptr;
    QLabel* lblTimeOut = nullptr;
    QLineEdit* edtMuxTimeout = nullptr;

    // "Output Parameters"
    std::array<OutputControls, 2> output;  // A, B
    QPushButton* btnPsiEditor = nullptr;
    QPushButton* btnGet2 = nullptr;
    QPushButton* btnSet2 = nullptr;

    TfmPidPass2Out* fmPidPass = nullptr;
    TfrPidFilter* frPidFilter1 = nullptr;
    QTabBar* TabSet2 = nullptr;
    TfmNIT* fmNIT1 = nullptr;
    TfmMonitor2Out* fmMonitor = nullptr;
    // Another unit's rates and maxima are none of this one's.
    UnitView monitorView_;

private:
    // The status block a poll got (empty: none came).
    void ShowPolledStatus(const std::vector<std::uint8_t>& bytes);
    void BuildPages();
    void BuildTunerPage();
    void BuildChannelPage();
    QWidget* BuildOutputGroup(int index);
    void BuildParametersPage();
    void BuildPidPages();
    void BindBlocks();
    bool MonitorShowing() const;
    void PollMonitor();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The output tree the operator worked in last, or null.
    const QTreeWidget* WorkedTree() const;

    BlockGroup blocks_;
    std::unique_ptr<TD93Mul> mul_;
    QPointer<QTreeWidget> workedTree_;
    // Shown while its unit was offline: read once the unit comes online.
    bool unreadSinceShown_ = false;
    const TImageList* images_ = nullptr;
    // Per input; Set sends only the inputs read from this unit.
    std::unique_ptr<ItemListBinding> pidPassLists_;
    std::unique_ptr<TransparentTransmitBinding> pidPassView_;
    // The PID filter list shown came from this unit and output.
    ReadGate pidFilterRead_;
    int pidFilterReadOutput_ = 0;
    int statusWaitMs_ = 1000;
    int monitorWaitMs_ = 200;
    int pidFilterWaitMs_ = 1000;
    int nitWaitMs_ = 500;
    UnitView builtLooks_;  // the lock lamps as built for another unit
    UnitView pidFilterView_;
};

TfmDev* CreateD93Frame(QWidget* owner);

}  // namespace vek
