#pragma once
// Channel/program trees and tree selections (QTreeWidget).
//
// Level 0 is the root (the first top-level node), level 1 a channel (its
// number = position among its siblings + 1), level 2 a program (its node value,
// widgets/ItemData.h, holds the program's number or index as the page chooses).
//
//   QTreeWidgetItem* ch = GetChannelNode(tvInput, 3);            // nullptr when missing
//   QTreeWidgetItem* prg = GetProgramNode(tvInput, 3, 0);
//   if (IsProgramNode(node)) send(ChannelOfNode(node), ProgramDataOf(node));
//
// Check boxes of a node (the tree's state images): SetNodeChecked makes the
// node checkable by the operator too; react to QTreeWidget::itemChanged.
//   SetNodeChecked(node, true);  GetNodeChecked(node) -> 1 / 0, -1 without a box
//
// Keeping the operator's place across a refill:
//   TTreePath path; path.Save(tvOutput); RebuildTree(); path.Restore();
#include <QPointer>
#include <QTreeWidget>

#include <array>
#include <vector>

namespace vek {

int NodeLevel(const QTreeWidgetItem* node);      // -1 for nullptr
int SiblingIndex(const QTreeWidgetItem* node);   // position among its siblings

bool IsChannelNode(const QTreeWidgetItem* node);
bool IsProgramNode(const QTreeWidgetItem* node);
int ChannelNumberOf(const QTreeWidgetItem* node);   // level 1: position + 1, else -1
int ChannelOfNode(const QTreeWidgetItem* node);     // of the level-1 ancestor (or itself), else 0
QTreeWidgetItem* ChannelNodeOf(QTreeWidgetItem* node);
int ProgramDataOf(const QTreeWidgetItem* node);     // level 2: its node value, else -1
// The n-th child (from 1) of the first root; nullptr without root or child.
QTreeWidgetItem* GetChannelNode(const QTreeWidget* tree, int n);
// The index-th child (from 0) of GetChannelNode(tree, n).
QTreeWidgetItem* GetProgramNode(const QTreeWidget* tree, int n, int index);
// The first child of GetChannelNode(tree, n) whose node value is data: the
// program of that record even when records before it have no node.
QTreeWidgetItem* GetPrgNode(const QTreeWidget* tree, int n, int data);

// Every node in display order, children after their parent, collapsed ones too.
std::vector<QTreeWidgetItem*> AllNodes(const QTreeWidget* tree);
// A node's place in AllNodes (0 when absent), and selecting by that place, so
// a selection survives a refill of the same shape.
int AbsoluteIndexOf(const QTreeWidget* tree, const QTreeWidgetItem* node);
void SelectAbsolute(QTreeWidget* tree, int index);

int GetNodeChecked(const QTreeWidgetItem* node);
void SetNodeChecked(QTreeWidgetItem* node, bool checked);

// A saved selection: the sibling position on each level from the root down.
class TTreePath {
public:
    static constexpr int kMaxDepth = 64;

    void Clear() { depth_ = 0; }
    // Remembers the tree; with a selected node, its path. A node deeper than
    // kMaxDepth levels saves the path of its ancestor on the deepest level kept.
    void Save(QTreeWidget* tree);
    // Selects (and opens the way to) the deepest node that still exists along
    // the saved path.
    void Restore();
    int depth() const { return depth_; }

private:
    QPointer<QTreeWidget> tree_;
    std::array<int, kMaxDepth> positions_{};
    int depth_ = 0;
};

}  // namespace vek
