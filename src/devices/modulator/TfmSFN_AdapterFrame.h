#pragma once
// The SFN adapter's page (wire type 0x55, tree kind 20): one 16-byte block
// behind Get and Set, every byte of it shown by a control.
// The controls wait for the frame's first use (see TfmDev); until then the
// pointers below are null.
#include "frames/TfmBlockFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vek {

class TfmSFN_AdapterFrame : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x55;
    static constexpr int kTreeKind = 20;
    static constexpr std::size_t kBlockSize = 16;

    explicit TfmSFN_AdapterFrame(QWidget* owner);

    void LoadCaptions() override;

    void edtLongestDelayTimeExit();
    void edtIndependent_DLTEExit();
    void edtBrdcastSeekAddrExit();

    QLineEdit* edtLongestDelayTime = nullptr;
    QLineEdit* edtIndependent_DLTE = nullptr;
    QComboBox* cbMingle_depth = nullptr;
    QLineEdit* edtBrdcastSeekAddr = nullptr;
    QCheckBox* chkInsertNIT = nullptr;
    QComboBox* cbModulation_mode = nullptr;
    QComboBox* cbFirst_frame_mode = nullptr;
    QComboBox* cbWave_Data = nullptr;
    QLabel* lblLongestDelayTime = nullptr;
    QLabel* lblIndependent_DLTE = nullptr;
    QLabel* lblMingle_depth = nullptr;
    QLabel* lblBrdcastSeekAddr = nullptr;
    QLabel* lblModulation_mode = nullptr;
    QLabel* lblFirst_frame_mode = nullptr;
    QLabel* lblWave_Data = nullptr;

private:
    void BuildControls();
};

TfmDev* CreateSfnAdapterFrame(QWidget* owner);

}  // namespace vek
