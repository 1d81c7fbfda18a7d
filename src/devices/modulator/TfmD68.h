#pragma once
// The DTMB_T modulator's page (type 0x68, made at start-up): a 48-byte block
// whose RF attenuation, TS input and level offset sit where the unit's
// firmware version (1 or 33) puts them; the version is asked before every
// read and write. Seven recommended sets go out as one command; the network
// mode decides which controls apply.
// The controls wait for the frame's first use (see TfmDev); until then the
// pointers below are null.
#include "frames/TfmBlockFrame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace vek {

class TfmD68 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x68;
    static constexpr int kTreeKind = 0x68;
    static constexpr std::size_t kBlockSize = 48;
    static constexpr int kVersion1 = 1;
    static constexpr int kVersion33 = 33;

    explicit TfmD68(QWidget* owner);

    void LoadCaptions() override;
    // MFN: the SFN timing does not apply; SFN: the modulation is the
    // network's and the clock comes from outside.
    void cbRunning_StateChange();
    // The chosen set goes to a unit that answers a read, which is then read again.
    void btnSubmitClick();
    // The version the version-dependent rows follow now (0: none of them).
    int LayoutVersion() const { return layoutVersion_; }

    QComboBox* cbRunning_State = nullptr;
    QComboBox* cbMod_State = nullptr;
    QComboBox* cbTime_Inter_Depth = nullptr;
    QComboBox* cbDMB_TH_GI = nullptr;
    QComboBox* cbTrans_mode = nullptr;
    QComboBox* cbTS_InputPort = nullptr;
    QComboBox* cbEXT_CLk_SEL = nullptr;
    QLineEdit* edtRf = nullptr;
    QLineEdit* edtMaxDelayOffset = nullptr;
    QLineEdit* edtBDReceiveAddr = nullptr;
    QLineEdit* edtFreq = nullptr;
    QLineEdit* edtIF_freq = nullptr;
    QLineEdit* edtIf_electrical_level = nullptr;
    QLineEdit* edtnRF_LevelOffset = nullptr;
    QCheckBox* chkSpec_Inv = nullptr;
    QCheckBox* chkModu_On = nullptr;
    QCheckBox* chkInsertNIT = nullptr;
    QCheckBox* chkDpd_Enable = nullptr;
    QCheckBox* chkDpd_NonLinear = nullptr;
    QGroupBox* gbRecommend = nullptr;
    QComboBox* cbRecommend = nullptr;
    QPushButton* btnSubmit = nullptr;
    QLabel* lblRunning_State = nullptr;
    QLabel* lblMod_State = nullptr;
    QLabel* lblTime_Inter_Depth = nullptr;
    QLabel* lblDMB_TH_GI = nullptr;
    QLabel* lblTrans_mode = nullptr;
    QLabel* lblTS_InputPort = nullptr;
    QLabel* lblEXT_CLk_SEL = nullptr;
    QLabel* lblRf = nullptr;
    QLabel* lblMaxDelayOffset = nullptr;
    QLabel* lblBDReceiveAddr = nullptr;
    QLabel* lblFreq = nullptr;
    QLabel* lblIF_freq = nullptr;
    QLabel* lblIf_electrical_level = nullptr;
    QLabel* lblnRF_LevelOffset = nullptr;
    // Tests shorten the wait for the preset's answer.
    int presetTimeoutMs = 100;

protected:
    bool ReadUnit() override;
    BlockBinding::SetResult WriteUnit() override;

private:
    void BuildControls();
    // Fills the TS input list for a known version, selecting the value the
    // kept block holds for it; other versions leave the list.
    void FillTsInputs(int version);
    bool Holds(int version) const { return layoutVersion_ == version; }

    int layoutVersion_ = 0;
    int listVersion_ = 0;  // the version the TS input list was filled for
    UnitView versionView_;
};

TfmDev* CreateD68Frame(QWidget* owner);

}  // namespace vek
