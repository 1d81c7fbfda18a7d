#pragma once
// The DTMB modulator's page (wire type 0x54, tree kind 19): one 23-byte
// parameter block behind Get and Set, and seven recommended mode presets.
// The controls wait for the frame's first use (see TfmDev); until then the
// pointers below are null.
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

    QComboBox* cbRunning_State = nullptr;
    QComboBox* cbMod_State = nullptr;
    QComboBox* cbTime_Inter_Depth = nullptr;
    QComboBox* cbDMB_TH_GI = nullptr;
    QComboBox* cbTrans_mode = nullptr;
    QComboBox* cbInput_Sel = nullptr;
    QLineEdit* edtFreq = nullptr;
    QLineEdit* edtIF_freq = nullptr;
    QLineEdit* edtRf = nullptr;
    QLineEdit* edtIf_electrical_level = nullptr;
    QCheckBox* chkSpec_Inv = nullptr;
    QCheckBox* chkModu_On = nullptr;
    QCheckBox* chkInsertNIT = nullptr;
    QGroupBox* gbRecommend = nullptr;
    QComboBox* cbRecommend = nullptr;
    QPushButton* btnSubmit = nullptr;
    QLabel* lblRunning_State = nullptr;
    QLabel* lblMod_State = nullptr;
    QLabel* lblTime_Inter_Depth = nullptr;
    QLabel* lblDMB_TH_GI = nullptr;
    QLabel* lblTrans_mode = nullptr;
    QLabel* lblInput_Sel = nullptr;
    QLabel* lblFreq = nullptr;
    QLabel* lblIF_freq = nullptr;
    QLabel* lblRf = nullptr;
    QLabel* lblIf_electrical_level = nullptr;
    QLabel* Label1 = nullptr;  // "db"
    QLabel* Label2 = nullptr;  // "db"
    QLabel* Label3 = nullptr;  // "MHz"
    QLabel* Label4 = nullptr;  // "MHz"

private:
    void BuildControls();
};

TfmDev* CreateDvbTChinaFrame(QWidget* owner);

}  // namespace vek
