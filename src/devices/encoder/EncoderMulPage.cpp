/*
 * Lays out the two program trees with their buttons and carries the requests to the unit on behalf
 * of MulHelper. A click goes to the helper, and the MulInterface methods here give it the channel
 * lists, the switch table and the sending of program records. Command bytes, stride and most waits
 * come from profile_, so units differ by data, or by overriding the virtual clicks and reads. Each
 * exchange passes through Request, which turns the link's result into a usable byte count.
 * InitMuxPage must run first, as it gives the helper its trees.
 */
#include "devices/encoder/EncoderMulPage.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "frames/UnitAddress.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/TreeHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

namespace vek {

namespace {

constexpr int kMulLongestWaitSec = 600;
constexpr int kMulDefaultWaitMs = 60000;
constexpr std::size_t kSwitchReplyBytes = 2048;
// The eight bytes before the TLV are 47, type, command, channel, a two-byte length, byte 6 and the
// program number.
constexpr std::size_t kProgramTlvAt = 8;
constexpr std::size_t kProgramTail = 4;  // 0xFF bytes behind the tags

}  // namespace

// The helper receives a reference to a page still under construction and gets its trees only in
// InitMuxPage. The unit is kept by reference too, so it must outlive the page. The profile
// argument has been moved from by the time the body runs; use profile_ there.
EncoderMulPage::EncoderMulPage(const UnitAddress& unit, MulCommandProfile profile, QWidget* parent)
    : QWidget(parent),
      tvInputProgram(Named(new QTreeWidget, "tvInputProgram")),
      tvOut1Program(Named(new QTreeWidget, "tvOut1Program")),
      btnSelectPrg(Named(new QPushButton, "btnSelectPrg")),
      btnUnSelect(Named(new QPushButton, "btnUnSelect")),
      btnModifPrg(Named(new QPushButton, "btnModifPrg")),
      btnRefreshInput(Named(new QPushButton, "btnRefreshInput")),
      btnRefreshOut(Named(new QPushButton, "btnRefreshOut")),
      lblTimeout(Named(new QLabel, "lblTimeout")),
      edtTimeout(Named(new QLineEdit(QStringLiteral("60")), "edtTimeout")),
      unit_(unit),
      profile_(std::move(profile)),
      mul_(*this)
{
    setObjectName(QStringLiteral("EncoderMulPage"));
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program})
        tree->setHeaderHidden(true);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnSelectPrg, btnUnSelect, btnModifPrg, btnRefreshInput, btnRefreshOut})
        buttons->addWidget(b);
    buttons->addWidget(lblTimeout);
    buttons->addWidget(edtTimeout);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tvInputProgram, 1);
    layout->addLayout(buttons);
    layout->addWidget(tvOut1Program, 1);

    // The lambdas make virtual calls at click time, so a derived page's override takes effect
    // without connecting anything again. A ConvertError from the timeout text meets the Guarded
    // wrapper before it could reach Qt's event loop.
    connect(btnSelectPrg, &QPushButton::clicked, this, Guarded([this] { btnSelectPrgClick(); }));
    connect(btnUnSelect, &QPushButton::clicked, this, Guarded([this] { btnUnSelectClick(); }));
    connect(btnModifPrg, &QPushButton::clicked, this, Guarded([this] { btnModifPrgClick(); }));
    connect(btnRefreshInput, &QPushButton::clicked, this, Guarded([this] { btnRefreshInputClick(); }));
    connect(btnRefreshOut, &QPushButton::clicked, this, Guarded([this] { btnRefreshOutClick(); }));
}

EncoderMulPage::~EncoderMulPage() = default;

void EncoderMulPage::InitMuxPage()
{
    mul_.Init(tvInputProgram, tvOut1Program, profile_.channels);
    btnSelectPrg->setText(CatalogText(MsgId::SelectProgram));
    btnUnSelect->setText(CatalogText(MsgId::CancelProgram));
    btnModifPrg->setText(CatalogText(MsgId::ModifyProgram));
    btnRefreshInput->setText(CatalogText(MsgId::RefreshInput));
    btnRefreshOut->setText(CatalogText(MsgId::RefreshOutput));
    lblTimeout->setText(CatalogText(MsgId::TimeoutSec));
}

