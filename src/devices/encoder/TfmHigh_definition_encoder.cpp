/*
 * Builds the page for unit type 0x61 on top of the shared encoder tabs, adding network, program
 * and E1 output controls and tying them to byte offsets in the 140-byte block. Construction only
 * registers the build step, and captions wait until it has run. Reading and writing go through the
 * base class, with a question put before a write. The unit's reported version then reshapes the
 * audio list, gain range and E1 group.
 */
#include "devices/encoder/TfmHigh_definition_encoder.h"

#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"
#include "platform/CatalogText.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/Prompts.h"
#include "widgets/TIPEdit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace vek {

namespace {

const TextValue kHdV1Layers[] = {{"layer1", 0}, {"layer2", 1}};
const TextValue kHdV2Layers[] = {{"MPEG1", 0}, {"AAC", 1}};

}  // namespace

TfmHigh_definition_encoder::TfmHigh_definition_encoder(QWidget* owner)
    : TfmHdEncoder(owner, kType, kBlockSize, "chkFilterNullPkt")
{
    setObjectName(QStringLiteral("fmHigh_definition_encoder"));
    // Set before the content is registered: version 1 spans -11 to 11 and version 2 spans 0 to 16,
    // so the widest range is -11 to 16.
    widestGainMax = 16;
    BuildContent([this] { BuildContentOf(); });
}

void TfmHigh_definition_encoder::BuildContentOf()
{
    // Has to come first, because the system grid, the button row, edtTrans_stream_id and
    // scbOutput_stream used below come from the base.
    BuildCommonContent();
    pnlIp = Named(new QWidget, "pnlIp");
    ipEdit = TIPEdit::CreateIn(pnlIp);
    pnlIp->setMinimumSize(160, 24);
    edtPort = Named(new QLineEdit, "edtPort");
    lblPort = Named(new QLabel, "lblPort");
    edtPrg_number = Named(new QLineEdit, "edtPrg_number");
    lblPrg_number = Named(new QLabel, "lblPrg_number");
    edtOrg_network_id = Named(new QLineEdit, "edtOrg_network_id");
    lblOrg_network_id = Named(new QLabel, "lblOrg_network_id");
    chkOut_Enable = Named(new QCheckBox, "chkOut_Enable");
    gbE1Out = Named(new QGroupBox, "gbE1Out");
    chkChannel1Out = Named(new QCheckBox, "chkChannel1Out");
    chkChannel2Out = Named(new QCheckBox, "chkChannel2Out");
    chkChannel3Out = Named(new QCheckBox, "chkChannel3Out");
    chkChannel4Out = Named(new QCheckBox, "chkChannel4Out");
    btnPsiEditor = Named(new QPushButton, "btnPsiEditor");

    AddSystemRow(Named(new QLabel(QStringLiteral("IP")), "lblIp"), pnlIp);
    AddSystemRow(lblPort, edtPort);
    AddSystemRow(lblPrg_number, edtPrg_number);
    AddSystemRow(lblOrg_network_id, edtOrg_network_id);
    auto* e1 = new QHBoxLayout(gbE1Out);
    for (QCheckBox* box : {chkChannel1Out, chkChannel2Out, chkChannel3Out, chkChannel4Out})
        e1->addWidget(box);
    AddSystemRow(chkOut_Enable, gbE1Out);
    ButtonBox()->insertWidget(0, btnPsiEditor);
    ConnectGuarded(btnPsiEditor, &QPushButton::clicked, this, &TfmHigh_definition_encoder::btnPsiEditorClick);

    // The shared rows leave room for this page's own: 18-19, then 104 to the end without a gap.
    // The last row starts at 136 and takes 4 bytes, which ends exactly at kBlockSize, 140.
    std::vector<BoundField> fields = CommonFields();
    fields.push_back(Integer(18, 2, edtPrg_number));
    fields.push_back(Ipv4(104, ipEdit).Big());
    fields.push_back(Integer(108, 2, edtPort));
    fields.push_back(HexNumber(110, 2, edtTrans_stream_id).Unpadded());
    fields.push_back(InvertedFlag(112, chkOut_Enable, 4));
    fields.push_back(InvertedFlag(116, chkChannel1Out, 4));
    fields.push_back(InvertedFlag(120, chkChannel2Out, 4));
    fields.push_back(InvertedFlag(124, chkChannel3Out, 4));
    fields.push_back(InvertedFlag(128, chkChannel4Out, 4));
    fields.push_back(Bar(132, 4, scbOutput_stream));
    fields.push_back(HexNumber(136, 4, edtOrg_network_id).Unpadded());
    Block().SetFields(std::move(fields));
    SetSideRows({.getOrder = {kGainGet, kTtlGet, kFilterGet}, .setOrder = {0x09, 0x06, 0x04}});
}

