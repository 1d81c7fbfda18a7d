#pragma once
// The four-channel E1 adapter's page (tree kind 17, wire type 0x50): the
// channel switches of both directions behind Get and Set, and five lock
// lamps while the unit is online. A click keeps a channel on only while the
// one before it is: unchecking channel 1 clears and disables 2 to 4. A Get
// shows the switches as the unit holds them, a channel on behind an off one
// included, so an untouched Set sends them back as they were.
// The controls wait for the frame's first use (see TfmDev).
#include "frames/StatusLamps.h"
#include "frames/UnitViews.h"
#include "frames/TfmBlockFrame.h"

#include <array>

class QCheckBox;
class QGroupBox;

namespace vek {

class TYesNoShape;

class TfmE1Adapter : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x50;
    static constexpr int kTreeKind = 17;
    static constexpr int kChannels = 4;

    explicit TfmE1Adapter(QWidget* owner);

    void LoadCaptions() override;
    void RefreshStatus() override;

    QGroupBox* gbAsiToE1 = nullptr;
    QGroupBox* gbE1ToAsi = nullptr;
    std::array<QCheckBox*, kChannels> cbAsiToE1Ch{};  // cbAsiToE1Ch1 .. cbAsiToE1Ch4
    std::array<QCheckBox*, kChannels> cbE1ToAsiCh{};  // cbE1ToAsiCh1 .. cbE1ToAsiCh4
    TYesNoShape* shpAsiLock = nullptr;
    std::array<TYesNoShape*, kChannels> shpE1HLock{};  // shpE1H1Lock .. shpE1H4Lock

protected:
    bool ReadUnit() override;

private:
    void BuildControls();
    // Channel k's box changed: the next channel follows it.
    static void ChainNext(const std::array<QCheckBox*, kChannels>& boxes, int k);
    // Shows each channel's box open while the one before is on; checks nothing.
    static void EnableBehindChecked(const std::array<QCheckBox*, kChannels>& boxes);
    // Another unit: the switches and lamps as a page that never heard from a unit shows them.
    void ShowSwitchesAsBuilt();

    StatusLamps lamps_;
    UnitView switchesAsBuilt_;
    UnitView lampsAsBuilt_;
};


}  // namespace vek
