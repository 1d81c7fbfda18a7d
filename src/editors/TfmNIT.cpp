/*
 * Adds a satellite list, file saving and a direct send to the shared NIT list frame. The
 * constructor slips its widgets into the layouts the base has already built, and the overrides
 * tell the base which list has the focus, which lists to enable and which version comes next.
 * Sending builds the packets through the base, puts a nine-byte head before them and waits for one
 * reply from the unit at DevIp.
 */
#include "editors/TfmNIT.h"

#include "core/DeviceLink.h"
#include "core/Selection.h"
#include "editors/EditorText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace vek {

namespace {

int g_nitVersion = 0;  // shared by every TfmNIT; not saved

}  // namespace

void TfmNIT::ResetVersionCounter() { g_nitVersion = 0; }

TfmNIT::TfmNIT(QWidget* parent)
    : TNitListFrame(parent, true),
      gbSatellite(Named(new QGroupBox(QStringLiteral("QPSK"), this), "gbSatellite")),
      lvSatellite(Named(new QTreeWidget(gbSatellite), "lvSatellite")),
      btnQPSK_Add(AddButton("btnQPSK_Add")),
      btnNitSave(AddButton("btnNitSave")),
      rbToCh1(Named(new QCheckBox(QStringLiteral("到A通道"), this), "rbToCh1")),
      rbToCh2(Named(new QCheckBox(QStringLiteral("到B通道"), this), "rbToCh2"))
{
    setObjectName(QStringLiteral("fmNIT1"));
    lvSatellite->setRootIsDecorated(false);
    // Matches the five header labels that LoadCaptions sets.
    lvSatellite->setColumnCount(5);
    lvSatellite->setSelectionMode(QAbstractItemView::SingleSelection);
    lvSatellite->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list and both channel boxes stay off until SetListsEnabled(true).
    lvSatellite->setEnabled(false);
    lvSatellite_ = lvSatellite;
    rbToCh1->setChecked(true);
    rbToCh1->setEnabled(false);
    rbToCh2->setEnabled(false);

    (new QVBoxLayout(gbSatellite))->addWidget(lvSatellite);
    // The casts rely on the base giving the frame a QVBoxLayout and pnlButtons a QHBoxLayout.
    auto* body = static_cast<QVBoxLayout*>(layout());
    body->insertWidget(body->indexOf(pnlButtons), gbSatellite, 1);
    auto* buttons = static_cast<QHBoxLayout*>(pnlButtons->layout());
    // The order matters: Add goes in at 2, then Save at 1 pushes it on to 3.
    buttons->insertWidget(2, btnQPSK_Add);
    buttons->insertWidget(1, btnNitSave);
    buttons->addWidget(rbToCh1);
    buttons->addWidget(rbToCh2);

    ConnectGuarded(btnQPSK_Add, &QPushButton::clicked, this, &TfmNIT::btnQPSK_AddClick);
    ConnectGuarded(btnNitSave, &QPushButton::clicked, this, &TfmNIT::btnNitSaveClick);
    ConnectGuarded(btnSend, &QPushButton::clicked, this, &TfmNIT::btnSendClick);
}

void TfmNIT::LoadCaptions()
{
    LoadSharedCaptions();
    btnQPSK_Add->setText(CatalogText(MsgId::Add));
    btnNitSave->setText(CatalogText(MsgId::Save));
    chkDesc->setText(CatalogText(MsgId::InsertPrivateDescription));
    rbToCh1->setText(CatalogText(MsgId::ToAChannel));
    rbToCh2->setText(CatalogText(MsgId::ToBChannel));
    lvCable->setHeaderLabels(CatalogTexts({MsgId::TsId, MsgId::OriginalNetworkIdHex, MsgId::FrequencyMhz,
                                           MsgId::SymbolRate, MsgId::Constellation}));
    lvSatellite->setHeaderLabels(CatalogTexts({MsgId::TsId, MsgId::OriginalNetworkIdHex, MsgId::FrequencyGhz,
                                               MsgId::SymbolRate, MsgId::Polarization}));
}

std::uint8_t TfmNIT::NextVersion()
{
    // The version has five bits, so 31 is followed by 0; the first one after a reset is 1.
    g_nitVersion = (g_nitVersion + 1) % 32;
    return static_cast<std::uint8_t>(g_nitVersion);
}

QTreeWidget* TfmNIT::TargetList() const
{
    if (lvCable->hasFocus())
        return lvCable;
    if (lvSatellite->hasFocus())
        return lvSatellite;
    // With the focus elsewhere there is no target, so callers must handle null.
    return nullptr;
}

void TfmNIT::SetListsEnabled(bool enabled)
{
    TNitListFrame::SetListsEnabled(enabled);
    lvSatellite->setEnabled(enabled);
    rbToCh1->setEnabled(enabled);
    rbToCh2->setEnabled(enabled);
}

void TfmNIT::btnQPSK_AddClick() { AddRow(true); }

void TfmNIT::btnNitSaveClick() { SaveFile(); }

void TfmNIT::btnSendClick()
{
    // The packets are written from byte 9 on, leaving room for the head, which needs their length.
    std::array<std::uint8_t, 9 + kPacketRoom> datagram{};
    const int p = BuildNitPackets(std::span(datagram).subspan(9));
    // The length goes low byte first: two packets of 188 bytes give p = 376, sent as 78 01.
    const std::uint8_t head[9] = {0x47, 0x47, 0x02, static_cast<std::uint8_t>(rbToCh1->isChecked() ? 0x07 : 0x08),
                                  0x00, 0x01, 0x00, static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8)};
    std::copy(std::begin(head), std::end(head), datagram.begin());

    CUdpSocket socket;
    bool answered = false;
    if (socket.Open(DevIp, GetCurDevPort())) {
        socket.SetTimeout(replyTimeoutMs_);
        std::array<std::uint8_t, 2048> reply{};
        // Recv is reached only after a complete send; a reply of at least one byte counts as the
        // answer.
        answered = socket.Send(datagram.data(), 9 + p) == 9 + p && socket.Recv(reply.data(), int(reply.size())) > 0;
    }
    socket.Close();
    if (!answered)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

}  // namespace vek
