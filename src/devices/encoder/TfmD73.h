#pragma once
// The newer four-channel SPTS encoder (type 0x73): a 448-byte block of four
// channel records; the ASI output, the null-packet filter and one audio gain
// for the whole unit are values with commands of their own.
#include "devices/encoder/TfmSptsEncoder.h"

namespace vek {

class TExtrScrollBar;
class TfmD73Ch;

class TfmD73 : public TfmSptsEncoder {
    Q_OBJECT
public:
    static constexpr int kType = 0x73;
    static constexpr std::size_t kBlockSize = 448;

    explicit TfmD73(QWidget* owner);

    void LoadCaptions() override;

    TfmD73Ch* ChannelPage(int channel) const;

    QLabel* lblAudio_gain = nullptr;
    QWidget* pnlAudio_gain = nullptr;
    TExtrScrollBar* scbAudio_gain = nullptr;
};

TfmDev* CreateD73Frame(QWidget* owner);

}  // namespace vek
