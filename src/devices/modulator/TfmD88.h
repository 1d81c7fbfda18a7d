#pragma once
// The 4-in-1 QAM modulator's page (type 0x88): four inputs whose tuner kind
// the unit fixes, each with its tuner parameters and its program selection;
// the common QAM output parameters in a plan of five channel slots; per-input
// status from a poll. One 224-byte little-endian block (rates big-endian)
// behind Get and Set; the program lists travel beside it. The output lists
// follow the unit's hardware variant, read from its identity.
// The controls wait for the frame's first use (see TfmDev); until then the
// pointers below are null.
#include "core/QamInputPrograms.h"
#include "frames/TfmBlockFrame.h"
#include "frames/UnitVersionCache.h"
#include "widgets/TunerSlot.h"

#include <array>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTabWidget;

namespace vek {

class D88PidFilterPage;
class RadioGroup;
class TfmQamNIT;
class TYesNoShape;

class TfmD88 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x88;
    static constexpr int kTreeKind = 0x88;
    static constexpr std::size_t kBlockSize = 224;
    // Derived from the output lists: 0 J.83 B 256QAM / 0.12, 1 J.83 C / 0.13,
    // 2 J.83 A / 0.15, 3 J.83 B 64QAM / 0.18.
    static int RollOffOf(int constellation, int bandwidth);

    explicit TfmD88(QWidget* owner);

    void SetActive(bool active) override;
    void LoadCaptions() override;
    void RefreshStatus() override;
    void OnOnline() override;
    void OnAddressChanged(bool changed) override;

    // Rebuilds the lists when the unit's variant changed.
    void CheckVariant();
    int Variant() const { return versions_.Version(); }
    void DrawChannelPlan();
    void ShowFrequencyLabels();
    void cbItu_t_j_83_Change();
    void cbConsChange();
    // The NIT packets to the chosen output; says whether the unit took them.
    void fmQamNIT1btnSendClick();
    // The program selection is read from the unit now addressed.
    bool HasProgramSelection() const;

    QTabWidget* pgc = nullptr;
    QWidget* tabParams = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget* tabIn = nullptr;
    QWidget* tabOut = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tabPidFilter = nullptr;
    D88PidFilterPage* pidFilter = nullptr;
    QWidget* tabNIt = nullptr;
    TfmQamNIT* fmQamNIT1 = nullptr;
    QComboBox* cbNitSendTo = nullptr;
    std::array<QWidget*, kQamInputs> tabChannel{};
    std::array<TunerSlot, kQamInputs> tuners{};
    std::array<QStandardItemModel*, kQamInputs> programs{};

    QLineEdit* edtfrequency = nullptr;
    QLineEdit* edtsymbol_rate = nullptr;
    QComboBox* cbCons = nullptr;
    QComboBox* cbbandwith = nullptr;
    QLabel* lblOut_attenuation = nullptr;
    QComboBox* cbOut_attenuation = nullptr;
    std::array<QComboBox*, kQamInputs> cbout_gain{};
    QComboBox* cbRf_level_offset = nullptr;
    std::array<QCheckBox*, kQamInputs> chk_output_switch{};
    RadioGroup* rgFreqSet = nullptr;
    QLabel* lblItu_t_j_83_ = nullptr;
    QComboBox* cbItu_t_j_83_ = nullptr;
    QLabel* lblsrrc = nullptr;
    QComboBox* cbsrrc = nullptr;
    // [port][table]: PAT, PMT, SDT, NIT.
    std::array<std::array<QCheckBox*, 4>, kQamInputs> cbPort{};
    std::array<QLabel*, kQamInputs> lblRate{};
    std::array<TYesNoShape*, kQamInputs> shaOverflow{};
    std::array<TYesNoShape*, kQamInputs> shaTsLocked{};
    std::array<QLabel*, 5> Image{};
    std::array<QLabel*, 5> lblPos{};
    std::array<QLabel*, 5> lblFreq{};
    QLabel* Image7 = nullptr;  // output on
    QLabel* Image8 = nullptr;  // output off, or the gap

protected:
    bool ReadUnit() override;
    BlockBinding::SetResult WriteUnit() override;

private:
    struct UnitKey {
        std::string ip;
        int port = 0;
        bool operator==(const UnitKey&) const = default;
    };

    void BuildControls();
    QWidget* BuildOutPage();
    void BuildInputs();
    void BuildNitPage();
    void FillStartLists();
    void ShowRecords(std::span<const std::uint8_t> bytes);
    // Tuner panels and program lists with nothing of a unit's.
    void ShowNoRecords();
    void BuildRecords(std::span<std::uint8_t> bytes);
    void AdaptToVariant(int variant);
    void FillAnnexLists(int annex);
    void FillLevelList(bool dbm);
    // Refilled lists select the kept block's values again: a Set after a
    // variant change sends what the unit gave.
    void ReselectKept();
    // The unselected lists and each input's program list; an input whose list
    // did not come shows none, and without the unselected lists every mark
    // shows unknown (partly checked).
    void ReadProgramSelection();
    // unselected: the input's entry; nullptr when the unit's selection is unknown.
    void FillPrograms(int input, const std::vector<std::string>& names, const std::vector<std::uint8_t>* unselected);
    // Each input's entry as Set sends it: the unit's while the marks say what
    // it says; may hold more than an entry takes (Set refuses it).
    QamUnselected CollectUnselected();
    // A mark set by the operator where the unit's selection is unknown.
    bool SelectionEdited() const;

    UnitVersionCache versions_;
    int rollOff_ = 2;
    bool decodeDone_ = true;
    std::optional<UnitKey> programsFrom_;
    // The unselected lists as last read, and the inputs whose program lists came with them.
    std::optional<QamUnselected> unselectedRead_;
    std::array<bool, kQamInputs> listsRead_{};
    UnitView builtLooks_;
};

TfmDev* CreateD88Frame(QWidget* owner);

}  // namespace vek
