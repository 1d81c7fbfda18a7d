#pragma once
// The HD decoder's "PID Pass" tab: the PIDs passed from its one input to
// output A, B or both, optionally under a new PID, read and written as one
// list (47 78 4B 01 / 47 78 4A 01) with the tab's own Get and Set. Set sends
// only a list read from this unit, and at most 64 rows.
#include "core/TransparentTransmitEntry.h"
#include "frames/ItemListBinding.h"

#include <QWidget>

#include <memory>

namespace vek {

class TfmPidPass2Out;
class TransparentTransmitBinding;

class D78PidPassPage : public QWidget {
    Q_OBJECT
public:
    D78PidPassPage(const UnitAddress& unit, QWidget* parent = nullptr);
    ~D78PidPassPage() override;

    void LoadCaptions();
    ItemListBinding& Lists() { return lists_; }
    // Another unit: no rows, nothing to send until the next Get.
    void Forget();

    void btnGetTransparentTransmitTableClick();
    void btnSetTransparentTransmitTableClick();

    TfmPidPass2Out* fmTransparentTransmit = nullptr;

private:
    ItemListBinding lists_;
    std::unique_ptr<TransparentTransmitBinding> view_;
};

// The entry dialog with the input fixed at 1; false when cancelled.
bool EditD78PidPassEntry(QWidget* parent, TTransparentTransmitEntry& entry);

}  // namespace vek
