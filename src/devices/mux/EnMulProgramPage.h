#pragma once
// The "Program Control" tab of the encoder-multiplexers (0x48, and the
// 0x9A encoder): the input and output trees of five channels, selection
// through the unit's program on/off table (devices/mux/EnMulCommands.h),
// program edits through the program dialog. Where these units differ from
// the other multiplexing encoders:
//   - the on/off table is taken only whole (640 bytes, its length word at
//     most 640) and written back with the length word as read;
//   - a selection change rebuilds only its output channel, with 47 t 08 c 01;
//   - a program edit re-reads only the edited program's channel;
//   - the output lists wait 1000 ms, the output root reads "Output".
//
//   auto* page = new EnMulProgramPage(*this, 0x48, tabProgramControl);
//   page->InitMuxPage();
#include "devices/encoder/EncoderMulPage.h"

#include <optional>

namespace vek {

class EnMulProgramPage : public EncoderMulPage {
    Q_OBJECT
public:
    static constexpr int kOutputListTimeoutMs = 1000;

    EnMulProgramPage(const UnitAddress& unit, std::uint8_t type, QWidget* parent);

    void InitMuxPage();
    // The output table of channel 1..5 as read last; nullptr for another channel.
    const ProgramTable* OutputTable(int channel) const;
    // Reads output channel c (flag 0) into its table and its tree; false without a reply.
    bool ReadOutputList(int channel, std::uint8_t flag = 0);

    void ApplyChannel(int channel) override;
    void RefreshOutputTree() override;
    int ReadOutputChannel(int channel, std::span<std::uint8_t> buffer) override;
    bool ReadSwitchTable(std::span<std::uint8_t> buffer, std::size_t& size) override;
    bool WriteSwitchTable(std::span<const std::uint8_t> table) override;
    void SendProgram(const ProgramRecord& record) override;
    // Output programs carry no selection mark: image 0.
    QTreeWidgetItem* AddProgramNode(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                    const QString& name, int number) override;

private:
    const UnitAddress& unit_;
    std::uint8_t type_;
    std::uint16_t readLength_ = 0;    // the length word of the table read last
    std::uint8_t outputFlag_ = 0;     // the flag of the output read under way
    bool channelRebuilt_ = false;     // a selection change rebuilt its channel already
    int editedChannel_ = 0;           // the channel of the program sent last
};

}  // namespace vek
