#pragma once
// The HD decoder/receiver's page (type 0x78): its 96-byte parameter block
// (input, output, tuner, audio, cards) behind Get and Set, the 20-byte ISDB
// output block read and sent beside it, the status each poll reads (gauges,
// card states), Reset and Search, the program lists with the card grid and
// the "Prgram Select" page (the programs it multiplexes, the output settings,
// Parse). The controls wait for the frame's first use (see TfmDev).
#include "core/D78Replies.h"
#include "core/TranscoderReplies.h"
#include "frames/TfmBlockFrame.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QWidget;

namespace vek {

class D78BissPage;
class D89PidPassTable;
class TfmD78IsdbMul;
class TfmD78Nit;
class TfmIsdbTransparentTransmit;
class D78IdentifierGroup;
class D78IsdbOutPage;
class D78IsdbTablesPage;
class D78PidPassPage;
class D78Items;
class ProgramCardGrid;
class TExtrScrollBar;
class TIPEdit;
class TYesNoShape;

class TfmD78 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kType = 0x78;
    static constexpr int kTreeKind = 0x78;
    static constexpr int kWireType = 0x78;
    static constexpr std::size_t kParamSize = 96;
    static constexpr std::size_t kIsdbOutSize = 20;
    static constexpr std::size_t kOutputSize = 12;
    static constexpr std::size_t kResetCounter = 51;
    static constexpr std::size_t kSearchCounter = 52;
    static constexpr std::uint8_t kHardwareSd = 17;
    static constexpr std::uint8_t kHardwareHd = 97;

    explicit TfmD78(QWidget* owner);
    ~TfmD78() override;

    void LoadCaptions() override;
    void RefreshStatus() override;
    void OnAddressChanged(bool changed) override;
    // The images of the ISDB Mul tab's three trees.
    void SetImageList(const TImageList* images) override;

    BlockBinding& IsdbOut() { return *isdbOut_; }
    BlockBinding& OutputSettings() { return *output_; }
    // The table layers, descrambling switches, table intervals and network
    // identifiers: read after the blocks, sent before the ISDB block.
    D78Items& Items() { return *items_; }

    // The poll's read: gauges, hardware, tuner, program count, card states.
    void ReadStatus();
    // The block goes out with the counter raised by one; the kept block
    // stays as read, so a failed press leaves nothing pending.
    void btnresetClick();
    // As Reset, then polls the search state until it ends, without blocking.
    void btnsearchClick();
    bool SearchRunning() const { return searchRunning_; }
    void chkenableIPOutputClick();
    // The list of resolutions of a hardware type; other types change nothing.
    void FillResolutionList(int hardware);

    void btnGetPrgSelClick();
    void btnSetPrgSelClick();
    // The program marks, then the output settings when they were read here.
    BlockBinding::SetResult WriteProgramSelect();
    // Throws ConvertError for a mark the operator set that no select can name.
    void CheckProgramMarks() const;
    void btnParseClick();
    void rbMultiplexingClick();
    // Whether the last flags read can be trusted for a Program Select Set.
    bool SelectFlagsKnown() const { return selectFlags_.has_value(); }

    // Waits of the requests beside the blocks; tests shorten them.
    struct Waits {
        int infoMs = 500;
        int listMs = 1000;
        int itemMs = 1000;
        int parseMs = 60000;
        int searchStatusMs = 1000;
    } waits;
    // The search's pace; tests shorten them and give it a clock of their own.
    int searchPauseMs = 200;
    int searchTotalPauseMs = 300;
    int searchWindowMs = 15000;
    std::function<qint64()> searchClock;

    QTabWidget* PageControl1 = nullptr;
    QWidget* tabParams = nullptr;
    QWidget* TabCard = nullptr;
    QWidget* tabPrgSel = nullptr;
    QPushButton* btnsearch = nullptr;
    QPushButton* btnreset = nullptr;
    QPushButton* btnSave = nullptr;
    std::array<TYesNoShape*, 4> shpSearchState{};
    TYesNoShape* shpLine = nullptr;

    QGroupBox* gbDVBS = nullptr;
    QGroupBox* gbDVBC = nullptr;
    QGroupBox* gbDVBT = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* cbaudioSelect = nullptr;
    QComboBox* cbAudioESMode = nullptr;
    QComboBox* cbav_seq = nullptr;
    QComboBox* cbresolution = nullptr;
    QComboBox* cbtv_standard = nullptr;
    QLabel* lblTV_Standard = nullptr;
    QComboBox* cbsrc_interface = nullptr;
    QCheckBox* chksubtitleEnable = nullptr;
    QCheckBox* chkenableIPOutput = nullptr;
    TExtrScrollBar* scbvolume = nullptr;
    TIPEdit* edtsrc_ip = nullptr;
    TIPEdit* edtdest_ip = nullptr;
    TIPEdit* edtservice_ip = nullptr;
    QWidget* pnlsrc_ip = nullptr;
    QWidget* pnldest_ip = nullptr;
    QWidget* pnlservice_ip = nullptr;
    QLineEdit* edtsrc_port = nullptr;
    QLineEdit* edtdest_port = nullptr;
    QLineEdit* edthardwareType = nullptr;
    QLineEdit* edttunerType = nullptr;
    QLineEdit* edtprg_cnt = nullptr;
    QComboBox* cbhardwareType = nullptr;
    QComboBox* cbtunerType = nullptr;
    QComboBox* cbprg_cnt = nullptr;
    QProgressBar* ggeSignalStrenth = nullptr;
    QProgressBar* ggeSignalQuality = nullptr;
    QGroupBox* gbA_card_Info = nullptr;
    QGroupBox* gbB_card_Info = nullptr;
    QLabel* lblA_card_status = nullptr;
    QLabel* lblB_card_status = nullptr;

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

