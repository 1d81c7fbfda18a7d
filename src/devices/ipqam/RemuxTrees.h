#pragma once
// The program trees every remux page fills from its unit the same way.
#include "core/MuxProgramRecord.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class RemuxCommands;

// Refills a channel node of the input tree: each program, with " ->" and its
// PID list when the unit gives one; the tree's selection keeps its place.
void FillInputChannel(QTreeWidget* tree, QTreeWidgetItem* node, const RemuxCommands& cmd, int output,
                      MuxRecordLayout layout);

// Refills the output tree; with markSource each program shows " <-" and its
// source channel. Returns the number of programs the unit gave.
int FillOutputPrograms(QTreeWidget* tree, const RemuxCommands& cmd, int output, MuxRecordLayout layout,
                       bool markSource);

// After a program left the output: selects the output program now at its
// place, else the last one.
void SelectOutputAfterRemoval(QTreeWidget* tree, int removedIndex);

}  // namespace vek