void EncoderMulPage::btnSelectPrgClick()
{
    // The last argument is the switch value, 1 for on and 0 for off. The stride places the program
    // in the switch table: channel 2, index 3 at stride 32 is byte 1 x 32 + 3 = 35.
    mul_.SelectProgram(tvInputProgram->currentItem(), profile_.stride, 1);
}

void EncoderMulPage::btnUnSelectClick()
{
    mul_.SelectProgram(tvOut1Program->currentItem(), profile_.stride, 0);
}

void EncoderMulPage::btnModifPrgClick()
{
    QTreeWidgetItem* node = tvOut1Program->currentItem();
    // A refusal skips afterModify as well. Past this point afterModify runs without a look at how
    // ModifyProgram ended.
    if (RefuseModify(node))
        return;
    mul_.ModifyProgram(node);
    if (afterModify)
        afterModify();
}

void EncoderMulPage::btnRefreshInputClick() { mul_.RefreshInputChannel(tvInputProgram->currentItem()); }

void EncoderMulPage::btnRefreshOutClick()
{
    for (int n = 1; n <= profile_.channels; ++n)
        if (QTreeWidgetItem* node = GetChannelNode(tvOut1Program, n))
            mul_.RefreshOutputChannel(node, 1);
    if (QTreeWidgetItem* root = tvOut1Program->topLevelItem(0))
        root->setExpanded(true);
}

int EncoderMulPage::ListTimeoutMs() const
{
    // A text of 45 gives 45000 ms and 600 still gives 600000, while 0, -5 and 601 all fall back to
    // 60000.
    const int seconds = TextToInt(edtTimeout->text());
    // A wait of none, or of more than ten minutes, is the minute the link allows.
    if (seconds <= 0 || seconds > kMulLongestWaitSec)
        return kMulDefaultWaitMs;
    return seconds * 1000;
}

int EncoderMulPage::Request(std::span<const std::uint8_t> request, std::span<std::uint8_t> buffer,
                            int timeoutMs) const
{
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request.data(), static_cast<int>(request.size()),
                                buffer.data(), static_cast<int>(buffer.size()), timeoutMs);
    // Callers compare this count with header sizes and cast it to size_t, where a negative value
    // would turn into a huge length; a result below zero therefore counts as no reply.
    return std::clamp(n, 0, static_cast<int>(buffer.size()));
}

void EncoderMulPage::ApplyChannel(int channel)
{
    // The same command as in ReadOutputChannel, told apart by the last byte: 0x01 here, 0x00
    // there. The reply is awaited and dropped, so no result reaches the caller.
    const std::array<std::uint8_t, 5> request = {0x47, profile_.type, profile_.outputChannelCmd,
                                                 static_cast<std::uint8_t>(channel), 0x01};
    std::vector<std::uint8_t> reply(4096, 0);
    Request(request, reply, profile_.applyTimeoutMs);
}

// Going through the button runs a derived page's override inside the same guard. QPushButton's
// click() does nothing while the button is disabled.
void EncoderMulPage::RefreshOutputTree() { btnRefreshOut->click(); }

QTreeWidgetItem* EncoderMulPage::FindProgramNode(int channel, int index)
{
    return GetProgramNode(tvInputProgram, channel, index);
}

int EncoderMulPage::ReadInputChannel(int channel, std::span<std::uint8_t> buffer)
{
    // Converted before the request is built, so a text that is no number throws with nothing sent.
    const int timeoutMs = ListTimeoutMs();
    const std::array<std::uint8_t, 4> request = {0x47, profile_.type, profile_.readInputCmd,
                                                 static_cast<std::uint8_t>(channel)};
    return Request(request, buffer, timeoutMs);
}

int EncoderMulPage::ReadOutputChannel(int channel, std::span<std::uint8_t> buffer)
{
    // When the profile sets its own wait the edit is not read at all, so its text cannot throw
    // here.
    const int timeoutMs = profile_.outputListTimeoutMs > 0 ? profile_.outputListTimeoutMs : ListTimeoutMs();
    const std::array<std::uint8_t, 5> request = {0x47, profile_.type, profile_.outputChannelCmd,
                                                 static_cast<std::uint8_t>(channel), 0x00};
    return Request(request, buffer, timeoutMs);
}

