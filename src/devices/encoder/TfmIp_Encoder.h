#pragma once
// The built-in IP encoder page (tree kind 21, wire type 0x56): the 210-byte
// block 47 56 03 / 04 on the selected unit's port, and the audio gain, an
// item of its own on the frame's port, read before and written after it.
#include "devices/encoder/TfmSingleEncoder.h"

class QLabel;
class QPushButton;

namespace vek {

class TfmIp_Encoder : public TfmSingleEncoder {
    Q_OBJECT
public:
    static constexpr int kTreeKind = 21;
    static constexpr int kWireType = 0x56;
    static constexpr std::size_t kBlockSize = 210;
    static constexpr int kGainWaitMs = 200;

    explicit TfmIp_Encoder(QWidget* owner);
    void LoadCaptions() override;
    void btnPsiEditorClick();

    QPushButton* btnPsiEditor = nullptr;
    QComboBox* cbAspect_ratio = nullptr;
    QWidget* pnlAudio_gain = nullptr;
    TExtrScrollBar* scbAudio_gain = nullptr;

private:
    void BuildContentOf();
};


}  // namespace vek
