#pragma once
// The program trees every remux page fills from its unit the same way.
#include "core/MuxProgramRecord.h"

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vek {

class RemuxCommands;

// The program node of data under parent, or at the tree's top level without
// one. A record that never arrived shows as "Program (not read)" without
// detail lines: its zeros are no device data.
QTreeWidgetItem* AddRemuxProgramNode(QTreeWidget* tree, QTreeWidgetItem* parent, const MuxProgramNodeData& data,
                                     MuxRecordLayout layout);
// "Program %d %s" of a record read, "Program (not read)" of one that was not.
QString RemuxProgramText(const MuxProgramNodeData& data);

// Refills a channel node of the input tree: each program, with " ->" and its
// PID list when the unit gives one; the tree's selection keeps its place.
void FillInputChannel(QTreeWidget* tree, QTreeWidgetItem* node, const RemuxCommands& cmd, int output,
                      MuxRecordLayout layout);

// Refills the output tree; with markSource each program shows " <-" and its
// source channel. Returns the number of programs the unit gave.
int FillOutputPrograms(QTreeWidget* tree, const RemuxCommands& cmd, int output, MuxRecordLayout layout,
                       bool markSource);

// Modify Prg's guard: true for a program whose record was read; for one
// that was not, tells the operator and is false.
bool ProgramRecordWasRead(const MuxProgramNodeData& data, QWidget* parent);

// Empties the output tree and every channel node under the input tree's
// first root; the root and its channel nodes stay, none of them chosen.
void DropProgramTrees(QTreeWidget* input, QTreeWidget* output);

// After a program left the output: selects the output program now at its
// place, else the last one.
void SelectOutputAfterRemoval(QTreeWidget* tree, int removedIndex);

}  // namespace vek
