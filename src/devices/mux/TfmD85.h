#pragma once
// The transmux page (type 0x85): two satellite tuner inputs and two ASI
// inputs remultiplexed into one QAM output. Pages: the program trees of the
// four inputs and of the output ("Mux "), the tuner and QAM block, the NIT,
// the stream parameters, the PID pass list and the output monitor. The
// controls wait for the frame's first use (see TfmDev); until then the
// pointers below are null.
#include "core/PidPassTable.h"
#include "core/ProgramRecords.h"
#include "core/TableSliceEdit.h"
#include "frames/BlockBinding.h"
#include "frames/ItemListBinding.h"
#include "frames/SliceBinding.h"
#include "frames/StatusLamps.h"
#include "frames/TfmDev.h"

#include <array>
#include <memory>
#include <optional>
#include <span>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class RadioGroup;
class TYesNoShape;
class TfmMonitor1Out;
class TfmNIT;
class TfmTransparentTransmit;
class TransparentTransmitBinding;
class TfrPidFilter;
class TransMuxPrograms;
class TransMuxStreamIds;
class TfmProgram_order;
struct TTransparentTransmitEntry;

class TfmD85 : public TfmDev {
    Q_OBJECT
public:
    static constexpr int kTypeCode = 0x85;
    static constexpr std::size_t kInputBlockSize = 48;
    static constexpr int kInputChannels = 4;
    static constexpr int kChannelTables = 8;
    // Channels the PID pass Get reads; the Set writes the inputs only.
    static constexpr int kPidPassReadChannels = 8;

    explicit TfmD85(QWidget* owner);
    ~TfmD85() override;

    void SetAddress(const std::string& ip, int port) override;
    void SetActive(bool active) override;
    void LoadCaptions() override;
    void RefreshStatus() override;
    void SetImageList(const TImageList* images) override;

    // --- input parameters ----------------------------------------------------
    void btnGetInputClick();
    void btnSetInputClick();
    void edtTransMux_TimeoutChange();
    // Leaving a decimal edit clamps it to what the unit takes.
    void edtTuner0SymbolRateExit();
    void edtTuner1SymbolRateExit();
    void edtFreqExit();
    void edtSymbol_rateExit();
    void edtRfExit();
    void btnPsiEditClick();
    // --- program trees -----------------------------------------------------------
    void btnRefreshInputClick();
    void btnRefreshOutClick();
    void btnSelectPrgClick();
    void btnUnSelectClick();
    void btnModifPrgClick();
    void tvInputProgramClick();
    void tvOut1ProgramClick();
    void btnModifCAClick();
    // --- stream parameters -------------------------------------------------------
    void btnGetStreamIdClick();
    void btnSetStreamIdClick();
    void btnPidMappingGetClick();
    void btnPidMappingSetClick();
    void btnOrgNetworkIdGetClick();
    void btnOrgNetworkIdSetClick();
    void btnGetSDTClick();
    void btnSetSDTClick();
    void tabSystemShow();
    // --- NIT and PID pass ----------------------------------------------------------
    void fmNIT1btnSendClick();
    void GetPidPassTables();
    void SetPidPassTables();
    bool EditPidPassEntry(TTransparentTransmitEntry& entry);

    // Builds the NIT with the network name under every cable entry; its length.
    // Throws ConvertError for unreadable controls or a section beyond 1024 bytes.
    int BuildNitSectionFirstTsLoop(std::span<std::uint8_t> out);

    BlockBinding& InputBlock() { return inputBlock_; }
    const ProgramTable& InChPrg(int channel) const;
    const ProgramTable& OutChPrg(int channel) const;
    const ProgramOnOffTable& ProgramOnOff() const;
    ItemListBinding& PidPass() { return pid_pass_table; }
    // Waits of the requests that tests shorten.
    void SetRebuildTimeout(int ms);
    void SetParameterTimeout(int ms);
    static void ResetNitVersion();

    QTabWidget* pgc = nullptr;
    QWidget* tabMux = nullptr;
    QWidget* tabParameters = nullptr;
    QWidget* tabNitParameters = nullptr;
    QWidget* tabSystem = nullptr;
    QWidget* tabPidFilter = nullptr;
    QWidget* tabTransparentTransmit = nullptr;
    QWidget* tabMonitor = nullptr;
    QWidget* TabProgram_order = nullptr;

