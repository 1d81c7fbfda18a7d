#pragma once
// The DVB-T modulator's page (wire type 0x53, tree kind 18): one 32-byte
// parameter block behind Get and Set, and a NIT editor on a tab that is
// kept hidden.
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

    QTabWidget* pgc;
    QWidget* tabParameters;
    QWidget* tabNit;
    TfmNIT* fmNIT1;
    QComboBox* cbDVB_T_GI;
    QComboBox* cbDVB_T_Cons;
    QComboBox* cbTrans_BW;
    QComboBox* cbTrans_mode;
    QComboBox* cbHP_Rate;
    QComboBox* cbLP_Rate;
    QComboBox* cbDVB_T_Alpha;
    QComboBox* cbRunning_State;
    QComboBox* cbInput_Sel;
    QLineEdit* edtIF_freq;
    QLineEdit* edtFreq;
    QLineEdit* edtIf_electrical_level;
    QLineEdit* edtRf;
    QCheckBox* chkModu_On;
    QCheckBox* chkSpec_Inv;
    QCheckBox* chkInsertNIT;
    QCheckBox* chkDpd_Enable;
    QCheckBox* chkDpd_NonLinear;
    QLabel* lblDVB_T_GI;
    QLabel* lblDVB_T_Cons;
    QLabel* lblTrans_BW;
    QLabel* lblTrans_mode;
    QLabel* lblHP_Rate;
    QLabel* lblLP_Rate;
    QLabel* lblDVB_T_Alpha;
    QLabel* lblRunning_State;
    QLabel* lblInput_Sel;
    QLabel* lblIF_freq;
    QLabel* lblFreq;
    QLabel* lblIf_electrical_level;
    QLabel* lblRf;
};

TfmDev* CreateDvbTEuroFrame(QWidget* owner);

}  // namespace vek
