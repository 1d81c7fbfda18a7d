#pragma once
// The four-output multiplexer's page in the main window (first-generation
// kinds 11 and 15, sheet "tabFourOutMux"): eight inputs, outputs A and B.
// Tabs: "Channel Data" (program trees and routing, Mux4OutMul), "Output
// Parameters" (items of class 47: bitrate, TS ID, SDT and NIT insertion,
// original network ID of each output, the table send interval, PID
// remapping), "PID Pass", "Realtime Monitor" and "NIT Table".
//
// The selection runs SetupFourOutMux (StopTimer, InitProgramTrees,
// LoadCaptions, SetDevice, the online flag, ShowChannelData) and, online,
// ReloadFourOutMuxTrees (ClearProgramTrees); StopFourOutMuxTimer on every
// selection. Items are set only after a good read of the shown unit.
#include "core/ProgramRecords.h"
#include "devices/mux/Mux4OutMul.h"
#include "frames/ItemListBinding.h"
#include "frames/SliceBinding.h"
#include "frames/TMainPage.h"

#include <QPointer>

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace vek {

class ChartSeries;
class TChartView;
class TfmNIT;
class TfmPidPass2Out;
class TransparentTransmitBinding;

struct FourOutMuxTimings {
    int itemMs = 200;
    int pidPassMs = 1200;
    int monitorMs = 200;
    Mux4OutTimings model;
};

class TfmMux_4Out : public TMainPage {
public:
    explicit TfmMux_4Out(QWidget* owner = nullptr);
    ~TfmMux_4Out() override;

    QString SheetName() const override { return QStringLiteral("tabFourOutMux"); }
    void RunHook(PageHook hook, const QString& path) override;
    void LoadCaptions() override;
    void UnitChosen() override { unit_.Views().Blank(); }

    // The operations of the selection, in the order it runs them.
    void StopTimer();
    void InitProgramTrees();
    void SetDevice(const std::string& ip, int port);
    void SetOnline(bool online) { online_ = online; }
    void ShowChannelData();
    void ClearProgramTrees();

    void PageControl1Change();
    void tbsRemoteParametersShow();
    void Timer1Timer();
    void edtMuxTimeoutChange();
    // Tests shorten the waits; set before the first hook.
    void SetTimings(const FourOutMuxTimings& timings);

    Mux4OutMul* Model() const { return model_.get(); }
    // Highest rates (kbit/s) of A and B the monitor has seen of the unit shown.
    std::pair<int, int> MaxRates() const { return {maxRateA_, maxRateB_}; }

    // One output's controls on "Output Parameters".
    struct OutputControls {
        QGroupBox* gbChunnel = nullptr;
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
        QGroupBox* gbOriginalNetworkId = nullptr;
        QLineEdit* edtOriginalNetworkId = nullptr;
        QPushButton* btnOriginalNetworkIdGet = nullptr;
        QPushButton* btnOriginalNetworkIdSet = nullptr;
    };

    QTabWidget* PageControl1 = nullptr;
    QWidget* tbsChunnelData = nullptr;
    QWidget* tbsRemoteParameters = nullptr;
    QWidget* tbsPidTransparentTransport = nullptr;
    QWidget* tbsRealTimeData = nullptr;
    QWidget* tbsNitTable = nullptr;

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

    std::array<OutputControls, 2> output;  // A, B
    QPushButton* btnPsiEditor = nullptr;
    QGroupBox* gbPidMapping = nullptr;
    QRadioButton* rbPidMap = nullptr;
    QRadioButton* rbPidNotMap = nullptr;
    QPushButton* btnPidMappingGet = nullptr;
    QPushButton* btnPidMappingSet = nullptr;
    QGroupBox* gbTableSend = nullptr;
    QLabel* lblInterval = nullptr;
    QLineEdit* edtInterval = nullptr;
    QPushButton* btnIntervalGet = nullptr;
    QPushButton* btnIntervalSet = nullptr;

    TfmPidPass2Out* fmPidPass = nullptr;

    QLineEdit* edtCurPrgCount1 = nullptr;
    QLineEdit* edtCurStream1 = nullptr;
    QLineEdit* edtMaxStream1 = nullptr;
    QLineEdit* edtCurPrgCount2 = nullptr;
    QLineEdit* edtCurStream2 = nullptr;
    QLineEdit* edtMaxStream2 = nullptr;
    TChartView* Chart1 = nullptr;
    ChartSeries* Series1 = nullptr;
    ChartSeries* Series2 = nullptr;

    TfmNIT* fmNIT1 = nullptr;
    QTimer* Timer1 = nullptr;

private:
    struct OutputItems {
        SliceBinding bitrate;
        SliceBinding streamId;
        SliceBinding sdt;
        SliceBinding nit;
        SliceBinding networkId;
    };

    void BuildChannelPage();
    void BuildParametersPage();
    QWidget* BuildOutputGroup(int index);
    QWidget* BuildNetworkIdGroup(int index);
    void BuildMonitorPage();
    void BindItems();
    void MakeItems();
    void MakePidPassLists();
    void GetFlag(SliceBinding& item);
    // A value sent; a unit that did not answer is told. True when it took it.
    bool SetItem(SliceBinding& item);
    void ResetChart();
    // Another unit: the status boxes empty, the chart and the maxima start again.
    void ForgetMonitor();
    void ShowOutputStatus(int programs, int rate, int maxRate, QLineEdit* count, QLineEdit* current,
                          QLineEdit* highest);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QTreeWidget* WorkedOutputTree() const;

    FourOutMuxTimings timings_;
    // The address every item, list and status request goes to: the shown unit.
    bool online_ = false;
    std::unique_ptr<Mux4OutMul> model_;
    QPointer<QTreeWidget> workedTree_;
    std::array<std::unique_ptr<OutputItems>, 2> outputItems_;
    std::unique_ptr<SliceBinding> interval_;
    std::unique_ptr<SliceBinding> pidMapping_;
    std::unique_ptr<ItemListBinding> pidPassLists_;
    std::unique_ptr<TransparentTransmitBinding> pidPassView_;
    int maxRateA_ = 0;
    int maxRateB_ = 0;
    UnitView monitorView_;
};

}  // namespace vek
