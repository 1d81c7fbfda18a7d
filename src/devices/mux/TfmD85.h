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

// What sets the members of the transmux family apart; everything else of
// the page (trees, stream ids, NIT, PID pass, monitor) they share.
struct TransMuxProfile {
    u8 type = 0;
    std::size_t inputBlockSize = 0;
    std::size_t lockBitsAt = 0;  // the input lock bits in the input block
    const char* frameName = "";
    const char* pidPassListName = "";
    const char* parametersCaption = "";
    std::array<const char*, 4> inputNames{};
    std::array<const char*, 4> outputNames{};
    std::array<const char*, 4> lampNames{};
};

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

    const TransMuxProfile& Profile() const { return profile_; }

    // --- input parameters ----------------------------------------------------
    virtual void btnGetInputClick();
    virtual void btnSetInputClick();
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
    // Another unit's rates and maximum are none of this one's.
    UnitView monitorView_;
    TfmProgram_order* fmProgram_order1 = nullptr;

protected:
    // A member of the family: its own type, names and input block.
    // Each most-derived constructor calls StartContent once.
    TfmD85(QWidget* owner, const TransMuxProfile& profile);
    void StartContent();

    // The input page of the member: its controls, the input block's rows,
    // Get, Set and Refresh among them.
    virtual void BuildParametersPage();
    virtual void LoadInputCaptions();
    // Empties the input page on activation; Set then waits for a new Get.
    virtual void ClearInputControls();
    // The poll of the input block: lamps (and gauges) of the inputs.
    virtual void PollInputStatus();
    // The output's program count and bitrate; false when no reading came.
    virtual bool ReadOutputBitrate(int& programs, int& bitrate);
    // The QAM output group of the satellite members: edtFreq, edtSymbol_rate,
    // edtRf, cbQamMode, cbCenterFreqMode and the three radio groups.
    QGroupBox* BuildQamOutputGroup();
    void LoadQamOutputCaptions();
    // Get, Set and the PSI editor button, created and connected.
    void BuildInputButtons();
    // The groups side by side over the PSI editor, Get and Set buttons.
    void LayOutInputPage(std::initializer_list<QWidget*> groups);
    // The tuner frequencies' difference must lie within 950 to 2150 MHz;
    // false (with the message shown) when it does not.
    bool CheckLnbDifference(QLineEdit* satellite, QLineEdit* lnb);
    int SelectedPort() const;
    TransMuxStreamIds& StreamIds() { return *ids_; }

private:
    void BuildPages();
    void BuildMuxPage();
    void BuildNitPage();
    void BuildSystemPage();
    void BuildTransparentPage();
    // Sends one value of the "Parameters" page; tells the operator when the unit does not answer.
    void SetParameter(SliceBinding& parameter);
    std::array<SliceBinding*, 4> ParameterValues();

    TransMuxProfile profile_;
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
const TransMuxProfile& D85Profile();

TfmDev* CreateD85Frame(QWidget* owner);

}  // namespace vek
