#pragma once
// Shows tree nodes' images (widgets/ItemData.h, kNodeImageRole) as icons
// from the main window's image list (TfmDev::SetImageList). Frames call it
// after they fill a subtree:
//
//   ShowNodeImages(channelNode, images_);   // the node and all below it
//
// Nothing happens without a list; an image the list lacks shows no icon.
#include "frames/TfmDev.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

void ShowNodeImages(QTreeWidgetItem* node, const TImageList* images);
// Every node of the tree.
void ShowTreeImages(QTreeWidget* tree, const TImageList* images);

}  // namespace vek
