#pragma once
// The program nodes of the two-output multiplexer trees. The input tree lists
// every program of an input with its route ("-->A", "-->B"; image 4 when
// routed, 6 when not); an output tree lists the programs routed to it
// (image 0), numbered by their place in the input's list. Program nodes keep
// the record's index (the route table's column) as their node value.
//
//   FillTwoOutputInputChannel(table, channelNode, 3);   // "CH3 Program Count5"
//   FillTwoOutputOutputChannel(table, channelNode, 3, ProgramRoute::B);
#include "core/ProgramRecords.h"
#include "devices/mux/Mux60Lists.h"

#include <QString>

class QTreeWidgetItem;

namespace vek {

constexpr int kTwoOutputRoutedImage = 4;
constexpr int kTwoOutputUnroutedImage = 6;
constexpr int kTwoOutputChannelImage = 3;

// "-->A", "-->B" or nothing.
QString RouteSuffix(std::uint8_t route);

// Both add one node per listed program (at most 128) under channelNode, set
// its caption and return the count shown.
int FillTwoOutputInputChannel(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel);
int FillTwoOutputOutputChannel(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel,
                               ProgramRoute route);

// After a route change: the index-th program node of channelNode (input tree)
// shows program index of table with its new route. Nothing when either is
// missing.
void UpdateInputProgramNode(QTreeWidgetItem* channelNode, const ProgramTable& table, int index, ProgramRoute route);

}  // namespace vek
