// The main window's own image list as the frames' program trees show it.
#include "shell/mainwindow/MainImages.h"

#include "frames/TreeImages.h"
#include "widgets/ItemData.h"
#include "widgets/MulHelper.h"

#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vek;

TEST(MainImages, ChannelAndProgramNodesShowDistinctIcons)
{
    // Declared before the tree, so the list is destroyed after the tree that was given its
    // address.
    const TImageList images = MakeMainImages();
    QTreeWidget tree;
    auto* channel = new QTreeWidgetItem(&tree, {QStringLiteral("CH1")});
    auto* selected = new QTreeWidgetItem(channel, {QStringLiteral("News")});
    auto* unselected = new QTreeWidgetItem(channel, {QStringLiteral("Sport")});
    SetNodeImage(channel, MulHelper::kImageChannel);
    SetNodeImage(selected, MulHelper::kImageSelected);
    SetNodeImage(unselected, MulHelper::kImageUnselected);
    ShowTreeImages(&tree, &images);

    const std::pair<const char*, QTreeWidgetItem*> nodes[] = {
        {"channel", channel}, {"selected program", selected}, {"unselected program", unselected}};
    std::vector<QImage> drawn;
    for (const auto& [what, node] : nodes) {
        // Converted to QImage because its comparison looks at the pixels, which QPixmap does not
        // offer. A node without an icon yields a null image and fails the next check.
        const QImage image = node->icon(0).pixmap(16, 16).toImage();
        EXPECT_FALSE(image.isNull()) << what;
        // Null images are stored as well, which keeps the indices of drawn and nodes in step for
        // the failure text below.
        drawn.push_back(image);
    }
    // Starting j at i + 1 compares each pair once: 0-1, 0-2 and 1-2 for the three nodes.
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_NE(drawn[i], drawn[j]) << nodes[i].first << " and " << nodes[j].first << " look alike";
}
