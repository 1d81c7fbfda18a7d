#pragma once
// The program model behind the Mux page of the IP decoder (0x59) and, with
// the type byte 0x67 and no output tree, of the IP gateway receiver: per
// channel the input and output program lists with their CA lists, the two
// trees filled from them, and the route of one input program to each output
// through the unit's 36-byte route table.
//
//   TIpDecoderMul mul(0x59, frame, tvInputProgram, tvOut1Program);
//   mul.RefreshInput(true);   // the channel of the input tree's selection
//   mul.SelectProgram();      // read the table, route, write it, re-read both
//
// The trees' roots and channel nodes belong to the frame (BuildChannelTree);
// the model rebuilds the channel nodes' children. The route table is read
// from the unit right before every change and written back whole; without
// that read nothing is written. A program list that does not come is told
// as "getting failure", once per press, and none of its programs is routed
// or unrouted until it is read whole again.
#include "core/ProgramRecords.h"
#include "devices/mux/IpDecoderReplies.h"
#include "devices/mux/UnreadLists.h"
#include "frames/TfmDev.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class UnitAddress;

inline constexpr int kRouteReadTimeoutMs = 1000;
inline constexpr int kRouteWriteTimeoutMs = 3000;
inline constexpr int kOutputListTimeoutMs = 1000;
// Node images of the program trees.
inline constexpr int kChannelNodeImage = 3;
inline constexpr int kRoutedProgramImage = 4;
inline constexpr int kFreeProgramImage = 6;

// The wait of every program-list read of these frames (ms): the setting
// "DecoderFrame59", created with 10000 when missing. The frames share it.
int DecoderFrameTimeoutMs();
void SetDecoderFrameTimeoutMs(int ms);

// Clears the tree and adds the root with the twelve channel nodes "CH1" to
// "CH12", expanded one level.
void BuildChannelTree(QTreeWidget* tree, const QString& rootText);

// Gives every node of the tree the icon of its image (none without a list).
void PaintNodeImages(QTreeWidget* tree, const TImageList* images);

class TIpDecoderMul {
public:
    // The unit is the owning frame: its address is asked at every request.
    TIpDecoderMul(std::uint8_t typeCode, const UnitAddress& unit, QTreeWidget* inputTree, QTreeWidget* outputTree);
    virtual ~TIpDecoderMul();

    // Re-reads the input channel that holds the input tree's selection:
    // 47 tt 03 n (rescan) or 47 tt 04 n.
    void RefreshInput(bool rescan);
    // 47 tt 09 n for each output node in order, until the first silent one.
    void RefreshOutputs();
    void SelectProgram();
    void UnselectProgram();

    // Channel indexes 0 to 11; any other throws std::out_of_range.
    ProgramTable& out_ch(int ch);
    ProgramTable& in_ch(int ch);
    CaSystemList& in_cas(int ch);
    CaSystemList& out_cas(int ch);
    static constexpr int ChannelCount() { return kIpDecoderChannels; }

    // Caps every wait (tests keep silent units short); 0: none.
    void SetTimeoutCap(int ms) { capMs_ = ms; }

private:
    struct Tables;

    int Timeout(int ms) const { return capMs_ > 0 && capMs_ < ms ? capMs_ : ms; }
    std::optional<std::vector<std::uint8_t>> ReadList(std::uint8_t command, int channel, int timeoutMs) const;
    std::optional<RouteTable> ReadRouteTable() const;
    void WriteRouteTable(const RouteTable& table) const;
    void FillInputChannel(QTreeWidgetItem* channelNode, int channel);
    // Each false when a list did not come.
    bool ReadInput(bool rescan);
    bool ReadOutputs();

    std::uint8_t type_;
    const UnitAddress& unit_;
    QTreeWidget* inputTree_;
    QTreeWidget* outputTree_;
    std::unique_ptr<Tables> tables_;
    int capMs_ = 0;
    UnreadLists inputUnread_{kIpDecoderChannels};
    UnreadLists outputUnread_{kIpDecoderChannels};
};

// The receiver's model: type 0x67, an input tree only.
class TD67Mul : public TIpDecoderMul {
public:
    TD67Mul(const UnitAddress& unit, QTreeWidget* inputTree) : TIpDecoderMul(0x67, unit, inputTree, nullptr) {}
};

}  // namespace vek
