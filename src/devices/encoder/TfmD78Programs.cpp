// The program side of the HD decoder's page: the input's program list with
// the card grid and cbav_seq, and the "Prgram Select" page.
#include "devices/encoder/TfmD78.h"

#include "core/DeviceLink.h"
#include "core/Transfers.h"
#include "devices/encoder/ProgramCardGrid.h"
#include "frames/RadioPairValue.h"
#include "frames/SetPressCheck.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/Guard.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

// "k name", or "k" alone for a blank name; k counted from 1.
QString D78ProgramText(std::size_t index, const std::string& name)
{
    const QString trimmed = QString::fromLatin1(name.c_str()).trimmed();
    const QString number = QString::number(index + 1);
    return trimmed.isEmpty() ? number : number + QLatin1Char(' ') + trimmed;
}

// The one-byte program number of a select or deselect datagram.
constexpr std::size_t kD78MostSelectItems = 255;

// A program's mark: unknown without the flags, and for a flag byte other
// than 1 (multiplexed) or 0 (not), which no mark stands for.
Qt::CheckState D78MarkOf(const std::optional<std::vector<std::uint8_t>>& flags, std::size_t program)
{
    if (!flags)
        return Qt::PartiallyChecked;
    switch ((*flags)[program]) {
    case 0: return Qt::Unchecked;
    case 1: return Qt::Checked;
    default: return Qt::PartiallyChecked;
    }
}

}  // namespace

void TfmD78::BuildPrgSelTab()
{
    chkbPrgSel = Named(new QListWidget, "chkbPrgSel");
    edtOutputBitrate = Named(new QLineEdit, "edtOutputBitrate");
    gbChOut = Named(new QGroupBox, "gbChOut");
    rbPassthrough = Named(new QRadioButton(gbChOut), "rbPassthrough");
    rbMultiplexing = Named(new QRadioButton(gbChOut), "rbMultiplexing");
    auto* radios = new QVBoxLayout(gbChOut);
    radios->addWidget(rbPassthrough);
    radios->addWidget(rbMultiplexing);
    btnGetPrgSel = Named(new QPushButton, "btnGetPrgSel");
    btnSetPrgSel = Named(new QPushButton, "btnSetPrgSel");
    btnParse = Named(new QPushButton, "btnParse");
    // The page's Get and Set run them.
    btnGetPrgSel->hide();
    btnSetPrgSel->hide();

    auto* list = new QVBoxLayout;
    list->addWidget(Named(new QLabel, "lblPrgSel"));
    list->addWidget(chkbPrgSel, 1);
    auto* bitrate = new QHBoxLayout;
    bitrate->addWidget(Named(new QLabel, "lblOutputBitrate"));
    bitrate->addWidget(edtOutputBitrate);
    bitrate->addWidget(Named(new QLabel(QStringLiteral("Mbps")), "lblOutputBitrateUnit"));
    auto* settings = new QVBoxLayout;
    settings->addLayout(bitrate);
    settings->addWidget(gbChOut);
    settings->addWidget(btnParse, 0, Qt::AlignLeft);
    settings->addWidget(btnGetPrgSel);
    settings->addWidget(btnSetPrgSel);
    settings->addStretch(1);
    auto* page = new QHBoxLayout(tabPrgSel);
    page->addLayout(list, 1);
    page->addLayout(settings, 1);

    ConnectGuarded(rbPassthrough, &QRadioButton::clicked, this, &TfmD78::rbMultiplexingClick);
    ConnectGuarded(rbMultiplexing, &QRadioButton::clicked, this, &TfmD78::rbMultiplexingClick);
    ConnectGuarded(btnGetPrgSel, &QPushButton::clicked, this, &TfmD78::btnGetPrgSelClick);
    ConnectGuarded(btnSetPrgSel, &QPushButton::clicked, this, &TfmD78::btnSetPrgSelClick);
    ConnectGuarded(btnParse, &QPushButton::clicked, this, &TfmD78::btnParseClick);
}

std::vector<BoundField> TfmD78::OutputFields()
{
    RadioPairValue mode(rbPassthrough, 1, rbMultiplexing, 0);
    return {
        Scaled(0, 4, edtOutputBitrate, 3),
        // Only the low byte tells passthrough; a word other than 1 or 0 goes
        // back as read until a button is clicked, which writes 1 or 0.
        RadioPairRow(4, 4, mode,
                     [this](std::uint32_t word) { return (word & 0xFF) == 1 ? rbPassthrough : rbMultiplexing; })
            .Unknown([this, mode]() mutable {
                mode.ShowUnknown();
                rbMultiplexingClick();
            }),
        Ipv4(8, edtservice_ip).Big(),
    };
}

std::optional<std::vector<std::string>> TfmD78::ReadList(std::uint8_t command)
{
    const std::uint8_t request[] = {0x47, 0x78, command};
    CUdpSocket socket;
    if (!socket.Open(GetIp(), GetPort()))
        return std::nullopt;
    socket.SetTimeout(waits.listMs);
    if (socket.Send(request, 3) != 3)
        return std::nullopt;
    TRecvPkts fragments;
    fragments.Attach(socket);
    const int n = fragments.Receive(request, 3, 3);
    if (n <= 0)
        return std::nullopt;
    return DecodeD78ProgramNames(ReplyBytes(fragments.Data(), static_cast<std::size_t>(n)));
}

