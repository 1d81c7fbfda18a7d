#pragma once
// The program tree of the Simulcrypt scrambler page: the root shows the ASI
// input rate; one checkable node per program of the output, in the output's
// order (program j owns entry j of the block's per-program arrays), with its
// program number, PMT and PCR PID lines and one checkable line per stream.
// Stream k of program j is scrambled when bit k of mask j is set.
//
//   tree.Fill(records);                 // from the output's program reads
//   tree.ApplyMasks(masks);             // after Refresh
//   masks = tree.Masks(masks);          // at Confirm, unshown streams kept
#include "core/MuxProgramRecord.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class SimulcryptProgramTree : public QObject {
    Q_OBJECT
public:
    // The block keeps per-program settings for this many programs.
    static constexpr int kMaxPrograms = 32;
    using Masks32 = std::array<std::uint32_t, kMaxPrograms>;

    // programNumber32: the "Program Select" line shows the 32-bit number of
    // record layout B.
    SimulcryptProgramTree(QTreeWidget* tree, bool programNumber32);

    QTreeWidgetItem* Root() const;
    void SetRootText(const QString& text);
    // Root only, with no check box, reading "ASI IN (0 Mbps)".
    void Reset();
    // nullopt: the program's record did not come; its node says so and its
    // mask is neither shown nor rebuilt.
    void Fill(const std::vector<std::optional<MuxProgramRecord>>& programs);
    int ProgramCount() const;
    QTreeWidgetItem* Program(int index) const;
    // The program index of a program node or a line under it; -1 for the
    // root or no node.
    int ProgramOf(QTreeWidgetItem* node) const;
    QString ProgramName(int index) const;

    void ApplyMasks(const Masks32& masks);
    // base with the bits of the read programs' listed streams set from their
    // boxes; every other bit (streams past a program's list, programs not
    // read or not listed) as given.
    Masks32 Masks(Masks32 base) const;

private:
    void OnItemChanged(QTreeWidgetItem* node);
    void SetChecked(QTreeWidgetItem* node, bool checked);
    static int StreamCount(QTreeWidgetItem* program);

    QTreeWidget* tree_;
    bool programNumber32_;
    bool changing_ = false;
};

}  // namespace vek
