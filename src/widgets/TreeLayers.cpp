/*
 * Sets the open state of a channel/program tree by expanding everything under the first root and
 * then closing what lies below the chosen layer.
 */
#include "widgets/TreeLayers.h"

namespace vek {

namespace {

void SetOpenBelow(QTreeWidgetItem* node, bool open)
{
    node->setExpanded(open);
    for (int i = 0; i < node->childCount(); ++i)
        SetOpenBelow(node->child(i), open);
}

}  // namespace

void ShowTreeLayer(QTreeWidget* tree, int layer)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (!root)
        return;
    SetOpenBelow(root, true);
    for (int c = 0; layer != 3 && c < root->childCount(); ++c) {
        QTreeWidgetItem* channel = root->child(c);
        if (layer == 1) {
            SetOpenBelow(channel, false);
            continue;
        }
        // Layer 2 lands here, as does a number other than 1 or 3: the channels stay open.
        for (int p = 0; p < channel->childCount(); ++p)
            SetOpenBelow(channel->child(p), false);
    }
    tree->viewport()->update();
}

}  // namespace vek
