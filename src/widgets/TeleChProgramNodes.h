#pragma once
// Program nodes of a channel from a program table, filtered by the records'
// selection byte, as the remultiplexer pages show them:
//
//   FillTeleChProgramNodes(table, channelNode, 2, kAllPrograms);  // images 4 / 6 by selection
//   FillTeleChProgramNodes(table, channelNode, 2, 1);             // selected ones only, image 0
//
// Node text "Program %d %s" with the position in the whole list (from 1),
// node value the record's index; the channel node's text keeps what stood
// before "Program Count" and ends in "Program Count" and the number added.
#include "core/ProgramRecords.h"
#include "widgets/ProgramDisplay.h"

class QTreeWidgetItem;

namespace vek {

constexpr int kAllPrograms = 10000;
constexpr int kSelectedProgramImage = 4;
constexpr int kUnselectedProgramImage = 6;

int FillTeleChProgramNodes(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel, int filter);

// How the channel node's text is rebuilt: keeping what stood before "Program
// Count", or anew as "CH<n> Program Count<k>".
enum class ChannelTextForm { KeepHead, Anew };
// The same fill with the detail lines and channel text of a page.
int FillChProgramNodes(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel, int filter,
                       const ProgramDetailLabels& labels, ChannelTextForm form);

}  // namespace vek
