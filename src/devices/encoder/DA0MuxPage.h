#pragma once
// The "Mux" tab of the H.264-to-MPEG-2 transcoder: its four inputs' program
// trees over the encoder multiplexing profile, with the unit's own commands
// for the buttons: a rescan runs as a job on the unit, a program goes on or
// off the output with one request, and the channel lists come as
// multi-datagram replies. A channel whose read fails keeps its last list, and
// none of that list's programs is switched until it is read whole again.
#include "devices/encoder/EncoderMulPage.h"
#include "devices/mux/UnreadLists.h"

#include <memory>

namespace vek {

class DA0MuxPage : public EncoderMulPage {
    Q_OBJECT
public:
    static constexpr std::uint8_t kType = 0xA0;
    static constexpr int kChannels = 4;
    static constexpr std::size_t kOutputListBytes = 32768;

    DA0MuxPage(const UnitAddress& unit, QWidget* parent);

    // The trees' channel nodes, relabelled as the unit's inputs.
    void InitDA0Mux();
    // "ASI1", "ASI2", "EN CODER", "IP IN" on both trees' channel nodes.
    void RelabelChannelNodes();
    // True when the list came whole; a failed one is kept, marked unread.
    bool RefreshInputChannelNode(QTreeWidgetItem* channelNode);
    bool RefreshInputTree();

    void btnSelectPrgClick() override;
    void btnUnSelectClick() override;
    void btnRefreshInputClick() override;
    void btnRefreshOutClick() override;

    // A whole multi-datagram list, or 0: a first datagram without its flag,
    // or a reply cut short, is no list.
    int ReadInputChannel(int channel, std::span<std::uint8_t> buffer) override;
    int ReadOutputChannel(int channel, std::span<std::uint8_t> buffer) override;

    // Waits tests shorten.
    int channelReadTimeoutMs = 30000;
    int rescanTimeoutMs = 30000;
    int switchTimeoutMs = 1000;
    int progressPollMs = 500;

protected:
    // A program of an output list that did not come whole is not modified:
    // its record may be another program's on the unit.
    bool RefuseModify(QTreeWidgetItem* node) override;

private:
    int ReadChannelList(std::uint8_t command, int channel, std::span<std::uint8_t> buffer);
    // Parses a list read into buffer over the node's table; a failed read keeps the table.
    bool RefreshChannelNode(QTreeWidgetItem* channelNode, std::uint8_t command, std::size_t capacity, int filter);
    bool ReadOutputTree();
    void SendSwitch(std::uint8_t command, QTreeWidgetItem* programNode);

    UnreadLists inputUnread_{kChannels};
    UnreadLists outputUnread_{kChannels};
};

}  // namespace vek
