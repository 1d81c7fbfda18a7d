#pragma once
// Program trees: one node per program with a detail line per property, and
// the conditional-access list of a channel in a list view.
//
//   QTreeWidgetItem* prg = AddProgramNode(channelNode, 4, record, name, index + 1);
//   FillProgramTree(table, channelNode, 2);          // "CH2 Program Count3"
//   ShowCaSystemList(ca, lvCa);                      // one row per (EMM PID, CA system id)
//
// Program nodes keep the record's index as their node value (widgets/ItemData.h)
// and their image in kNodeImageRole.
#include "core/MuxProgramRecord.h"
#include "core/ProgramRecords.h"

#include <QString>
#include <QTreeWidget>

namespace vek {

// The record's name as the program dialog shows it: DVB text of at most 32
// bytes, in the table its first bytes select.
QString ProgramNameText(const ProgramRecord& record);

// A child node with the text, the node value and the image.
QTreeWidgetItem* AddTreeNode(const QString& text, QTreeWidgetItem* parent, int image, int value);

// "Program %d %s" with "Prg Num", "Prg Name", "PmtPid", "Pcr_Pid" and one
// "%s: 0x%02X" line per stream of a type other than 0.
QTreeWidgetItem* AddProgramNode(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                const QString& name, int number);
// "Program %d %s" with every detail: PMT and PCR PID, service type and
// provider, one "%s 0x%.4X" line per stream (type 0 included) and one per ECM PID.
QTreeWidgetItem* AddProgramSubtree(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                   const QString& name, int number);

// The detail lines of a program subtree; the pages that share the subtree
// differ only in these.
struct ProgramDetailLabels {
    const char* pmtPid;       // format of the PMT PID line
    const char* pcrPid;
    bool serviceLines;        // "service type" and "service provider" lines
    QString (*streamLabel)(std::uint8_t type);
    const char* ecmPid;       // format of one ECM PID line
    bool detailsImageZero;    // details with image 0, else with the program's
    bool ecmPidPerCaSystem;   // ECM PID i is CA system i's, 0 where it lists none: no line
};
// Those of AddProgramSubtree above.
const ProgramDetailLabels& RemuxProgramLabels();
QTreeWidgetItem* AddProgramSubtree(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                   const QString& name, int number, const ProgramDetailLabels& labels);
// "CH<n> Program Count<k>"; nothing between "Program Count" and the number.
QString ChannelCountText(int channel, int count);
// Adds every program of the table (numbered from 1, image 0) and sets the
// channel node's text; returns the number added.
int FillProgramTree(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel);

// A remux program node "Program %d %s" (image 0) owning a copy of data, with
// "Prg Num", "Prg Name", "PmtPid", "Pcr_Pid" and one "%s 0x%.4X" line per
// stream; the A form adds "service type: 0x%.4X" as the first line.
QTreeWidgetItem* AddMuxProgramNodeA(QTreeWidgetItem* parent, const MuxProgramNodeData& data);
QTreeWidgetItem* AddMuxProgramNodeB(QTreeWidgetItem* parent, const MuxProgramNodeData& data);
// Its top-level form, for the output tree.
QTreeWidgetItem* AddMuxProgramNode(QTreeWidget* tree, QTreeWidgetItem* parent, const MuxProgramNodeData& data,
                                   MuxRecordLayout layout);
// "Program %d %s" of the record.
QString MuxProgramNodeText(const MuxProgramRecord& record);
// The record's program name, one byte a character, as its dialog shows it.
QString MuxProgramNameShown(const MuxProgramRecord& record);
// The data a remux program node owns; nullptr for no node or another kind.
MuxProgramNodeData* MuxNodeDataOf(const QTreeWidgetItem* node);

// Clears the list and adds one row per entry: the CA PID (the channel's EMM
// PID) as the first column, the CA system id as the second, four hexadecimal
// digits each. Returns the count.
int ShowCaSystemList(const CaSystemList& list, QTreeWidget* view);

}  // namespace vek
