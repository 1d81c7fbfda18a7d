#pragma once
// The tuner transcoder's page (type 0x92): its parameter block (input,
// output, tuner) behind Get and Set, its stream block (PIDs, names, bitrates)
// read before and written after it, and the signal status each poll reads.
// Reset and Search write the unit's own blocks back with one counter raised.
// The controls wait for the frame's first use (see TfmDev).
#include "frames/TfmBlockFrame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace vek {

class RadioGroup;
class TExtrScrollBar;
class TIPEdit;
class TYesNoShape;
struct TranscoderSearch;

class TfmD92 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kType = 0x92;
    static constexpr int kTreeKind = 0x92;
    static constexpr int kWireType = 0x92;
    static constexpr std::size_t kParamSize = 96;
    static constexpr std::size_t kStreamSize = 63;
    static constexpr std::size_t kResetCounter = 51;
    static constexpr std::size_t kSearchCounter = 52;

    explicit TfmD92(QWidget* owner);
    ~TfmD92() override;

    void LoadCaptions() override;
    void RefreshStatus() override;
    void OnAddressChanged(bool changed) override;

    BlockBinding& Stream() { return *stream_; }

    // Both blocks read afresh and sent back with only the counter raised;
    // nothing is sent when either read fails. True when both went out.
    bool btnresetClick();
    void btnsearchClick();
    void chkenableIPOutputClick();
    // Reads the status block: gauges, hardware, tuner, program count, lamp.
    void ReadStatus();
    // A click on a card column selects that card for the row's program.
    void DrawGrid1Click(int row, int column);

    // The card of a program (0 none, 1 card A, 2 card B); nullopt for none set.
    std::optional<int> CardOf(std::size_t program) const;
    int ProgramCount() const { return programCount_; }

    // The search's pauses between status reads and before its total; tests shorten them.
    int searchPauseMs = 200;
    int searchTotalPauseMs = 300;
    int searchWindowMs = 15000;
    int searchPollTimeoutMs = 1000;

    QTabWidget* pgc = nullptr;
    QTableWidget* DrawGrid1 = nullptr;
    std::array<TYesNoShape*, 4> shpSearchState{};
    TYesNoShape* shpLine = nullptr;
    QWidget* tabParams = nullptr;
    QWidget* TabCard = nullptr;
    QWidget* tabTranscoderParameters = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnsearch = nullptr;
    QPushButton* btnreset = nullptr;

    TIPEdit* edtsrc_ip = nullptr;
    TIPEdit* edtdest_ip = nullptr;
    QWidget* pnlsrc_ip = nullptr;
    QWidget* pnldest_ip = nullptr;
    QLineEdit* edtsrc_port = nullptr;
    QLineEdit* edtdest_port = nullptr;
    QCheckBox* chkenableIPOutput = nullptr;
    QComboBox* cbav_seq = nullptr;
    QComboBox* cbresolution = nullptr;
    QComboBox* cbprg_cnt = nullptr;
    QLineEdit* edtprg_cnt = nullptr;
    TYesNoShape* shaTsLock = nullptr;
    TExtrScrollBar* scbvolume = nullptr;
    QLineEdit* edtdvbsSatFreq = nullptr;
    QLineEdit* edtdvbsLNBFreq = nullptr;
    QLineEdit* edtdvbsSymbolRate = nullptr;
    QComboBox* cbdvbsVolLNB = nullptr;
    QComboBox* cbdvbs22KHz = nullptr;
    QLineEdit* edtdvbcFreq = nullptr;
    QLineEdit* edtdvbcSymbolRate = nullptr;
    QComboBox* cbdvbcConstellation = nullptr;
    QLineEdit* edtdvbtFreq = nullptr;
    QComboBox* cbdvbtBandwidth = nullptr;
    QComboBox* cbdvbtTransMode = nullptr;
    QComboBox* cbtunerType = nullptr;
    QComboBox* cbsrc_interface = nullptr;
    QComboBox* cbhardwareType = nullptr;
    QComboBox* cbaudioSelect = nullptr;
    QCheckBox* chksubtitleEnable = nullptr;
    QLineEdit* edthardwareType = nullptr;
    QLineEdit* edttunerType = nullptr;
    QProgressBar* ggeSignalStrenth = nullptr;
    QProgressBar* ggeSignalQuality = nullptr;

    TExtrScrollBar* scbVideo_stream = nullptr;
    QLineEdit* edtPMTPID = nullptr;
    QLineEdit* edtVideoPID = nullptr;
    QLineEdit* edtAudioPID = nullptr;
    QLineEdit* edtPCRPID = nullptr;
    QLineEdit* edtOriginal_network_id = nullptr;
    QLineEdit* edtStreamId = nullptr;
    QLineEdit* edtProgram_Number = nullptr;
    RadioGroup* rgBitrateCtrlMode = nullptr;
    QComboBox* cbAudioBitRate = nullptr;
    QComboBox* cbAudioSamplingFreq = nullptr;
    QLineEdit* edtprovider_name = nullptr;
    QLineEdit* edtprogram_name = nullptr;

protected:
    // The stream block first; its controls change only when it came whole.
    bool ReadUnit() override;
    // Each block only after its own good read here; then read again.
    BlockBinding::SetResult WriteUnit() override;

private:
    void BuildControls();
    void BuildParamsTab();
    void BuildTranscoderTab();
    std::vector<BoundField> ParamFields();
    std::vector<BoundField> StreamFields();
    void ShowHardware(std::span<const std::uint8_t> bytes);
    void ShowStatus(std::span<const std::uint8_t> block);
    void ShowMirrors();
    // Status, mirrors and the program list with nothing of a unit's in them.
    void ShowNoUnit();
    void EnableTunerControls();
    bool WriteBackRaised(std::size_t counter);
    void BuildCardTab();
    // The input's program list into the list, the grid and the card table;
    // a failed read keeps all three.
    void ReadProgramList(std::span<const std::uint8_t> block);
    void ShowCardRow(std::size_t program);
    void BuildCards(std::span<std::uint8_t> bytes) const;
    TranscoderSearch Search();

    std::unique_ptr<BlockBinding> stream_;
    std::vector<std::pair<int, std::vector<QWidget*>>> tunerGroups_;
    // Per program: which of "UnSelect", "CARD A", "CARD B" is set.
    std::array<std::array<bool, 3>, 256> cards_{};
    int programCount_ = 0;
    // The last program-list read came: only then does Set pack the cards.
    bool listRead_ = false;
    UnitView unitView_;
};

TfmDev* CreateD92Frame(QWidget* owner);

}  // namespace vek
