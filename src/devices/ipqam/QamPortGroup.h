#pragma once
// One RF port of an IPQAM card: four QAM channels with their shared
// parameters, switches and gains (the block QamPortBlock), and the status
// cells of the four channels that the channel group fills. Three generations
// share this page; the member's row says which one it is.
//
//   group->SetWiring(context, 2);  group->InitPortGroup();
//   group->btnGetClick();          // 47 t 01 card 2
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/CardStatus.h"
#include "frames/UnitViews.h"
#include "widgets/EditHelpers.h"

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vek {

class BlockBinding;
class TYesNoShape;
struct IpqamMember;

class QamPortGroup : public QWidget {
    Q_OBJECT
public:
    QamPortGroup(const IpqamMember& member, QWidget* parent);
    ~QamPortGroup() override;

    // The card, unit and group (1 to 3) every command of the group carries.
    void SetWiring(const CardContext& context, int group);
    void InitPortGroup();

    // Reads the port; a missing or short reply changes nothing.
    bool btnGetClick();
    // Writes the port as the controls show it (nothing before a good read);
    // the annex members read it back. Throws ConvertError for an edit that
    // does not convert, before anything is sent.
    void btnSetClick();

    // Re-reads the mode word from the unit's identity; a change re-lists.
    void CheckAnnexMode();
    // The same with the identity's version word already asked (0: none came).
    void ApplyIdentityVersion(std::uint16_t version);
    void ApplyAnnexLists();
    int ModeWord() const { return modeWord_; }

    // Channel 1 to 4.
    void ShowChannelStatus(int channel, const QamChannelStatus& status);
    // What the cells show before a unit reports.
    void ShowNoChannelStatus();

    QLabel* lblsrrc;
    QComboBox* cbsrrc;
    QLabel* lblItu_t_j_83_ = nullptr;
    QComboBox* cbItu_t_j_83_ = nullptr;
    QLabel* lblCons;
    QComboBox* cbCons;
    QLabel* lblsymbol_rate;
    QLineEdit* edtsymbol_rate;
    QLabel* lblbandwith;
    QComboBox* cbbandwith;
    QLabel* lblfrequency;
    QLineEdit* edtfrequency;
    QWidget* PnlInStatus;
    std::array<QLabel*, 4> lblChTitle{};          // lblCh1Title .. lblCh4Title
    std::array<QCheckBox*, 4> chk_output_switch{};
    QLabel* lblGainTitle;
    QLabel* lblAllGainTitle = nullptr;
    std::array<QComboBox*, 4> cbout_gain{};       // G1, G2
    QComboBox* cbAllGain = nullptr;               // G2
    std::array<QLineEdit*, 4> edtout_gain{};      // G3
    QLineEdit* edtAllGain = nullptr;              // G3
    QLabel* lblFrequencyTitle;
    QLabel* lblOverflow;
    QLabel* lblValid_stream_rate;
    // Status cells, made by InitPortGroup.
    std::array<QLabel*, 4> frequencyCell{};
    std::array<TYesNoShape*, 4> overflowLamp{};
    std::array<QLabel*, 4> rateCell{};

private:
    bool IsG3() const;
    bool HasAnnex() const;
    bool InAnnexMode() const;
    void BuildControls();
    void BindBlock();
    void SelectAnnexOfRollOff();
    void cbItu_t_j_83_Change();
    void cbConsChange();

    const IpqamMember& member_;
    CardContext context_;
    int group_ = 1;
    int modeWord_ = 0;
    std::vector<SnapEntry> channelGains_;
    std::vector<SnapEntry> totalGains_;
    std::unique_ptr<BlockBinding> block_;
    UnitView statusView_;
};

}  // namespace vek
