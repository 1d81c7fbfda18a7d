#pragma once
// The transmux page (type 0x85): two satellite tuner inputs and two ASI
// inputs remultiplexed into one QAM output. Pages: the program trees of the
// four inputs and of the output ("Mux "), the tuner and QAM block, the NIT,
// the stream parameters, the PID pass list and the output monitor.
#include "core/PidPassTable.h"
#include "core/ProgramRecords.h"
#include "core/TableSliceEdit.h"
#include "frames/BlockBinding.h"
#include "frames/TfmDev.h"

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
class TfrPidFilter;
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
    static constexpr int kProgramListBuffer = 65536;
    static constexpr int kRebuildTimeoutMs = 100000;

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
    const ProgramTable& InChPrg(int channel) const { return inChPrg_[std::size_t(channel - 1)]; }
    const ProgramTable& OutChPrg(int channel) const { return outChPrg_[std::size_t(channel - 1)]; }
    const ProgramOnOffTable& ProgramOnOff() const { return prgOnOff_; }
    PidPassTable& PidPass() { return pidPass_; }
    // Waits of the requests that tests shorten.
    void SetRebuildTimeout(int ms) { rebuildTimeoutMs_ = ms; }
    void SetParameterTimeout(int ms) { parameterTimeoutMs_ = ms; }
    static void ResetNitVersion();

    QTabWidget* pgc;
    QWidget* tabMux;
    QWidget* tabParameters;
    QWidget* tabNitParameters;
    QWidget* tabSystem;
    QWidget* tabPidFilter;
    QWidget* tabTransparentTransmit;
    QWidget* tabMonitor;
    QWidget* TabProgram_order;

    // "Mux "
    QTreeWidget* tvInputProgram;
    QTreeWidget* tvOut1Program;
    QPushButton* btnRefreshInput;
    QPushButton* btnRefreshOut;
    QPushButton* btnSelectPrg;
    QPushButton* btnUnSelect;
    QPushButton* btnModifPrg;
    QLabel* lblInputRefreshTimeOut;
    QLineEdit* edtTransMux_Timeout;
    QTreeWidget* lvInCa;
    QTreeWidget* lvOutCa;
    QPushButton* btnModifCA;
    TYesNoShape* spAsi1;
    TYesNoShape* spAsi2;
    TYesNoShape* spQpsk;
    TYesNoShape* spAsi3;
    QLabel* lblLamps[4];

    // "QPSK && QAM"
    QGroupBox* gbTuner0;
    QGroupBox* gbTuner1;
    QGroupBox* gbQam;
    QLineEdit* edtTuner0Freq1;
    QLineEdit* edtTuner0Freq2;
    QLineEdit* edtTuner0SymbolRate;
    RadioGroup* rbTuner0VolLnb;
    RadioGroup* rgTuner022KHz;
    QLineEdit* edtTuner1Freq1;
    QLineEdit* edtTuner1Freq2;
    QLineEdit* edtTuner1SymbolRate;
    RadioGroup* rbTuner1VolLnb;
    RadioGroup* rgTuner122KHz;
    QLineEdit* edtFreq;
    QLineEdit* edtSymbol_rate;
    RadioGroup* rgNitInsert;
    RadioGroup* rgFreqReverse;
    QLineEdit* edtRf;
    QComboBox* cbQamMode;
    RadioGroup* rgEncodeMode;
    QComboBox* cbCenterFreqMode;
    QPushButton* btnPsiEdit;
    QPushButton* btnGetInput;
    QPushButton* btnSetInput;

    // "Nit Parameters"
    TfmNIT* fmNIT1;
    QCheckBox* cbPutDescriptorUnderTheFirstTSloop;

    // "Parameters"
    QGroupBox* gbTS_ID;
    QLabel* lblTS_ID;
    QLineEdit* edtStreamId;
    QPushButton* btnGetStreamId;
    QPushButton* btnSetStreamId;
    QGroupBox* gbPidMapping;
    QRadioButton* rbPidMap;
    QRadioButton* rbPidNotMap;
    QPushButton* btnPidMappingGet;
    QPushButton* btnPidMappingSet;
    QLabel* lblTeleOrgNetworkId;
    QLineEdit* edtOrgNetworkId;
    QPushButton* btnOrgNetworkIdGet;
    QPushButton* btnOrgNetworkIdSet;
    QGroupBox* gbSDT;
    QRadioButton* rbSDT_Send;
    QRadioButton* rbSDT_Not_Send;
    QPushButton* btnGetSDT;
    QPushButton* btnSetSDT;

    TfrPidFilter* frPidFilter1;
    TfmTransparentTransmit* TD85fmTransparentTransmit;
    TfmMonitor1Out* fmMonitor1Out;
    TfmProgram_order* fmProgram_order1;

private:
    void BuildMuxPage();
    void BuildParametersPage();
    void BuildNitPage();
    void BuildSystemPage();
    void BuildTransparentPage();
    void BuildProgramTrees();
    void ClearInputControls();
    void ApplyImages(QTreeWidgetItem* node);
    // The program list of channel c (47 85 op c 00); false without a reply.
    bool ReadProgramList(std::uint8_t op, int channel, ProgramTable& table, CaSystemList& ca);
    // 47 85 09 c 01: the unit rebuilds the output of c; its reply is not used.
    void RebuildOutput(int channel);
    // Turns the program on or off at the unit; tells the operator and
    // returns false when nothing was changed.
    bool ChangeProgramOnOff(int channel, int index, std::uint8_t value);
    void MarkInputProgram(int channel, int index, bool on);
    // One request of the "Parameters" page to the frame's own port; the reply
    // (empty without one).
    std::vector<std::uint8_t> ParameterRequest(const std::vector<std::uint8_t>& request);
    int SelectedPort() const;

    BlockBinding inputBlock_;
    std::unique_ptr<ProgramTable[]> inChPrg_;
    std::unique_ptr<ProgramTable[]> outChPrg_;
    std::unique_ptr<CaSystemList[]> inChCas_;
    std::unique_ptr<CaSystemList[]> outChCas_;
    ProgramOnOffTable prgOnOff_;
    PidPassTable pidPass_{9};
    int inputChannelCount_ = kInputChannels;
    int rebuildTimeoutMs_ = kRebuildTimeoutMs;
    int parameterTimeoutMs_ = 200;
    const TImageList* images_ = nullptr;
};

// The lock bits (byte 46 of the block) of a reply to 47 85 03; nullopt
// unless the reply echoes the request and carries the whole block.
std::optional<std::uint8_t> DecodeTransMuxLockBits(ReplyBytes reply);

TfmDev* CreateD85Frame(QWidget* owner);

}  // namespace vek
