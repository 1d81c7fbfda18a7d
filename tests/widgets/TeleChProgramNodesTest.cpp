/*
 * Runs FillTeleChProgramNodes on a hand-made program table and a small widget tree, then reads
 * back the nodes it made. The tests check which records a filter lets through, what the new nodes
 * hold, and the count written into the channel's own caption. The QTreeWidget owns the nodes and
 * deletes them with itself.
 */
#include "widgets/TeleChProgramNodes.h"

#include "widgets/ItemData.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace vek;

namespace {

// Four programs; the second and fourth are passed to the output.
std::unique_ptr<ProgramTable> Table()
{
    auto table = std::make_unique<ProgramTable>();
    *table = {};
    table->programCount = 4;
    for (std::uint32_t i = 0; i < 4; ++i) {
        ProgramRecord& r = table->programs[i];
        r.index = i;
        std::snprintf(r.name, sizeof r.name, "P%u", i + 1);
        r.outputSelection = (i % 2) ? 1 : 0;
    }
    return table;
}

}  // namespace

TEST(TeleChProgramNodes, FilterImagesAndCountText)
{
    struct Case {
        int filter;
        QStringList texts;
        std::vector<int> images;
        QString channelText;
    };
    const Case cases[] = {
        {kAllPrograms, {"Program 1 P1", "Program 2 P2", "Program 3 P3", "Program 4 P4"}, {6, 4, 6, 4},
         "ASI  IN 1 Program Count4"},
        {1, {"Program 2 P2", "Program 4 P4"}, {0, 0}, "ASI  IN 1 Program Count2"},
        {2, {}, {}, "ASI  IN 1 Program Count0"},
    };
    const auto table = Table();
    for (const Case& c : cases) {
        QTreeWidget tree;
        auto* root = new QTreeWidgetItem(&tree, QStringList{"root"});
        // The caption starts with a 9, which no case expects, so one left as it was fails for 4, 2
        // and 0 alike.
        auto* channel = new QTreeWidgetItem(root, QStringList{"ASI  IN 1 Program Count9"});
        EXPECT_EQ(FillTeleChProgramNodes(*table, channel, 2, c.filter), c.texts.size());
        QStringList texts;
        std::vector<int> images;
        for (int i = 0; i < channel->childCount(); ++i) {
            texts << channel->child(i)->text(0);
            images.push_back(NodeImage(channel->child(i)));
        }
        EXPECT_EQ(texts, c.texts) << c.filter;
        EXPECT_EQ(images, c.images) << c.filter;
        EXPECT_EQ(channel->text(0), c.channelText) << "the old count is replaced";
        if (channel->childCount() > 1) {
            // Filter 1 keeps the records at 1 and 3, so the second child holds 3; unfiltered, it
            // holds 1.
            EXPECT_EQ(NodeValue(channel->child(1)), c.filter == 1 ? 3 : 1) << "node value = the record's index";
        }
    }
}

TEST(TeleChProgramNodes, ACountBeyondTheTableStopsAtItsRecords)
{
    auto table = Table();
    // Only four records are filled in, yet kMaxPrograms nodes come back: the claimed count is cut
    // to the table's size, not to the named records.
    table->programCount = 100000;
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, QStringList{"root"});
    auto* channel = new QTreeWidgetItem(root, QStringList{"QPSK IN 1"});
    EXPECT_EQ(FillTeleChProgramNodes(*table, channel, 1, kAllPrograms), int(kMaxPrograms));
}
