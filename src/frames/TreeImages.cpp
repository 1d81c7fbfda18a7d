/*
 * Passes a node, or each top-level node of a tree in turn, to ShowNodeIcons(); a null tree is
 * skipped.
 */
#include "frames/TreeImages.h"

#include "widgets/ItemData.h"

#include <QTreeWidget>

namespace vek {

void ShowNodeImages(QTreeWidgetItem* node, const TImageList* images) { ShowNodeIcons(node, images); }

void ShowTreeImages(QTreeWidget* tree, const TImageList* images)
{
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        ShowNodeImages(tree->topLevelItem(i), images);
}

}  // namespace vek
