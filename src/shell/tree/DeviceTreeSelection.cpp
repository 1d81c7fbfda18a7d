/*
 * Turns the tree's selected node into a SelectedNode, leaving address and port at their defaults
 * for a frequency point.
 */
#include "shell/tree/DeviceTreeSelection.h"

namespace vek {

SelectedNode DeviceTreeSelection::Selected() const
{
    const auto node = tree_.selectedNode();
    if (!node)
        return {};
    SelectedNode s;
    s.present = true;
    s.kind = node->record.kind;
    if (!node->record.isFreqPoint()) {
        s.ip = node->record.ip;
        s.port = node->record.port;
    }
    return s;
}

}  // namespace vek
