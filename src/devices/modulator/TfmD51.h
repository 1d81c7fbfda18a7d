#pragma once
// The COFDM modulator's page (type 0x51, made on first selection): one
// 40-byte block read from the frame's port and sent to the selected unit's,
// re-read after every Set. The running mode decides which controls apply;
// spin buttons beside the attenuations step, send and re-read at once. A NIT
// editor sits on a tab kept hidden. The controls wait for the frame's first
// use (see TfmDev); until then the pointers below are null.
#include "frames/TfmBlockFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QWidget;

namespace vek {

class TfmNIT;

class TfmD51 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x51;
    static constexpr int kTreeKind = 0x51;
    static constexpr std::size_t kBlockSize = 40;

    explicit TfmD51(QWidget* owner);

    void LoadCaptions() override;

    // MFN: the SFN timing does not apply; SFN: the modulation is the
    // network's and the clock comes from outside.
    void ApplyRunningMode();
    void edtRfExit();
    void edtIf_electrical_levelExit();
    // One step up (+1) or down (-1), clamped, then Set (which re-reads) and Get.
    void sbtnRfClick(int direction);
    void sbtnIf_electrical_levelClick(int direction);
    void fmNIT1btnSendClick();

    QTabWidget* pgc = nullptr;
    QWidget* tabParameters = nullptr;
    QWidget* tabNit = nullptr;
    TfmNIT* fmNIT1 = nullptr;
    QComboBox* cbRunning_State = nullptr;
    QComboBox* cbDVB_T_Cons = nullptr;
    QComboBox* cbDVB_T_GI = nullptr;
    QComboBox* cbDVB_T_Alpha = nullptr;
    QComboBox* cbTrans_BW = nullptr;
    QComboBox* cbHP_Rate = nullptr;
    QComboBox* cbLP_Rate = nullptr;
    QComboBox* cbTrans_mode = nullptr;
    QComboBox* cbTS_InputPort = nullptr;
    QComboBox* cbEXT_CLk_SEL = nullptr;
    QComboBox* cbInput_Sel = nullptr;
    QLineEdit* edtRf = nullptr;
    QLineEdit* edtMaxDelayOffset = nullptr;
    QLineEdit* edtBDReceiveAddr = nullptr;
    QLineEdit* edtFreq = nullptr;
    QLineEdit* edtIF_freq = nullptr;
    QLineEdit* edtIf_electrical_level = nullptr;
    QCheckBox* chkSpec_Inv = nullptr;
    QCheckBox* chkModu_On = nullptr;
    QCheckBox* chkInsertNIT = nullptr;
    QCheckBox* chkDpd_Enable = nullptr;
    QCheckBox* chkDpd_NonLinear = nullptr;
    QWidget* sbtnRf = nullptr;
    QWidget* sbtnIf_electrical_level = nullptr;
    QToolButton* sbtnRfUp = nullptr;
    QToolButton* sbtnRfDown = nullptr;
    QToolButton* sbtnIf_electrical_levelUp = nullptr;
    QToolButton* sbtnIf_electrical_levelDown = nullptr;
    QLabel* lblRunning_State = nullptr;
    QLabel* lblDVB_T_Cons = nullptr;
    QLabel* lblDVB_T_GI = nullptr;
    QLabel* lblDVB_T_Alpha = nullptr;
    QLabel* lblTrans_BW = nullptr;
    QLabel* lblHP_Rate = nullptr;
    QLabel* lblLP_Rate = nullptr;
    QLabel* lblTrans_mode = nullptr;
    QLabel* lblTS_InputPort = nullptr;
    QLabel* lblEXT_CLk_SEL = nullptr;
    QLabel* lblInput_Sel = nullptr;
    QLabel* lblRf = nullptr;
    QLabel* lblMaxDelayOffset = nullptr;
    QLabel* lblBDReceiveAddr = nullptr;
    QLabel* lblFreq = nullptr;
    QLabel* lblIF_freq = nullptr;
    QLabel* lblIf_electrical_level = nullptr;

protected:
    // The mode rule runs after every read, answered or not.
    bool ReadUnit() override;
    // Whatever the unit answered, the page shows what it holds afterwards.
    BlockBinding::SetResult WriteUnit() override;

private:
    void BuildControls();
};

TfmDev* CreateD51Frame(QWidget* owner);

}  // namespace vek
