#pragma once
// The device tree that headend-sim writes for vek: one frequency point holding
// every emulated unit, each named by the type text the "Add Equipment" list
// shows for it. Built record by record, as a loaded file is: the equipment
// dialog refuses some kinds (the QPSK-to-QAM adapter) that a tree from an
// older installation holds and the emulator serves.
//
//   DeviceTreeModel tree;
//   FillEmulatorTree(tree, "headend-sim", {{6, "127.0.0.1", 30106}, ...});
#include "core/DeviceTypeNames.h"
#include "shell/tree/DeviceTreeModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek::test {

struct EmulatedNode {
    int kind = 0;
    std::string ip;
    int port = 0;
};

// False when a unit could not be placed (a kind no tree node can carry).
inline bool FillEmulatorTree(DeviceTreeModel& tree, const std::string& pointName,
                             const std::vector<EmulatedNode>& units)
{
    const DevNodeId point = tree.addFreqPoint(pointName);
    bool all = point != kNoDevNode;
    for (const EmulatedNode& unit : units) {
        const auto kind = static_cast<std::uint8_t>(unit.kind);
        const DevNodeRecord record =
            DevNodeRecord::Unit(kind, DeviceTypeName(unit.kind), unit.ip, unit.port);
        all = tree.append(point, record, kImageOffline) != kNoDevNode && all;
    }
    return all;
}

}  // namespace vek::test
