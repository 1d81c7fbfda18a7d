#pragma once
// The main window's device selection, read from the device tree model: one
// copy of the selected node taken under the model's lock, so the monitor
// thread and the UI thread always see one consistent node.
#include "core/Selection.h"
#include "shell/tree/DeviceTreeModel.h"

namespace vek {

class DeviceTreeSelection : public DeviceSelection {
public:
    explicit DeviceTreeSelection(const DeviceTreeModel& tree) : tree_(tree) {}
    SelectedNode Selected() const override;

private:
    const DeviceTreeModel& tree_;
};

}  // namespace vek
