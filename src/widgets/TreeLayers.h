#pragma once
// The "Layer1" / "Layer2" / "Layer3" choices of the channel/program trees:
// layer 1 opens the root with every channel closed, layer 2 opens the
// channels with every program closed, layer 3 opens the whole tree.
//
//   ShowTreeLayer(TreeView8, 2);
#include <QTreeWidget>

namespace vek {

void ShowTreeLayer(QTreeWidget* tree, int layer);

}  // namespace vek
