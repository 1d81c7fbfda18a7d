#pragma once
// The DVB-T modulator's page (wire type 0x53, tree kind 18): one 32-byte
// parameter block behind Get and Set, and a NIT editor on a tab that is
// kept hidden. The controls wait for the frame's first use (see TfmDev);
// until then the pointers below are null.
#include "frames/TfmBlockFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace vek {

class TfmNIT;

class TfmDvb_t_euro : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x53;
    static constexpr int kTreeKind = 18;
    static constexpr std::size_t kBlockSize = 32;

    explicit TfmDvb_t_euro(QWidget* owner);

    void LoadCaptions() override;

    // Leaving the attenuation edits snaps them to what the unit takes.
    void edtRfExit();
    void edtIf_electrical_levelExit();
    // The NIT editor's Send: its packets in fragments behind 47 53 0C, no
    // answer awaited.
    void fmNIT1btnSendClick();

    QTabWidget* pgc = nullptr;
    QWidget* tabParameters = nullptr;
    QWidget* tabNit = nullptr;
    TfmNIT* fmNIT1 = nullptr;
    QComboBox* cbDVB_T_GI = nullptr;
    QComboBox* cbDVB_T_Cons = nullptr;
    QComboBox* cbTrans_BW = nullptr;
    QComboBox* cbTrans_mode = nullptr;
    QComboBox* cbHP_Rate = nullptr;
    QComboBox* cbLP_Rate = nullptr;
    QComboBox* cbDVB_T_Alpha = nullptr;
    QComboBox* cbRunning_State = nullptr;
    QComboBox* cbInput_Sel = nullptr;
    QLineEdit* edtIF_freq = nullptr;
    QLineEdit* edtFreq = nullptr;
    QLineEdit* edtIf_electrical_level = nullptr;
    QLineEdit* edtRf = nullptr;
    QCheckBox* chkModu_On = nullptr;
    QCheckBox* chkSpec_Inv = nullptr;
    QCheckBox* chkInsertNIT = nullptr;
    QCheckBox* chkDpd_Enable = nullptr;
    QCheckBox* chkDpd_NonLinear = nullptr;
    QLabel* lblDVB_T_GI = nullptr;
    QLabel* lblDVB_T_Cons = nullptr;
    QLabel* lblTrans_BW = nullptr;
    QLabel* lblTrans_mode = nullptr;
    QLabel* lblHP_Rate = nullptr;
    QLabel* lblLP_Rate = nullptr;
    QLabel* lblDVB_T_Alpha = nullptr;
    QLabel* lblRunning_State = nullptr;
    QLabel* lblInput_Sel = nullptr;
    QLabel* lblIF_freq = nullptr;
    QLabel* lblFreq = nullptr;
    QLabel* lblIf_electrical_level = nullptr;
    QLabel* lblRf = nullptr;

private:
    void BuildControls();
};

TfmDev* CreateDvbTEuroFrame(QWidget* owner);

}  // namespace vek
