/*
 * Registers itself as the main selection while it lives and reports the node a test last set. The
 * mutex keeps a reader on another thread from seeing a half-written node.
 */
#pragma once
// A stand-in for the main window's tree selection.
#include "core/Selection.h"

#include <mutex>

namespace vek::test {

class SelectionDouble : public DeviceSelection {
public:
    SelectionDouble() { SetMainSelection(this); }
    // Leaves null, not an earlier selection, so lifetimes of two doubles must not overlap.
    ~SelectionDouble() override { SetMainSelection(nullptr); }

    void selectUnit(std::uint8_t kind, std::string ip, int port)
    {
        std::lock_guard lock(mutex_);
        node_ = {true, kind, std::move(ip), port};
    }
    // This node carries no unit address: empty ip, port -1.
    void selectFreqPoint()
    {
        std::lock_guard lock(mutex_);
        node_ = {true, kFreqPointKind, {}, -1};
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        node_ = {};
    }
    SelectedNode Selected() const override
    {
        std::lock_guard lock(mutex_);
        return node_;
    }

private:
    mutable std::mutex mutex_;
    SelectedNode node_;
};

}  // namespace vek::test
