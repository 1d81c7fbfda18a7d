#include "frames/TreeImages.h"

#include "widgets/ItemData.h"

#include <QTreeWidget>

namespace vek {

void ShowNodeImages(QTreeWidgetItem* node, const TImageList* images)
{
    if (!images || !node)
        return;
    const int image = NodeImage(node);
    node->setIcon(0, image >= 0 && image < images->size() ? images->at(image) : QIcon());
    for (int i = 0; i < node->childCount(); ++i)
        ShowNodeImages(node->child(i), images);
}

void ShowTreeImages(QTreeWidget* tree, const TImageList* images)
{
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        ShowNodeImages(tree->topLevelItem(i), images);
}

}  // namespace vek