    // "Mux "
    QTreeWidget* tvInputProgram = nullptr;
    QTreeWidget* tvOut1Program = nullptr;
    QPushButton* btnRefreshInput = nullptr;
    QPushButton* btnRefreshOut = nullptr;
    QPushButton* btnSelectPrg = nullptr;
    QPushButton* btnUnSelect = nullptr;
    QPushButton* btnModifPrg = nullptr;
    QLabel* lblInputRefreshTimeOut = nullptr;
    QLineEdit* edtTransMux_Timeout = nullptr;
    QTreeWidget* lvInCa = nullptr;
    QTreeWidget* lvOutCa = nullptr;
    QPushButton* btnModifCA = nullptr;
    TYesNoShape* spAsi1 = nullptr;
    TYesNoShape* spAsi2 = nullptr;
    TYesNoShape* spQpsk = nullptr;
    TYesNoShape* spAsi3 = nullptr;
    QLabel* lblLamps[4] = {};

    // "QPSK && QAM"
    QGroupBox* gbTuner0 = nullptr;
    QGroupBox* gbTuner1 = nullptr;
    QGroupBox* gbQam = nullptr;
    QLineEdit* edtTuner0Freq1 = nullptr;
    QLineEdit* edtTuner0Freq2 = nullptr;
    QLineEdit* edtTuner0SymbolRate = nullptr;
    RadioGroup* rbTuner0VolLnb = nullptr;
    RadioGroup* rgTuner022KHz = nullptr;
    QLineEdit* edtTuner1Freq1 = nullptr;
    QLineEdit* edtTuner1Freq2 = nullptr;
    QLineEdit* edtTuner1SymbolRate = nullptr;
    RadioGroup* rbTuner1VolLnb = nullptr;
    RadioGroup* rgTuner122KHz = nullptr;
    QLineEdit* edtFreq = nullptr;
    QLineEdit* edtSymbol_rate = nullptr;
    RadioGroup* rgNitInsert = nullptr;
    RadioGroup* rgFreqReverse = nullptr;
    QLineEdit* edtRf = nullptr;
    QComboBox* cbQamMode = nullptr;
    RadioGroup* rgEncodeMode = nullptr;
    QComboBox* cbCenterFreqMode = nullptr;
    QPushButton* btnPsiEdit = nullptr;
    QPushButton* btnGetInput = nullptr;
    QPushButton* btnSetInput = nullptr;

    // "Nit Parameters"
    TfmNIT* fmNIT1 = nullptr;
    QCheckBox* cbPutDescriptorUnderTheFirstTSloop = nullptr;

    // "Parameters"
    QGroupBox* gbTS_ID = nullptr;
    QLabel* lblTS_ID = nullptr;
    QLineEdit* edtStreamId = nullptr;
    QPushButton* btnGetStreamId = nullptr;
    QPushButton* btnSetStreamId = nullptr;
    QGroupBox* gbPidMapping = nullptr;
    QRadioButton* rbPidMap = nullptr;
    QRadioButton* rbPidNotMap = nullptr;
    QPushButton* btnPidMappingGet = nullptr;
    QPushButton* btnPidMappingSet = nullptr;
    QLabel* lblTeleOrgNetworkId = nullptr;
    QLineEdit* edtOrgNetworkId = nullptr;
    QPushButton* btnOrgNetworkIdGet = nullptr;
    QPushButton* btnOrgNetworkIdSet = nullptr;
    QGroupBox* gbSDT = nullptr;
    QRadioButton* rbSDT_Send = nullptr;
    QRadioButton* rbSDT_Not_Send = nullptr;
    QPushButton* btnGetSDT = nullptr;
    QPushButton* btnSetSDT = nullptr;

    TfrPidFilter* frPidFilter1 = nullptr;
    TfmTransparentTransmit* TD85fmTransparentTransmit = nullptr;
    TfmMonitor1Out* fmMonitor1Out = nullptr;
    TfmProgram_order* fmProgram_order1 = nullptr;

private:
    void BuildPages();
    void BuildMuxPage();
    void BuildParametersPage();
    void BuildNitPage();
    void BuildSystemPage();
    void BuildTransparentPage();
    void ClearInputControls();
    // Sends one value of the "Parameters" page; tells the operator when the unit does not answer.
    void SetParameter(SliceBinding& parameter);
    std::array<SliceBinding*, 4> ParameterValues();
    int SelectedPort() const;

    BlockBinding inputBlock_;
    StatusLamps lockLamps_;
    SliceBinding sdtSlice_;
    TransMuxPrograms* programs_;  // owned by the frame
    TransMuxStreamIds* ids_;       // owned by the frame
    // Per input channel; Set sends only the channels read from this unit.
    ItemListBinding pid_pass_table;
    std::unique_ptr<TransparentTransmitBinding> pidPassView_;
    int inputChannelCount_ = kInputChannels;
};

// The exchange of the input block, whose byte 46 holds the input lock bits.
BlockExchange TransMuxInputExchange();

TfmDev* CreateD85Frame(QWidget* owner);

}  // namespace vek
