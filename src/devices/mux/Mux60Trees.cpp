/*
 * Fills channel nodes of the input and output trees from a parsed program table. Both fill
 * functions append to the node without clearing it, so a refill needs the old children removed
 * first. UpdateInputProgramNode repaints a single node in place, which needs no new list.
 */
#include "devices/mux/Mux60Trees.h"

#include "core/MessageCatalog.h"
#include "widgets/ItemData.h"
#include "widgets/ProgramDisplay.h"

#include <QTreeWidgetItem>

#include <algorithm>

namespace vek {

namespace {

int ListedPrograms(const ProgramTable& table)
{
    return int(std::min<std::size_t>(table.programCount, kMaxPrograms));
}

int RouteImage(std::uint8_t route) { return route != 0 ? kTwoOutputRoutedImage : kTwoOutputUnroutedImage; }

QString RoutedName(const ProgramRecord& record, std::uint8_t route)
{
    return ProgramNameText(record).trimmed() + RouteSuffix(route);
}

}  // namespace

QString RouteSuffix(std::uint8_t route)
{
    switch (route) {
    case 1: return QStringLiteral("-->A");
    case 2: return QStringLiteral("-->B");
    default: return {};
    }
}

int FillTwoOutputInputChannel(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel)
{
    const int count = ListedPrograms(table);
    for (int i = 0; i < count; ++i) {
        const ProgramRecord& record = table.programs[i];
        const std::uint8_t route = record.outputSelection;
        AddProgramSubtree(channelNode, RouteImage(route), record, RoutedName(record, route), int(record.index) + 1);
    }
    channelNode->setText(0, ChannelCountText(channel, count));
    return count;
}

int FillTwoOutputOutputChannel(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel,
                               ProgramRoute route)
{
    int shown = 0;
    for (int i = 0; i < ListedPrograms(table); ++i) {
        const ProgramRecord& record = table.programs[i];
        if (record.outputSelection != std::uint8_t(route))
            continue;
        // The number is the place in the whole list, so it can skip: with programs 1 and 3 routed
        // here the nodes read 1 and 3 and the caption counts 2.
        AddProgramSubtree(channelNode, 0, record, ProgramNameText(record), i + 1);
        ++shown;
    }
    channelNode->setText(0, ChannelCountText(channel, shown));
    return shown;
}

void UpdateInputProgramNode(QTreeWidgetItem* channelNode, const ProgramTable& table, int index, ProgramRoute route)
{
    // Child position and table index match because the input fill adds one node per record in
    // order, without skipping.
    if (!channelNode || index < 0 || index >= channelNode->childCount() || index >= ListedPrograms(table))
        return;
    QTreeWidgetItem* node = channelNode->child(index);
    const auto r = std::uint8_t(route);
    // The route comes from the argument, so the node is right even while the table still holds the
    // old one.
    const QByteArray name = RoutedName(table.programs[index], r).toUtf8();
    node->setText(0, QString::fromUtf8(FormatMsg(MsgId::FmtProgramNode, index + 1, name.constData())));
    SetNodeImage(node, RouteImage(r));
}

}  // namespace vek
