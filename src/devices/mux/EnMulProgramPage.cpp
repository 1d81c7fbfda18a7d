/*
 * Adapts the shared multiplexer page to units that hand over their on/off table whole and can
 * rebuild one output channel at a time. The overrides send this unit's requests and give the
 * results back to the base page and its helper, which keep the trees and tables. Two one-shot
 * notes, channelRebuilt_ and editedChannel_, carry what a selection change or a program edit did
 * over to the next RefreshOutputTree, which then skips or narrows its read. The length word
 * follows the same pattern: ReadSwitchTable stores it and WriteSwitchTable sends it back.
 */
#include "devices/mux/EnMulProgramPage.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "devices/mux/EnMulCommands.h"
#include "editors/TfrmPrgEditing.h"
#include "frames/UnitAddress.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "widgets/TreeHelpers.h"

#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace vek {

namespace {

MulCommandProfile EnMulProfile(std::uint8_t type)
{
    return {.type = type,
            .readSwitchCmd = 0x01,
            .writeSwitchCmd = 0x02,
            .readInputCmd = 0x03,
            .sendProgramCmd = 0x07,
            .outputChannelCmd = 0x08,
            .channels = kOnOffChannels,
            .stride = static_cast<int>(kOnOffStride)};
}

}  // namespace

EnMulProgramPage::EnMulProgramPage(const UnitAddress& unit, std::uint8_t type, QWidget* parent)
    : EncoderMulPage(unit, EnMulProfile(type), parent), unit_(unit), type_(type)
{
    setObjectName(QStringLiteral("EnMulProgramPage"));
    Helper().SetProgramEditor([this](ProgramRecord& record) { return TfrmPrgEditing::EditProgram(record, this); });
}

void EnMulProgramPage::InitMuxPage()
{
    // The base runs first; the root text set afterwards replaces whatever caption it left.
    EncoderMulPage::InitMuxPage();
    if (QTreeWidgetItem* root = tvOut1Program->topLevelItem(0))
        root->setText(0, CatalogText(MsgId::Output));
}

const ProgramTable* EnMulProgramPage::OutputTable(int channel) const
{
    // The cast is there only to reach the non-const Helper; the table is looked up and not
    // changed.
    return const_cast<EnMulProgramPage*>(this)->Helper().TableOf(GetChannelNode(tvOut1Program, channel));
}

bool EnMulProgramPage::ReadOutputList(int channel, std::uint8_t flag)
{
    QTreeWidgetItem* node = GetChannelNode(tvOut1Program, channel);
    ProgramTable* table = Helper().TableOf(node);
    if (!table)
        return false;
    const std::uint32_t before = table->programCount;
    // ReadOutputChannel takes no flag parameter, so the flag travels through this member. It goes
    // back to 0 after the read, so that later reads do not ask for a rebuild.
    outputFlag_ = flag;
    // A reply is parsed into an empty table; a lost one leaves the table and its rows as read.
    table->programCount = 0;
    const bool read = Helper().ReadOutputChannelRows(node, 1);
    outputFlag_ = 0;
    if (!read)
        table->programCount = before;
    return read;
}

QTreeWidgetItem* EnMulProgramPage::AddProgramNode(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                                  const QString& name, int number)
{
    // A null parent counts as not being in the output tree and keeps the image it was given.
    const bool output = parent && parent->treeWidget() == tvOut1Program;
    return EncoderMulPage::AddProgramNode(parent, output ? 0 : image, record, name, number);
}

void EnMulProgramPage::ApplyChannel(int channel)
{
    if (!ReadOutputList(channel, 1))
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
    // Set after a failed read as well, so the next refresh does not follow the message with a read
    // of all channels.
    channelRebuilt_ = true;
}

void EnMulProgramPage::RefreshOutputTree()
{
    // The notes are taken in this order and cleared on use. After an edit on channel 3 the first
    // refresh reads channel 3 alone; the next one, with no note left, clicks the button for a full
    // refresh.
    if (channelRebuilt_) {
        channelRebuilt_ = false;
        return;
    }
    if (editedChannel_ != 0) {
        const int channel = editedChannel_;
        editedChannel_ = 0;
        if (!ReadOutputList(channel, 0))
            ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    btnRefreshOut->click();
}

int EnMulProgramPage::ReadOutputChannel(int channel, std::span<std::uint8_t> buffer)
{
    // A selection change on channel 2 of a 0x48 unit sends 47 48 08 02 01; a plain read ends in
    // 00.
    const std::array<std::uint8_t, 5> request = {0x47, type_, 0x08, static_cast<std::uint8_t>(channel), outputFlag_};
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request.data(), static_cast<int>(request.size()),
                                buffer.data(), static_cast<int>(buffer.size()), kOutputListTimeoutMs);
    // A negative result becomes 0, so the caller sees a length that always lies within its buffer.
    return std::clamp(n, 0, static_cast<int>(buffer.size()));
}

bool EnMulProgramPage::ReadSwitchTable(std::span<std::uint8_t> buffer, std::size_t& size)
{
    // Cleared first, so a failed read leaves zeros and no remains of an earlier table; size is
    // then left untouched.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    const std::optional<ProgramOnOff> onOff = ReadProgramOnOff(unit_, type_);
    if (!onOff || buffer.size() < kOnOffBytes)
        return false;
    std::copy(onOff->table.begin(), onOff->table.end(), buffer.begin());
    size = kOnOffBytes;
    readLength_ = onOff->length;
    return true;
}

bool EnMulProgramPage::WriteSwitchTable(std::span<const std::uint8_t> table)
{
    // Only the whole table just read goes back.
    if (table.size() != kOnOffBytes)
        return false;
    // The length word comes from the last successful ReadSwitchTable, so a read must precede the
    // write; before one it would be 0.
    ProgramOnOff onOff;
    onOff.length = readLength_;
    std::copy(table.begin(), table.end(), onOff.table.begin());
    // The helper tells an unanswered write.
    return WriteProgramOnOff(unit_, type_, onOff);
}

void EnMulProgramPage::SendProgram(const ProgramRecord& record)
{
    switch (SendProgramChange(unit_, type_, record)) {
    case ProgramChangeSent::Taken:
        break;
    case ProgramChangeSent::DoesNotFit:
        // The editor refuses what the packer cannot take; kept as a guard.
        ShowMessage(CatalogText(MsgId::ProgramDoesNotFitDatagram), this);
        break;
    case ProgramChangeSent::NotAnswered:
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
        break;
    }
    // Noted whatever the outcome, so the next refresh shows what the unit really holds for that
    // channel, even after a refused or unanswered change.
    editedChannel_ = static_cast<int>(record.channel);
}

}  // namespace vek
