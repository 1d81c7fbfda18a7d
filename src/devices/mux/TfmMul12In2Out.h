#pragma once
// The page of the IP multiplexer with twelve inputs and two outputs, A and B
// (type 0x60). Tabs: "Channel Data" (program trees and the routing of
// programs to A and B, the IP outputs of A and B), "Output Parameters" (bitrate, TS ID, SDT and NIT insertion of each
// output, PID mapping), "Realtime Monitor" and "NIT Table". Single
// parameters travel as items (MuxItemExchange.h) to the port of the unit
// selected in the main tree; program lists and the route table are
// Mux60Lists.h. Controls wait for the frame's first use (see
// TfmDev); until then the pointers below are null. Units of other types
// with the same layout derive from it (TfmD79.h).
#include "core/MuxItemText.h"
#include "core/ProgramRecords.h"
#include "devices/mux/Mux60Lists.h"
#include "frames/ItemListBinding.h"
#include "frames/SliceBinding.h"
#include "frames/TfmDev.h"

#include <QPointer>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class TIPEdit;
class TfmMonitor2Out;
class TfmNIT;
class TfmPidPass2Out;
class TransparentTransmitBinding;

class TfmMul12In2Out : public TfmDev {
    Q_OBJECT
public:
    static constexpr int kTypeCode = 0x60;
    static constexpr int kChannels = 12;

    explicit TfmMul12In2Out(QWidget* owner);
    ~TfmMul12In2Out() override;

    void SetAddress(const std::string& ip, int port) override;
    void SetActive(bool active) override;
    void LoadCaptions() override;
    void RefreshStatus() override;
    void SetImageList(const TImageList* images) override;

    // One output's "Output Parameters" controls and the items behind them.
    struct OutputControls {
        QGroupBox* gbChunnel = nullptr;
        QGroupBox* gbBitRate = nullptr;
        QGroupBox* gbTsId = nullptr;
        QGroupBox* gbSdtInsert = nullptr;
        QGroupBox* rgNitInsert = nullptr;
        QLabel* lblOutputStream = nullptr;
        QLabel* lblMbps = nullptr;
        QLabel* lblTsId = nullptr;
        QLineEdit* edtbOutput_stream = nullptr;
        QPushButton* btnGet_Output_stream = nullptr;
        QPushButton* btnSet_Output_stream = nullptr;
        QLineEdit* edtStreamId = nullptr;
        QPushButton* btnGetStreamId = nullptr;
        QPushButton* btnSetStreamId = nullptr;
        QRadioButton* rbSdtEnable = nullptr;
        QRadioButton* rbSdtDisable = nullptr;
        QPushButton* btnSdtInsertGet = nullptr;
        QPushButton* btnSdtInsertSet = nullptr;
        QRadioButton* rbNitEnable = nullptr;
        QRadioButton* rbNitDisable = nullptr;
        QPushButton* btnNitInsertGet = nullptr;
        QPushButton* btnNitInsertSet = nullptr;
    };
    // One IP output's controls on "Channel Data".
    struct IpOutControls {
        QCheckBox* chbEnable = nullptr;
        QWidget* pnlIp = nullptr;
        TIPEdit* address = nullptr;
        QLabel* lblPort = nullptr;
        QLineEdit* edtPort = nullptr;
    };

    // --- program trees and routing ---------------------------------------------
    virtual void btnRefreshInputClick();
    void btnRefreshChaClick();
    void btnRefreshChbClick();
    void btnSelectChaPrgClick();
    void btnSelectChbPrgClick();
    void btnUnSelectClick();
    void btnModifPrgClick();
    // Programs as last read from this unit, per input (1..12).
    const ProgramTable& InputTable(int channel) const { return *inputTables_.at(std::size_t(channel - 1)); }
    const ProgramTable& OutputTable(int channel) const { return *outputTables_.at(std::size_t(channel - 1)); }

    // --- output parameters ---------------------------------------------------
    // Flag items tell the operator when the unit does not answer.
    void GetItemFlag(SliceBinding& item);
    void SetItemFlag(SliceBinding& item);
    // A value item: a missing answer is not told (the operator reads it back).
    void SetItem(SliceBinding& item);
    virtual void tbsRemoteParametersShow();
    void btnPidMappingGetClick();
    void btnPidMappingSetClick();
    // --- IP outputs ----------------------------------------------------------
    virtual void btnGetClick();
    void btnSetClick();
    void edtMuxTimeoutChange();
    // --- PID pass ------------------------------------------------------------
    void btnGetTransparentTransmitTableClick();
    void btnSetTransparentTransmitTableClick();

    // Waits of the item requests that tests lengthen on a loaded machine.
    void SetItemTimeouts(int itemMs, int echoMs);
    // The route table's wait, 10 s in the program.
    void SetRouteTableTimeout(int ms) { routeTableTimeoutMs_ = ms; }

    QTabWidget* PageControl1 = nullptr;
    QWidget* tbsChunnelData = nullptr;
    QWidget* tbsRemoteParameters = nullptr;
    QWidget* tbsPidTransparentTransport = nullptr;
    QWidget* tbsRealTimeData = nullptr;
    QWidget* tbsNitTable = nullptr;

