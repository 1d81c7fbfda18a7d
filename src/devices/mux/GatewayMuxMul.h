#pragma once
// The program model behind the Mux page of the IP gateway multiplexer
// (0x69): per input and output channel (13 each) the program list with its
// CA list, the two trees filled from them, and the selection of an input's
// programs through the unit's per-input selection table.
//
//   TD69Mul mul(frame, tvInputProgram, tvOut1Program);
//   mul.RefreshInput(true, 13);   // 47 69 03 0D: the ASI input rescanned
//   mul.SelectProgram();          // read input a's table, set byte p, write it whole
//
// The trees' roots and channel nodes belong to the frame; the model rebuilds
// their children. A selection table is read right before each change and
// written back whole; a change whose reads fail or do not hold the program
// tells the operator and writes nothing. A program list that does not come
// is told as "getting failure", once per press, and none of its programs is
// selected, unselected or edited until it is read whole again.
#include "core/ProgramRecords.h"
#include "devices/mux/GatewayMuxReplies.h"
#include "devices/mux/UnreadLists.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vek {

class UnitAddress;

inline constexpr int kSelectionReadTimeoutMs = 1000;
inline constexpr int kSelectionWriteTimeoutMs = 1000;
inline constexpr int kSourceLookupTimeoutMs = 200;
// The program edit is not awaited.
inline constexpr int kModifyProgramTimeoutMs = 1;

// Clears the tree and adds the root with one channel node per text, expanded.
void BuildGatewayMuxTree(QTreeWidget* tree, const QString& rootText, const QStringList& channelTexts);

class TD69Mul : public QObject {
public:
    // The unit is the owning frame: its address is asked at every request.
    // Messages go to parent's window.
    TD69Mul(const UnitAddress& unit, QTreeWidget* inputTree, QTreeWidget* outputTree, QWidget* parent);
    ~TD69Mul() override;

    // 47 69 03 n (rescan) or 47 69 04 n into input node n; no reply: as it was, told.
    void RefreshInput(bool rescan, int n);
    // 47 69 06 n 00 for each output node in order, until the first silent one.
    void RefreshOutputs();
    void SelectProgram();
    void UnselectProgram();
    // Needs the output tree to have had the focus last of the two trees.
    void ModifyProgram();

    // Channel indexes 0 to 12; any other throws std::out_of_range.
    ProgramTable& out_ch(int ch);
    ProgramTable& in_ch(int ch);
    CaSystemList& in_cas(int ch);
    CaSystemList& out_cas(int ch);
    static constexpr int ChannelCount() { return kGatewayMuxChannels; }

    // Caps every wait (tests keep silent units short); 0: none.
    void SetTimeoutCap(int ms) { capMs_ = ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tables;

    int Timeout(int ms) const { return capMs_ > 0 && capMs_ < ms ? capMs_ : ms; }
    std::optional<std::vector<std::uint8_t>> ReadList(const std::vector<std::uint8_t>& request) const;
    std::optional<SelectionTable> ReadSelection(int input) const;
    void WriteSelection(int input, const SelectionTable& table) const;
    bool ChangeSelection(int input, int position, bool selected);
    bool ReadOutputInto(int n, std::uint8_t after);
    // Each false when a list did not come.
    bool ReadInput(bool rescan, int n);
    bool ReadOutputs();
    void Refused(const QString& text) const;

    const UnitAddress& unit_;
    QTreeWidget* inputTree_;
    QTreeWidget* outputTree_;
    QWidget* parent_;
    std::unique_ptr<Tables> tables_;
    const QTreeWidget* focusedTree_ = nullptr;
    int capMs_ = 0;
    UnreadLists inputUnread_{kGatewayMuxChannels};
    UnreadLists outputUnread_{kGatewayMuxChannels};
};

}  // namespace vek
