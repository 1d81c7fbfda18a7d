#pragma once
// The program model of the tuner multiplexer page (type 0x93): the lists of
// the eight inputs and, per output, the lists the unit reports for A and B,
// shown in three trees (roots "Input Program Information", "Output A",
// "Output B"; channel nodes CH1..CH8). A program routed to both outputs
// shows in both output trees and as "-->A,B" in the input tree.
//
//   TD93Mul mul(*this, tvInputProgram, tvOut1Program, tvOut2Program);
//   mul.InitTrees();
//   mul.RefreshSelectedInput(true);   // "Refresh Input"
//   mul.SelectProgram(1);             // input tree's program to A
//   mul.RefreshOutput(1);             // "Refresh A"
//
// Input lists go to the page's port, routed lists to the port of the unit
// selected in the main tree. A list that does not come keeps what its
// channel shows and the table behind it, but no program of it is routed,
// unrouted or edited until it is read again: each button's reads tell
// "getting failure" once when some list did not come, and so does a press
// on a program of such a list, which sends nothing.
#include "core/ProgramRecords.h"
#include "devices/mux/UnreadLists.h"
#include "frames/TfmDev.h"

#include <array>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vek {

class UnitAddress;

// The wait for a program list, shared by every tuner multiplexer page of the
// run (20 s at start).
int TunerMuxListTimeout();
void SetTunerMuxListTimeout(int ms);

class TD93Mul {
public:
    static constexpr int kInputs = 8;

    TD93Mul(const UnitAddress& page, QTreeWidget* input, QTreeWidget* outputA, QTreeWidget* outputB);
    ~TD93Mul();

    // Each tree gets its root and the eight channel nodes; the tables empty.
    void InitTrees();
    void SetImages(const TImageList* images) { images_ = images; }

    void RefreshSelectedInput(bool scan);
    void RefreshAllInputs();
    // Rebuilds the tree of output 1 (A) or 2 (B).
    void RefreshOutput(int output);
    // Routes the input tree's selected program to output; its next sibling
    // becomes selected. Nothing without a selected program node.
    void SelectProgram(int output);
    // Takes the program selected in the focused output tree off its output.
    void UnselectProgram(const QTreeWidget* focused);
    // Edits the program selected in the focused output tree; warns without one.
    void ModifyProgram(const QTreeWidget* focused, QWidget* dialogParent);

    // The page's button sequences: route, re-read the input and the output
    // tree, and keep the operator's place in the input tree.
    void SelectAndRefresh(int output);
    // Unselect, then re-read all inputs and both outputs; the output trees
    // keep their selection.
    void CancelAndRefresh(const QTreeWidget* focused);

    QTreeWidget* OutputTree(int output) const;
    // 1 or 2 for an output tree, else 0.
    int OutputOf(const QTreeWidget* tree) const;

    const ProgramTable& InputTable(int n) const { return *inputs_.at(std::size_t(n - 1)); }
    const ProgramTable& RoutedTable(int output, int n) const;

private:
    ProgramTable& Routed(int output, int n);
    bool ReadInput(int n, bool scan, ProgramTable& into) const;
    // Each refills the channels it reads whose list came; false when some
    // list did not come.
    bool RefreshInputChannel(QTreeWidgetItem* channelNode, bool scan);
    bool ReadSelectedInput(bool scan);
    bool ReadAllInputs();
    bool ReadOutput(int output);
    bool RefillOutputChannel(int output, int n);
    void TellUnread(bool read) const;
    // Whether the last read of the list the program node comes from (of
    // output 1 or 2, or 0: the input's own) failed; told when it did.
    bool RefusedUnread(int output, const QTreeWidgetItem* programNode) const;
    void SendRoute(QTreeWidgetItem* programNode, int output, bool select);

    const UnitAddress& page_;
    QTreeWidget* input_;
    QTreeWidget* outputA_;
    QTreeWidget* outputB_;
    const TImageList* images_ = nullptr;
    std::array<std::unique_ptr<ProgramTable>, kInputs> inputs_;
    std::array<std::unique_ptr<ProgramTable>, kInputs> routedA_;
    std::array<std::unique_ptr<ProgramTable>, kInputs> routedB_;
    UnreadLists inputUnread_{kInputs};
    UnreadLists routedAUnread_{kInputs};
    UnreadLists routedBUnread_{kInputs};
};

}  // namespace vek
