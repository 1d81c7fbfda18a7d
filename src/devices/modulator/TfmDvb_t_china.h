#pragma once
// The DTMB modulator's page (wire type 0x54, tree kind 19): one 23-byte
// parameter block behind Get and Set, and seven recommended mode presets.
#include "frames/TfmBlockFrame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace vek {

class TfmDvb_t_china : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x54;
    static constexpr int kTreeKind = 19;
    static constexpr std::size_t kBlockSize = 23;

    explicit TfmDvb_t_china(QWidget* owner);

    void LoadCaptions() override;

    // Reads the block, writes the chosen preset into it and sends it back.
    // Without an answer to the read it sends nothing and says so: the preset
    // would otherwise go out over a block the unit never gave.
    void btnSubmitClick();
    void edtRfExit();
    void edtIf_electrical_levelExit();

    QComboBox* cbRunning_State;
    QComboBox* cbMod_State;
    QComboBox* cbTime_Inter_Depth;
    QComboBox* cbDMB_TH_GI;
    QComboBox* cbTrans_mode;
    QComboBox* cbInput_Sel;
    QLineEdit* edtFreq;
    QLineEdit* edtIF_freq;
    QLineEdit* edtRf;
    QLineEdit* edtIf_electrical_level;
    QCheckBox* chkSpec_Inv;
    QCheckBox* chkModu_On;
    QCheckBox* chkInsertNIT;
    QGroupBox* gbRecommend;
    QComboBox* cbRecommend;
    QPushButton* btnSubmit;
    QLabel* lblRunning_State;
    QLabel* lblMod_State;
    QLabel* lblTime_Inter_Depth;
    QLabel* lblDMB_TH_GI;
    QLabel* lblTrans_mode;
    QLabel* lblInput_Sel;
    QLabel* lblFreq;
    QLabel* lblIF_freq;
    QLabel* lblRf;
    QLabel* lblIf_electrical_level;
    QLabel* Label1;  // "db"
    QLabel* Label2;  // "db"
    QLabel* Label3;  // "MHz"
    QLabel* Label4;  // "MHz"
};

TfmDev* CreateDvbTChinaFrame(QWidget* owner);

}  // namespace vek