bool EncoderMulPage::ReadSwitchTable(std::span<std::uint8_t> buffer, std::size_t& size)
{
    const std::array<std::uint8_t, 5> request = {0x47, profile_.type, profile_.readSwitchCmd, 0x02, 0x00};
    std::vector<std::uint8_t> reply(kSwitchReplyBytes, 0);
    const int received = Request(request, reply, profile_.switchReadTimeoutMs);
    // On entry size is the table length the caller wants; on success it becomes the bytes copied,
    // and on failure it keeps its value.
    const std::size_t room = std::min(size, buffer.size());
    // Cleared before the reply is judged, so a failed read leaves zeros rather than old switches,
    // and a short one zeros behind its end. With size 128 and a reply of 109 bytes, 100 are
    // copied, 28 stay 0 and size becomes 100.
    std::fill_n(buffer.begin(), room, std::uint8_t{0});
    // The header alone is no table: at least one table byte follows it.
    if (received <= static_cast<int>(kSwitchHeader))
        return false;
    const std::size_t copied = std::min(static_cast<std::size_t>(received) - kSwitchHeader, room);
    std::copy_n(reply.begin() + kSwitchHeader, copied, buffer.begin());
    size = copied;
    return true;
}

bool EncoderMulPage::WriteSwitchTable(std::span<const std::uint8_t> table)
{
    // A cut table would switch off every program behind the cut.
    if (table.size() > kMaxSwitchTable)
        return false;
    // These nine bytes must stay as many as kSwitchHeader, from which the size limit is derived: 9
    // + 1015 fills the 1024-byte request exactly.
    std::vector<std::uint8_t> request = {0x47, profile_.type, profile_.writeSwitchCmd, 0x02, 0x00, 0x01, 0x00, 0xA0,
                                         0x00};
    request.insert(request.end(), table.begin(), table.end());
    std::vector<std::uint8_t> reply(kRequestBytes, 0);
    // The unit answers by echoing the command; any other datagram (a late
    // reply to another request) leaves the switch not taken.
    constexpr int kSwitchWriteEcho = 3;
    const int received = Request(request, reply, profile_.switchWriteTimeoutMs);
    // Only 47, the type and the command are compared, so the rest of the answer may differ from
    // the request.
    return EchoMatches(reply.data(), received, request.data(), kSwitchWriteEcho);
}

void EncoderMulPage::SendProgram(const ProgramRecord& record)
{
    // Filled with 0xFF beforehand so that the tail behind the TLV is already in place when the
    // request is cut to length.
    std::vector<std::uint8_t> request(kRequestBytes, 0xFF);
    request[0] = 0x47;
    request[1] = profile_.type;
    request[2] = profile_.sendProgramCmd;
    request[3] = static_cast<std::uint8_t>(record.channel);
    // The packer gets 1024 - 8 - 4 = 1012 bytes, which keeps room for the tail even behind the
    // longest TLV.
    const int length = profile_.packProgram(
        record, std::span<std::uint8_t>(request).subspan(kProgramTlvAt, kRequestBytes - kProgramTlvAt - kProgramTail));
    if (length < 0) {
        // Refused whole (a provider its length byte cannot count): told, never cut.
        ShowMessage(CatalogText(MsgId::ProgramDoesNotFitDatagram), this);
        return;
    }
    // Counts bytes 6 and 7 along with the TLV, but not the tail: a TLV of 300 bytes gives 302,
    // sent high byte first as 01 2E.
    const auto field = static_cast<std::uint16_t>(length + 2);
    request[4] = static_cast<std::uint8_t>(field >> 8);
    request[5] = static_cast<std::uint8_t>(field);
    request[6] = profile_.programByte6;
    // The record's index starts at 0, the unit's program number at 1.
    request[7] = static_cast<std::uint8_t>(record.index + 1);
    // Keeps the header, the TLV and four of the 0xFF bytes: 8 + 300 + 4 = 312 for a 300-byte TLV.
    request.resize(kProgramTlvAt + static_cast<std::size_t>(length) + kProgramTail);
    std::vector<std::uint8_t> reply(kRequestBytes, 0);
    Request(request, reply, profile_.programSendTimeoutMs);
}

QTreeWidgetItem* EncoderMulPage::AddProgramNode(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                                const QString& name, int number)
{
    // The namespace must be spelled out: the bare name would find this method first and call
    // itself without end.
    return vek::AddProgramNode(parent, image, record, name, number);
}

}  // namespace vek
