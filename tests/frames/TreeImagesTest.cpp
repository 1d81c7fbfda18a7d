// Node images shown as icons from the main window's list.
#include "frames/TreeImages.h"
#include "widgets/ItemData.h"

#include <QPixmap>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vek {
namespace {

// Numbers the nodes of a three-level tree and checks that showing an image list reaches nested
// nodes too.
TEST(TreeImages, EachNodeShowsItsImageAndNoneBeyondTheList)
{
    TImageList images;
    for (int k = 0; k < 2; ++k) {
        QPixmap pixmap(2, 2);
        pixmap.fill(k ? Qt::red : Qt::blue);
        images << QIcon(pixmap);
    }
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, {"root"});
    auto* known = new QTreeWidgetItem(root, {"known"});
    auto* beyond = new QTreeWidgetItem(known, {"beyond"});
    SetNodeImage(root, 0);
    SetNodeImage(known, 1);
    SetNodeImage(beyond, 5);
    // Index 5 lies past the two images; this earlier icon makes the final null check prove
    // removal, not just absence.
    beyond->setIcon(0, images[0]);

    ShowNodeImages(root, nullptr);
    EXPECT_TRUE(root->icon(0).isNull());
    ShowTreeImages(&tree, &images);
    // Copies of a QIcon share its cacheKey, so equal keys mean the list's own icon.
    EXPECT_EQ(root->icon(0).cacheKey(), images[0].cacheKey());
    EXPECT_EQ(known->icon(0).cacheKey(), images[1].cacheKey());
    EXPECT_TRUE(beyond->icon(0).isNull());
}

}  // namespace
}  // namespace vek