void TfmD78::ReadProgramList()
{
    const std::optional<std::vector<std::string>> names = ReadList(0x13);
    listRead_ = names.has_value();
    cbav_seq->clear();
    // Nothing came: the list and the grid show no program, so no card can be
    // chosen, and Set sends the cards and the program as the unit gave them.
    if (!names) {
        DrawGrid1->ShowPrograms({});
        return;
    }
    for (std::size_t i = 0; i < names->size(); ++i)
        AddItemValue(cbav_seq, D78ProgramText(i, (*names)[i]), static_cast<int>(i + 1));
    DrawGrid1->ShowPrograms(*names);
}

void TfmD78::ShowProgramSelect(std::span<const std::uint8_t> bytes)
{
    // A program the list lacks (none, or past its end) shows unknown.
    ShowValue(cbav_seq, bytes[0] | (bytes[1] << 8));
}

void TfmD78::BuildProgramSelect(std::span<std::uint8_t> bytes) const
{
    // The operator's pick, else the unit's program as it gave it.
    const std::optional<int> value = KnownValue(cbav_seq);
    const auto word = static_cast<std::uint16_t>(value.value_or(0xFFFF));
    bytes[0] = static_cast<std::uint8_t>(word & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(word >> 8);
}

void TfmD78::btnGetPrgSelClick()
{
    const std::vector<std::string> names = ReadList(0x37).value_or(std::vector<std::string>{});
    static constexpr std::uint8_t kFlagsRequest[] = {0x47, 0x78, 0x27, 0x01};
    std::vector<std::uint8_t> reply(5 + kD78MaxPrograms + 1024, 0);
    const int n = UdpRequestBuf(GetIp(), GetPort(), kFlagsRequest, 4, reply.data(), static_cast<int>(reply.size()),
                                waits.itemMs);
    // Flags that were not echoed for every program would deselect the rest on
    // Set: without them each mark shows unknown (partly checked) until the
    // operator sets it, as does a flag byte no mark stands for.
    selectFlags_ = DecodeD78SelectFlags(Received(reply.data(), n), names.size());
    chkbPrgSel->clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(D78ProgramText(i, names[i]), chkbPrgSel);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(D78MarkOf(selectFlags_, i));
    }
    output_->Get();
    rbMultiplexingClick();
}

void TfmD78::btnSetPrgSelClick() { TellSetResult(WriteProgramSelect(), this); }

void TfmD78::CheckProgramMarks() const
{
    // A select names its program in one byte: a mark the operator set past
    // program 255 cannot reach the unit.
    for (int row = static_cast<int>(kD78MostSelectItems); row < chkbPrgSel->count(); ++row)
        if (chkbPrgSel->item(row)->checkState() != D78MarkOf(selectFlags_, static_cast<std::size_t>(row)))
            throw ConvertError(CatalogFormat(MsgId::FmtProgramMarkBeyondSelect, row + 1,
                                             static_cast<int>(kD78MostSelectItems)));
}

BlockBinding::SetResult TfmD78::WriteProgramSelect()
{
    CheckProgramMarks();
    // The bitrate converts before anything is sent.
    if (output_->HasLastRead())
        output_->Build(output_->LastRead());
    // Each program is selected on its own: a mark still unknown stays as the
    // unit has it, one the operator set goes out.
    const std::size_t items = static_cast<std::size_t>(chkbPrgSel->count());
    for (std::size_t k = 1; k <= std::min(items, kD78MostSelectItems); ++k) {
        const Qt::CheckState state = chkbPrgSel->item(static_cast<int>(k - 1))->checkState();
        if (state == Qt::PartiallyChecked)
            continue;
        std::uint8_t request[6] = {0x47, 0x78, static_cast<std::uint8_t>(state == Qt::Checked ? 0x25 : 0x26), 0x01,
                                   static_cast<std::uint8_t>(k), 0x01};
        std::uint8_t reply[64]{};
        const int n = UdpRequestBuf(GetIp(), GetPort(), request, 6, reply, static_cast<int>(sizeof reply),
                                    waits.itemMs);
        // A select the unit did not echo is not done; nothing more goes to it.
        if (!EchoMatches(reply, n, request, 4))
            return BlockBinding::SetResult::NoReply;
    }
    return output_->HasLastRead() ? output_->Set() : BlockBinding::SetResult::Sent;
}

void TfmD78::btnParseClick()
{
    static constexpr std::uint8_t kParseRequest[] = {0x47, 0x78, 0x21, 0x01};
    std::uint8_t reply[64]{};
    UdpRequestBuf(GetIp(), GetPort(), kParseRequest, 4, reply, static_cast<int>(sizeof reply), waits.parseMs);
    btnGetPrgSelClick();
}

void TfmD78::rbMultiplexingClick() { chkbPrgSel->setEnabled(rbMultiplexing->isChecked()); }

}  // namespace vek