    QTreeWidget* tvInputProgram = nullptr;
    QTreeWidget* tvOut1Program = nullptr;
    QTreeWidget* tvOut2Program = nullptr;
    QPushButton* btnSelectChaPrg = nullptr;
    QPushButton* btnSelectChbPrg = nullptr;
    QPushButton* btnUnSelect = nullptr;
    QPushButton* btnRefreshInput = nullptr;
    QPushButton* btnRefreshCha = nullptr;
    QPushButton* btnRefreshChb = nullptr;
    QPushButton* btnModifPrg = nullptr;
    QLabel* lblTimeOut = nullptr;
    QLineEdit* edtMuxTimeout = nullptr;
    std::array<IpOutControls, 2> ipOut;  // A, B
    QPushButton* btnGet = nullptr;
    QPushButton* btnSet = nullptr;

    std::array<OutputControls, 2> output;  // A, B
    QPushButton* btnPsiEditor = nullptr;
    QGroupBox* gbPidMapping = nullptr;
    QRadioButton* rbPidMap = nullptr;
    QRadioButton* rbPidNotMap = nullptr;
    QPushButton* btnPidMappingGet = nullptr;
    QPushButton* btnPidMappingSet = nullptr;

    TfmPidPass2Out* fmPidPass = nullptr;
    TfmMonitor2Out* fmMonitor = nullptr;
    // Another unit's rates and maxima are none of this one's.
    UnitView monitorView_;
    TfmNIT* fmNIT1 = nullptr;

protected:
    // What differs between the unit types of this layout.
    struct Variant {
        std::uint8_t type = kTypeCode;
        int pidPassInputs = 8;  // inputs whose PID pass lists the unit keeps
    };
    // Leaves BuildContent to the derived frame, which runs BuildPages first.
    TfmMul12In2Out(QWidget* owner, Variant variant);
    void BuildPages();
    std::uint8_t UnitType() const { return variant_.type; }
    // The row of the PSI editor and the PID remapping on the output
    // parameters, where a derived frame may add settings of its own.
    QBoxLayout* EditorRow() const { return editorRow_; }

    // Each IP output's address and port open while its switch shows on or
    // unknown, as the operator's click on the switch opens them.
    void FollowIpOutSwitches();

    // After a handler that wrote to the unit.
    virtual void UnitChanged() {}
    // Reads the unit when an online unit's page is activated.
    virtual void ReadOnActivation();
    // The route table's write datagrams; none refuses the write.
    virtual std::vector<std::vector<std::uint8_t>> RouteWriteDatagrams(const std::vector<std::uint8_t>& table) const;
    virtual std::vector<std::uint8_t> ProgramEdit(const ProgramRecord& record) const;
    // The monitor reply and the shown Mbps of its rates.
    virtual std::optional<TwoOutputSample> MonitorSample(std::span<const std::uint8_t> reply) const;
    virtual double RateMbps(int rate) const;

private:
    // The items of one output: bitrate, TS ID, SDT and NIT insertion.
    struct OutputItems {
        SliceBinding bitrate;
        SliceBinding streamId;
        SliceBinding sdt;
        SliceBinding nit;
    };
    // The items of one IP output: on, destination address, destination port.
    struct IpOutItems {
        SliceBinding on;
        SliceBinding address;
        SliceBinding port;
    };

    QWidget* BuildOutputGroup(int index);
    void BuildChannelPage();
    QLayout* BuildProgramButtons();
    void BuildParametersPage();
    void BindItems();
    void RebuildTrees();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The output tree the operator worked in last, when the last tree was one.
    QTreeWidget* WorkedOutputTree() const;
    ProgramRoute RouteOfTree(const QTreeWidget* tree) const;
    void RefreshOutput(QTreeWidget* tree);
    // Reads the multiplexed list of input n and shows it in the trees given;
    // a list that does not come keeps what they show.
    void RefillOutputChannel(int channel, std::uint8_t flag, std::initializer_list<QTreeWidget*> trees);
    // Writes the route of one program and reads the table back; false when
    // nothing was written or the unit does not hold the route (told then).
    bool RouteProgram(QTreeWidgetItem* programNode, ProgramRoute route);
    // The input tree's node of program index of the channel with this route.
    void ShowInputRoute(int channel, int index, ProgramRoute route);
    void SelectProgram(ProgramRoute route);
    void ShowRates(double mbpsA, double mbpsB);
    bool MonitorShowing() const;

    Variant variant_;
    QBoxLayout* editorRow_ = nullptr;
    std::array<std::unique_ptr<ProgramTable>, kChannels> inputTables_;
    std::array<std::unique_ptr<ProgramTable>, kChannels> outputTables_;
    QPointer<QTreeWidget> workedTree_;
    // Shown while its unit was offline: read once the unit comes online.
    bool unreadSinceShown_ = false;
    const TImageList* images_ = nullptr;
    int routeTableTimeoutMs_ = kRouteTableTimeoutMs;

    std::array<std::unique_ptr<OutputItems>, 2> outputItems_;
    std::array<std::unique_ptr<IpOutItems>, 2> ipOutItems_;
    SliceBinding pidMapping_;
    // Per input; Set sends only the inputs read from this unit.
    std::unique_ptr<ItemListBinding> pidPassLists_;
    std::unique_ptr<TransparentTransmitBinding> pidPassView_;
};

}  // namespace vek
