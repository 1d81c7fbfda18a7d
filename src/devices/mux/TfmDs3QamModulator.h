#pragma once
// The DS3 QAM modulator page (type 0x58, tree kind 23): a member of the
// transmux family with two inputs (DS3, ASI) and two outputs. Pages: the
// program trees ("Mux ", shared with the transmux), the QAM block with the
// TS id, PID mapping and original network id ("QAM"), the NIT, the PID pass
// lists ("Transparent") and the output monitor. Its own file holds the QAM
// block, both output tables and both PID pass lists.
#include "frames/BlockBinding.h"
#include "frames/ItemListBinding.h"
#include "frames/TfmDev.h"

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vek {

class RadioGroup;
class TfmMonitor1Out;
class TfmNIT;
class TfmTransparentTransmit;
class TransMuxPrograms;
class TransMuxStreamIds;
class TransparentTransmitBinding;
struct TTransparentTransmitEntry;

class TfmDs3QamModulator : public TfmDev {
    Q_OBJECT
public:
    static constexpr int kTypeCode = 0x58;
    // The kind the main tree files the unit under, and the monitor registers it with.
    static constexpr int kTreeKind = 23;
    static constexpr int kChannels = 2;
    static constexpr std::size_t kQamBlockSize = 16;

    explicit TfmDs3QamModulator(QWidget* owner);
    ~TfmDs3QamModulator() override;

    void SetAddress(const std::string& ip, int port) override;
    void SetActive(bool active) override;
    void LoadCaptions() override;
    void RefreshStatus() override;
    void SetImageList(const TImageList* images) override;
    ConfigFileResult LoadConfigFile(const QString& path) override;
    ConfigFileResult SaveConfigFile(const QString& path) override;

    void btnGetInputClick();
    void btnSetClick();
    void btnPsiEditClick();
    void fmNIT1btnSendClick();
    void GetPidPassTables();
    void SetPidPassTables();
    bool EditPidPassEntry(TTransparentTransmitEntry& entry);
    // One tick of the poll timer: RefreshStatus while the unit is online.
    void PollTick();

    BlockBinding& QamBlock() { return qamBlock_; }
    // The program page ("Mux ") and the stream identities on "QAM".
    TransMuxPrograms& Programs() { return *programs_; }
    TransMuxStreamIds& Ids() { return *ids_; }
    // Waits of the requests that tests shorten.
    void SetParameterTimeout(int ms);

    QTabWidget* pgc = nullptr;
    QWidget* tabMux = nullptr;
    QWidget* tabParameters = nullptr;
    QWidget* tabNitParameters = nullptr;
    QWidget* tabTransparentTransmit = nullptr;
    QWidget* tabMonitor = nullptr;

    // "QAM"
    QGroupBox* gbQam = nullptr;
    QLineEdit* edtFreq = nullptr;
    QLineEdit* edtSymbol_rate = nullptr;
    RadioGroup* rgFreqReverse = nullptr;
    QLineEdit* edtRf = nullptr;
    QComboBox* cbQamMode = nullptr;
    RadioGroup* rgEncodeMode = nullptr;
    QComboBox* cbCenterFreqMode = nullptr;
    QComboBox* cbds3Protocol = nullptr;
    QPushButton* btnGetInput = nullptr;
    QPushButton* btnSet = nullptr;
    QPushButton* btnPsiEdit = nullptr;

    TfmNIT* fmNIT1 = nullptr;
    TfmTransparentTransmit* fmTransparentTransmit1 = nullptr;
    TfmMonitor1Out* fmMonitor = nullptr;
    // Another unit's rates and maximum are none of this one's.
    UnitView monitorView_;

private:
    void BuildPages();
    void BuildQamPage();
    void BuildNitPage();
    void BuildTransparentPage();
    void ClearControls();
    // The block, and the outputs of a unit the monitor lists online.
    void ReadOnActivation();
    ConfigFileResult LoadFile(const QString& path);
    ConfigFileResult SaveFile(const QString& path);

    BlockBinding qamBlock_;
    ItemListBinding pid_pass_table;
    std::unique_ptr<TransparentTransmitBinding> pidPassView_;
    TransMuxPrograms* programs_;  // owned by the frame
    TransMuxStreamIds* ids_;       // owned by the frame
};

// The exchange of the 16-byte QAM block.
BlockExchange Ds3QamBlockExchange();

TfmDev* CreateDs3QamModulatorFrame(QWidget* owner);

}  // namespace vek
