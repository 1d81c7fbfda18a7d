#pragma once
// The four-channel H.264 SPTS encoder (type 0x71): a 450-byte block of four
// channel records, the ASI output and the null-packet filter, and beside it
// per channel the audio gain, the H.264 profile and level and the program
// number, each read and written with commands of their own.
#include "devices/encoder/TfmSptsEncoder.h"

namespace vek {

class TfmD71Ch;

class TfmD71 : public TfmSptsEncoder {
    Q_OBJECT
public:
    static constexpr int kType = 0x71;
    static constexpr std::size_t kBlockSize = 450;
    // The identity word from which the gain runs 0 to 16 instead of -11 to 11.
    static constexpr int kWideGainIdentity = 5;

    explicit TfmD71(QWidget* owner);

    void SetActive(bool active) override;
    void LoadCaptions() override;
    void RefreshStatus() override;

    // Asks the unit's identity and sets the gain bars' range when it changed;
    // a gain outside the new range turns unknown. No reply changes nothing.
    void UpdateAudioGainRange();

    TfmD71Ch* ChannelPage(int channel) const;

private:
    // Profile and level table, program numbers, then the four gains after the block.
    std::vector<SideRow> SideRows() const;
    // wide: 0 to 16; else -11 to 11, as built.
    void SetAudioGainRange(bool wide);

    static constexpr int kNoIdentity = -1000;
    int cachedIdentity_ = kNoIdentity;
    UnitView gainRangeAsBuilt_;
};

TfmDev* CreateD71Frame(QWidget* owner);

}  // namespace vek