void TfmHigh_definition_encoder::LoadCaptions()
{
    // Until the content exists the labels are null, so the call is handed over to run again later
    // and this pass stops.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    LoadCommonCaptions(false);
    lblPort->setText(CatalogText(MsgId::Port));
    lblPrg_number->setText(CatalogText(MsgId::ProgramNumber));
    lblOrg_network_id->setText(CatalogText(MsgId::OriginalNetworkIdHex));
    gbE1Out->setTitle(QStringLiteral("E1Out"));
    chkOut_Enable->setText(QStringLiteral("IP Out"));
    int n = 1;
    for (QCheckBox* box : {chkChannel1Out, chkChannel2Out, chkChannel3Out, chkChannel4Out})
        box->setText(QStringLiteral("Out%1").arg(n++));
    btnPsiEditor->setText(QStringLiteral("PSI/SI Editor"));
    chkFilter->setText(QStringLiteral("Filter Null Pkt"));
}

BlockBinding::SetResult TfmHigh_definition_encoder::WriteUnit()
{
    // Anything but Yes: nothing goes out, and there is nothing to report.
    if (!ConfirmSend(this))
        return BlockBinding::SetResult::NotRead;
    // The base sends the side values as well as the block, so asking first means a refusal leaves
    // both untouched.
    return TfmHdEncoder::WriteUnit();
}

void TfmHigh_definition_encoder::ApplyDeviceVersion()
{
    // The frame's own address, not the tree's selection; no answer changes nothing.
    if (GetPort() <= 0)
        return;
    std::vector<std::uint8_t> reply(64, 0);
    const std::uint8_t request[] = {0x47, kCmdIdentity};
    const int n = UdpRequestBuf(GetIp(), GetPort(), request, 2, reply.data(), static_cast<int>(reply.size()),
                                IdentityTimeoutMs());
    // Cuts the buffer to the bytes received, so the decoder never sees the zero padding; a failed
    // request gives it an empty reply.
    reply.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::optional<DeviceIdentity> identity = DecodeIdentityReply(reply);
    // An undecodable reply counts as version 0 and, like an unknown version such as 3, leaves the
    // page as it stands.
    const int version = identity ? identity->version : 0;
    if (version != 1 && version != 2)
        return;
    // Saved because the list is refilled next. Both lists have two entries with values 0 and 1, so
    // index 1 moves from "layer2" to "AAC" with the same value.
    const int layer = cbAudioLayer->currentIndex();
    const bool second = version == 2;
    FillStrings(cbAudioLayer, second ? std::span<const TextValue>(kHdV2Layers) : std::span<const TextValue>(kHdV1Layers));
    {
        const QSignalBlocker quiet(cbAudioLayer);
        cbAudioLayer->setCurrentIndex(layer);
    }
    // A known gain of -5 falls outside version 2's range and becomes unknown.
    SetGainRange(second ? 0 : -11, second ? 16 : 11);
    lblAudioLayer->setEnabled(second);
    cbAudioLayer->setEnabled(second);
    // Only hides the group; its four boxes keep their rows in the block.
    gbE1Out->setVisible(!second);
}

void TfmHigh_definition_encoder::btnPsiEditorClick() { ShowPsiEditor(QString::fromStdString(GetIp()), 2); }

TfmDev* CreateHdEncoderFrame(QWidget* owner) { return new TfmHigh_definition_encoder(owner); }

}  // namespace vek
