#pragma once
// The ASI distributor's page (type 0x65): which input (ASI1 or ASI2) feeds
// each of the six outputs, behind Get and Set, and on the monitor tab the
// bit rates of both inputs. The highest rates are kept for the whole run.
// The controls wait for the frame's first use (see TfmDev).
#include "frames/TfmBlockFrame.h"

#include <array>

class QTabWidget;

namespace vek {

class RadioGroup;
class TfmMonitor2Out;

class TfmD64Allocator : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x65;
    static constexpr int kTreeKind = 0x65;
    static constexpr int kOutputs = 6;

    explicit TfmD64Allocator(QWidget* owner);

    void LoadCaptions() override;
    void SetActive(bool active) override;
    // The base poll while the unit is online: one rate sample while the
    // monitor tab shows.
    void RefreshStatus() override;

    QTabWidget* pgc = nullptr;
    QWidget* tabParm = nullptr;
    QWidget* tabMonitor = nullptr;
    std::array<RadioGroup*, kOutputs> rgOUTChannel{};  // rgOUTChannel1 .. rgOUTChannel6
    TfmMonitor2Out* fmMonitor = nullptr;
    // Another unit's rates and maxima are none of this one's.
    UnitView monitorView_;

private:
    void BuildControls();
};

TfmDev* CreateD64AllocatorFrame(QWidget* owner);

}  // namespace vek