    ProgramCardGrid* DrawGrid1 = nullptr;

    QListWidget* chkbPrgSel = nullptr;
    QLineEdit* edtOutputBitrate = nullptr;
    QRadioButton* rbPassthrough = nullptr;
    QRadioButton* rbMultiplexing = nullptr;
    QGroupBox* gbChOut = nullptr;
    QPushButton* btnGetPrgSel = nullptr;
    QPushButton* btnSetPrgSel = nullptr;
    QPushButton* btnParse = nullptr;

    D78IsdbOutPage* tabParamOut1 = nullptr;
    QWidget* tabIsdbMul = nullptr;
    TfmD78IsdbMul* fmD78IsdbMul1 = nullptr;
    D78IsdbTablesPage* tabIsdbParams = nullptr;
    D78IdentifierGroup* gbIsdbIdentifiers = nullptr;
    D78BissPage* tabBiss = nullptr;
    D78PidPassPage* tbsPidTransparentTransport = nullptr;
    QWidget* tabIsdbNit = nullptr;
    TfmD78Nit* fmD78Nit1 = nullptr;
    TfmIsdbTransparentTransmit* fmIsdbTransparentTransmit1 = nullptr;

protected:
    // Program Select, the ISDB output block, then the parameter block; the
    // rest of the road only when the parameter block came.
    bool ReadUnit() override;
    BlockBinding::SetResult WriteUnit() override;

private:
    void BuildControls();
    void BuildParamsTab();
    void BuildTunerGroups(QBoxLayout* into);
    void BuildCardTab();
    void BuildPrgSelTab();
    void BuildIsdbTabs();
    void LoadIsdbCaptions();
    void FillLists();
    std::vector<BoundField> ParamFields();
    std::vector<BoundField> OutputFields();

    // Every control converts, then the blocks go out (the parameter block
    // changed once more by `change`), Program Select, and a Get.
    BlockBinding::SetResult WriteRoad(const std::function<void(std::span<std::uint8_t>)>& change);
    // btnSet's road with a counter raised; Sent only when the unit echoed.
    BlockBinding::SetResult WriteRaised(std::size_t counter);
    // The status read: a scratch parameter block and the card names.
    struct Status {
        std::vector<std::uint8_t> block;  // empty: no reply
        std::optional<D78InfoReply> info;
    };
    Status FetchStatus();
    void ShowStatus(const Status& status);
    void EnableTunerGroups();
    void ShowMirrors();
    // What the page fills from its unit by code of its own, as before any read.
    void ShowNoUnit();
    std::optional<D78InfoReply> ReadInfo();
    void ShowAudioTracks(std::uint8_t audioByte);
    void ShowCardStates(std::uint8_t states, const D78InfoReply& info);
    // The input's program list into cbav_seq and the grid; a failed read
    // empties both (the cards and the program go back as read).
    void ReadProgramList();
    std::optional<std::vector<std::string>> ReadList(std::uint8_t command);
    void ShowProgramSelect(std::span<const std::uint8_t> bytes);
    void BuildProgramSelect(std::span<std::uint8_t> bytes) const;

    void SearchPoll();
    void SearchShowState(const SearchStatusReply& status);
    void SearchEnd();
    void SetSearchButtonsEnabled(bool on);

    std::unique_ptr<BlockBinding> isdbOut_;
    std::unique_ptr<BlockBinding> output_;
    std::unique_ptr<D78Items> items_;
    // The ISDB PID pass list's own Get and Set; the host's Set does not send it.
    std::unique_ptr<D89PidPassTable> isdbPidPass_;
    const TImageList* images_ = nullptr;
    UnitView unitView_;
    // The input list came from this unit: only then does Set pack the cards.
    bool listRead_ = false;
    // The flags of the last Program Select read, when echoed for every item;
    // without them the list's marks show unknown.
    std::optional<std::vector<std::uint8_t>> selectFlags_;

    QTimer* searchTimer_ = nullptr;
    bool searchRunning_ = false;
    qint64 searchStart_ = 0;
    std::optional<SearchStatusReply> searchLast_;
};

TfmDev* CreateD78Frame(QWidget* owner);

}  // namespace vek
