#pragma once
// The ATSC-T modulator's page (type 0x63, made at start-up): one 9-byte
// block read from the frame's port and sent to the selected unit's, and a
// local parameter file whose load sends its block at once.
// The controls wait for the frame's first use (see TfmDev); until then the
// pointers below are null.
#include "frames/TfmBlockFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vek {

class TfmAtsc_t_modulatorFrame : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x63;
    static constexpr int kTreeKind = 0x63;
    static constexpr std::size_t kBlockSize = 9;

    explicit TfmAtsc_t_modulatorFrame(QWidget* owner);

    void LoadCaptions() override;
    // The file is read whole and checked before any control changes; a
    // good one is shown and sent, even before any Get.
    ConfigFileResult LoadConfigFile(const QString& path) override;
    ConfigFileResult SaveConfigFile(const QString& path) override;

    void edtRF_FrequencyExit();
    void edtRF_ATTExit();

    QComboBox* cbTS_Input_Port = nullptr;
    QComboBox* cbEXT_CLK = nullptr;
    QLineEdit* edtRF_Frequency = nullptr;
    QLineEdit* edtRF_ATT = nullptr;
    QCheckBox* chkRF_Spec_Inv = nullptr;
    QCheckBox* chkRF_Modulation = nullptr;
    QLabel* lblTS_Input_Port = nullptr;
    QLabel* lblEXT_CLK = nullptr;
    QLabel* lblRF_Frequency = nullptr;
    QLabel* lblRF_ATT = nullptr;
    QLabel* lblRF_FrequencyUnit = nullptr;  // "Mhz"
    QLabel* lblRF_ATTUnit = nullptr;        // "db"

private:
    void BuildControls();
};

TfmDev* CreateAtscTModulatorFrame(QWidget* owner);

}  // namespace vek
