#pragma once
// The SDI encoder page (type 0x62): one 204-byte block, read with 47 62 03
// and written with 47 62 04 on the selected unit's port; the sampling
// frequency and audio bitrate items carry hertz and kbit/s themselves.
#include "devices/encoder/TfmSingleEncoder.h"

namespace vek {

class TfmSDI_Encoder : public TfmSingleEncoder {
    Q_OBJECT
public:
    static constexpr int kType = 0x62;
    static constexpr std::size_t kBlockSize = 204;

    explicit TfmSDI_Encoder(QWidget* owner);
    void LoadCaptions() override;

private:
    void BuildContentOf();
};

TfmDev* CreateSdiEncoderFrame(QWidget* owner);

}  // namespace vek
