#pragma once
// The program model behind the four-output multiplexer page: the unit's
// address, its list format, the program lists of its eight inputs as read
// (input tables) and as the unit reports them for the outputs with their
// routes (routed tables), and the operator's program operations on the
// page's three trees (inputs, output A, output B).
//
// Tree layout: a root ("Input Program Information", "Output A", "Output B"),
// channel nodes "CH1".."CH8" (image 3, node value 1..8), program nodes whose
// node value is the record's index (its column in the route matrix):
//
//   Mux4OutMul model(tvInput, tvOutA, tvOutB, page);
//   ResetFourOutTree(tvInput, "Input Program Information");
//   model.SetDevice(ip, port);
//   model.ReadListFormat();
//   model.RefreshOutputA();               // eight routed lists into output A
//   model.SelectProgram(ProgramRoute::B); // the input tree's program to B
//   model.ModifyProgram(tvOutA);          // tvOutA: the output tree worked in last
//
// Every request waits in the UI thread's one wait. Until the unit has told its
// list format (a refresh asks again while it has not), its lists are not
// parsed and no program edit goes out. A list that does not come
// keeps what its channel showed and is told as "getting failure", once per
// press; no program of it is routed, unrouted or edited until it is read
// whole again. A route changes only on a matrix read from this unit, with
// the one byte of that program changed.
#include "core/ProgramRecords.h"
#include "devices/mux/FourOutMuxLists.h"
#include "frames/UnitAddress.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vek {

constexpr int kFourOutChannelImage = 3;

// Empties the tree and gives it its root (image 0) and the eight channel nodes.
void ResetFourOutTree(QTreeWidget* tree, const QString& rootText);

struct Mux4OutTimings {
    int routeReadMs = kRouteMatrixReadTimeoutMs;
    int routeWriteMs = kRouteMatrixWriteTimeoutMs;
    // The answer to a program edit is not used: the next list read shows it.
    int programEditMs = 1;
};

class UnreadLists;

class Mux4OutMul {
public:
    Mux4OutMul(QTreeWidget* inputTree, QTreeWidget* outputA, QTreeWidget* outputB, QWidget* dialogParent);
    ~Mux4OutMul();
    Mux4OutMul(const Mux4OutMul&) = delete;
    Mux4OutMul& operator=(const Mux4OutMul&) = delete;

    void SetDevice(const std::string& ip, int port);
    const UnitAddress& Unit() const { return unit_; }
    void SetTimings(const Mux4OutTimings& timings) { timings_ = timings; }

    // Identity query; a unit that does not answer, or whose answer is too
    // short to hold the format, leaves it unknown (kFourOutUnknownFormat).
    void ReadListFormat();
    int ListFormat() const { return listFormat_; }

    void RefreshInputChannel();
    void RefreshOutputA();
    void RefreshOutputB();
    // The input tree's selected program to output A or B; then its next sibling
    // is selected, so repeated clicks route one program after another.
    void SelectProgram(ProgramRoute route);
    // The selected program of the output tree worked in last to nowhere.
    void UnselectProgram(QTreeWidget* workedTree);
    // Edits the selected program of the output tree worked in last and sends it;
    // warns "Please Select Program Number" without one.
    void ModifyProgram(QTreeWidget* workedTree);
    // Writes the route of the program node; false (nothing written, the input
    // node as it was) when its list's last read failed, when the matrix could
    // not be read or has no place for it, and false (the trees as they were, the failure told) when the unit
    // left the write unanswered.
    bool RouteProgram(QTreeWidgetItem* programNode, ProgramRoute route);

    const ProgramTable& InputTable(int n) const { return (*inputTables_)[std::size_t(n - 1)]; }
    const ProgramTable& RoutedTable(int n) const { return (*routedTables_)[std::size_t(n - 1)]; }

private:
    using Tables = std::array<ProgramTable, kFourOutInputs>;

    // The list format, asked of the unit again while it is unknown; false
    // when it still is.
    bool KnowListFormat();

    // The list the request asks for, joined; nothing when it did not come whole.
    std::optional<std::vector<std::uint8_t>> ReadList(const std::vector<std::uint8_t>& request) const;
    // Reads input n's routed list and shows it in the given output trees; a
    // list that does not come keeps what they show (false).
    bool RefillOutputChannel(int n, std::uint8_t flag, std::initializer_list<QTreeWidget*> trees);
    void RefreshOutput(QTreeWidget* tree);
    ProgramRoute RouteOfTree(const QTreeWidget* tree) const;
    bool IsOutputTree(const QTreeWidget* tree) const;

    QTreeWidget* inputTree_;
    QTreeWidget* outputA_;
    QTreeWidget* outputB_;
    QWidget* dialogParent_;
    FixedUnitAddress unit_;
    int listFormat_ = kFourOutUnknownFormat;
    Mux4OutTimings timings_;
    std::unique_ptr<Tables> inputTables_;
    std::unique_ptr<Tables> routedTables_;
    // Which input and routed lists failed their last read.
    std::unique_ptr<UnreadLists> inputUnread_;
    std::unique_ptr<UnreadLists> routedUnread_;
};

}  // namespace vek
