#pragma once
// Program multiplexing of frames that put the programs of their own channels
// onto an output. The frame shows an input and an output program tree and
// implements MulInterface (the unit's traffic and its own look-ups);
// MulHelper keeps both trees and one ProgramTable per channel node.
//
//   class TfmD87 : public QWidget, public MulInterface { MulHelper mul_{*this}; ... };
//   mul_.Init(tvInput, tvOutput, 5);
//   mul_.SelectProgram(tvInput->currentItem(), 32, 1);   // "select"
//   mul_.SelectProgram(tvOutput->currentItem(), 32, 0);  // "remove"
//   mul_.ModifyProgram(tvOutput->currentItem());
//
// Switch table: one byte per program at (channel - 1) x stride + index;
// 1 = the program goes to the output.
#include "core/ProgramRecords.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vek {

// What the helper needs of its frame, in the frame's slot order.
class MulInterface {
public:
    virtual ~MulInterface() = default;
    // Makes the unit apply the channel's program switching (channel from 1).
    virtual void ApplyChannel(int channel) = 0;
    // Re-reads and redraws the output tree.
    virtual void RefreshOutputTree() = 0;
    // The input tree's node of that channel and program index, or nullptr.
    virtual QTreeWidgetItem* FindProgramNode(int channel, int index) = 0;
    // A program-list reply into buffer; the bytes received, 0 when none came.
    virtual int ReadInputChannel(int channel, std::span<std::uint8_t> buffer) = 0;
    virtual int ReadOutputChannel(int channel, std::span<std::uint8_t> buffer) = 0;
    // The unit's switch table into buffer; size is set to its length. False
    // (buffer cleared) when the unit did not answer.
    virtual bool ReadSwitchTable(std::span<std::uint8_t> buffer, std::size_t& size) = 0;
    // True when the unit answered the write; false when nothing was sent or
    // no answer came.
    virtual bool WriteSwitchTable(std::span<const std::uint8_t> table) = 0;
    virtual void SendProgram(const ProgramRecord& record) = 0;
    // One program node with its detail lines (frames use AddProgramNode of
    // widgets/ProgramDisplay.h).
    virtual QTreeWidgetItem* AddProgramNode(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                            const QString& name, int number) = 0;
};

class MulHelper {
public:
    static constexpr int kImageChannel = 3;
    static constexpr int kImageSelected = 4;
    static constexpr int kImageUnselected = 6;
    static constexpr std::size_t kSwitchTableBytes = 2048;
    static constexpr std::size_t kInputListBytes = 65536;
    // An output list of 128 programs does not fit 2048 bytes.
    static constexpr std::size_t kOutputListBytes = 32768;

    // The program-information exchange on a copy of the record: true when the
    // operator confirmed and every row was read back. ShowProgramInfo3 unless
    // the frame sets its own.
    using ProgramEditor = std::function<bool(ProgramRecord&)>;

    explicit MulHelper(MulInterface& frame);
    ~MulHelper();
    MulHelper(const MulHelper&) = delete;
    MulHelper& operator=(const MulHelper&) = delete;

    // Builds both roots with their channel nodes "CH1".."CHn" and a new table
    // per channel node.
    void Init(QTreeWidget* inputTree, QTreeWidget* outputTree, int channelCount);
    // Switches one program on (1) or off (0). Nothing is written unless the
    // unit's switch table was read and holds the program's byte; false then.
    // A write the unit leaves unanswered is told and changes nothing shown
    // (false as well).
    bool SelectProgram(QTreeWidgetItem* node, int stride, std::uint8_t value);
    // Edits a copy of the output program and sends it when confirmed.
    void ModifyProgram(QTreeWidgetItem* node);
    void RefreshInputChannel(QTreeWidgetItem* channelNode);
    void RefreshOutputChannel(QTreeWidgetItem* channelNode, int filter);
    // The same, only when the unit answers: false, and the node as it was,
    // when no reply came.
    bool ReadOutputChannelRows(QTreeWidgetItem* channelNode, int filter);
    // Adds the nodes of the programs whose output selection equals filter
    // (-1: all) and sets the channel text; returns the count.
    int FillChannelTree(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel, int filter);
    bool EditProgram(ProgramRecord& record);
    // Drops every program node and channel table of both trees, keeping the
    // channel nodes with the texts they had before any count was shown: after
    // a change of unit nothing read from the last one can be selected,
    // cancelled or edited for this one, nor is counted as its.
    void ForgetPrograms();

    void SetProgramEditor(ProgramEditor editor) { editor_ = std::move(editor); }
    // The frame's image list (it outlives the trees): the nodes' images show
    // as icons from now on, redrawn with every change the helper makes.
    void SetImages(const QList<QIcon>* images);
    // The table of a channel node of either tree; nullptr for any other node.
    ProgramTable* TableOf(const QTreeWidgetItem* channelNode) const;
    int ChannelCount() const { return channelCount_; }

private:
    QTreeWidgetItem* BuildRoot(QTreeWidget* tree, const QString& title);

    MulInterface& frame_;
    QTreeWidget* inputTree_ = nullptr;
    QTreeWidget* outputTree_ = nullptr;
    int channelCount_ = 0;
    // Input channels first, then output channels.
    std::vector<std::unique_ptr<ProgramTable>> tables_;
    ProgramEditor editor_;
    const QList<QIcon>* images_ = nullptr;
};

}  // namespace vek
