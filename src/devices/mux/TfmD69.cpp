/*
 * Runs the gateway multiplexer's frame: a mux page with an input and an output program tree,
 * shared setting, remote and monitor pages, and a NIT editor whose packets leave as a single
 * datagram. The mux buttons pass the work to model_ and then repaint the node images, as the model
 * may have changed the trees. Program lists are read by button only; showing the frame reads just
 * the IP settings. A change of address resets both trees, because their positions belong to one
 * unit.
 */
#include "devices/mux/TfmD69.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "devices/mux/GatewayMuxMul.h"
#include "devices/mux/GatewayMuxRemotePage.h"
#include "devices/mux/IpDecoderMul.h"
#include "editors/TfmNIT.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TreeHelpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {
namespace {

constexpr std::size_t kTsPacketBytes = 188;
constexpr std::size_t kNitHeadBytes = 4;

// Edit triggers are off so that a double click on a node does not open its text for editing.
QTreeWidget* GatewayMuxTree(const char* name)
{
    auto* tree = Named(new QTreeWidget, name);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return tree;
}

// The texts come in node order: twelve IP inputs, then the ASI input as the thirteenth. The output
// tree has twelve nodes and no ASI.
QStringList GatewayInputNodeTexts()
{
    QStringList texts;
    for (int n = 1; n <= 12; ++n)
        texts << QStringLiteral("IP CH%1").arg(n);
    texts << QStringLiteral("ASI CH1");
    return texts;
}

QStringList GatewayOutputNodeTexts()
{
    QStringList texts;
    for (int n = 1; n <= 12; ++n)
        texts << QStringLiteral("CH%1").arg(n);
    return texts;
}

}  // namespace

// Puts a four-byte head before the packets, its last byte the packet count. One packet of 188
// bytes gives count 1 and 192 bytes in all. An empty result means refusal: no packets, too many,
// or a length that is no multiple of 188, such as 200. The count must fit in one byte, so
// kMaxNitPackets may not exceed 255.
std::vector<std::uint8_t> GatewayMuxNitDatagram(std::span<const std::uint8_t> packets)
{
    const std::size_t count = packets.size() / kTsPacketBytes;
    if (count == 0 || packets.size() % kTsPacketBytes != 0 || count > std::size_t(TfmD69::kMaxNitPackets))
        return {};
    std::vector<std::uint8_t> out = {0x47, TfmD69::kTypeCode, 0x0E, static_cast<std::uint8_t>(count)};
    out.insert(out.end(), packets.begin(), packets.end());
    return out;
}

TfmD69::TfmD69(QWidget* owner) : TfmDev(owner)
{
    setObjectName(QStringLiteral("fmD69"));
    DevType = kTypeCode;
    BuildContent([this] { BuildPages(); });
}

TfmD69::~TfmD69()
{
    // Its pages belong to the tab control; the page object itself is ours,
    // gone while the controls it binds still exist.
    delete remote;
}

void TfmD69::BuildPages()
{
    pgcIpDecoder = NewNamed<QTabWidget>(this, "pgcIpDecoder");
    (new QVBoxLayout(this))->addWidget(pgcIpDecoder);
    tabMul = BuildMuxPage();
    pgcIpDecoder->addTab(tabMul, QStringLiteral("Mux "));
    ipSetting = new IpSettingPage(*this, kGatewayMuxInputs, nullptr);
    tabIpSetting = AddTabHolding(pgcIpDecoder, "tabIpSetting", QStringLiteral("IP Setting"), ipSetting);
    remote = new GatewayMuxRemotePage(*this, nullptr);
    tbsRemoteParameters =
        AddTabHolding(pgcIpDecoder, "tbsRemoteParameters", QStringLiteral("Remote Parameters"), remote->RemoteParameters());
    AddTabHolding(pgcIpDecoder, "tabTransparentTransmit", QStringLiteral("Transparent"), remote->Transparent());
    monitor = new IpInputMonitor(*this, kGatewayMuxInputs, nullptr);
    tabMonitor = AddTabHolding(pgcIpDecoder, "tabMonitor", QStringLiteral("Realtime Monitor"), monitor);
    BuildNitPage();

    monitor->InitMonitor();
    // The model works on the two trees from BuildMuxPage(), so it is made after that page;
    // RebuildTrees() then gives them their channel nodes.
    model_ = std::make_unique<TD69Mul>(*this, tvInputProgram, tvOut1Program, this);
    RebuildTrees();
    pgcIpDecoder->setCurrentWidget(tabMul);
}

// Trees and buttons are made without a parent, and LayOutDecoderMuxPage() places them. Each button
// is connected to a handler of the frame, not to the model, so that the repaint follows.
QWidget* TfmD69::BuildMuxPage()
{
    auto* page = Named(new QWidget, "tabMul");
    xx = Named(new QGroupBox(page), "xx");
    tvInputProgram = GatewayMuxTree("tvInputProgram");
    tvOut1Program = GatewayMuxTree("tvOut1Program");
    btnRefreshInput = NamedButton(nullptr, "btnRefreshInput", "Refresh Input");
    btnRefreshOut = NamedButton(nullptr, "btnRefreshOut", "Refresh Output");
    btnSelectPrg = NamedButton(nullptr, "btnSelectPrg", "Select Program >");
    btnUnSelect = NamedButton(nullptr, "btnUnSelect", "Cancel Program");
    btnModifPrg = NamedButton(nullptr, "btnModifPrg", "Modify Program");
    const DecoderTimeoutControls timeoutControls = NewDecoderTimeoutControls(nullptr);
    lblInputRefreshTimeOut = timeoutControls.lblInputRefreshTimeOut;
    edtTransMux_Timeout = timeoutControls.edtTransMux_Timeout;

    LayOutDecoderMuxPage(page, xx, tvInputProgram, tvOut1Program, {btnRefreshInput, btnRefreshOut, btnSelectPrg, btnUnSelect, btnModifPrg}, timeoutControls);

    ConnectGuarded(btnRefreshInput, &QPushButton::clicked, this, &TfmD69::btnRefreshInputClick);
    ConnectGuarded(btnRefreshOut, &QPushButton::clicked, this, &TfmD69::btnRefreshOutClick);
    ConnectGuarded(btnSelectPrg, &QPushButton::clicked, this, &TfmD69::btnSelectPrgClick);
    ConnectGuarded(btnUnSelect, &QPushButton::clicked, this, &TfmD69::btnUnSelectClick);
    ConnectGuarded(btnModifPrg, &QPushButton::clicked, this, &TfmD69::btnModifPrgClick);
    return page;
}

void TfmD69::BuildNitPage()
{
    fmNIT1 = new TfmNIT(nullptr);
    tabNitParameters = AddTabHolding(pgcIpDecoder, "tabNitParameters", QStringLiteral("Nit Parameters"), fmNIT1);
    // One output: the editor's channel choice does not apply.
    fmNIT1->rbToCh2->hide();
    // Removes the connections whose receiver is the editor itself. Without this, one press would
    // run the editor's own sending as well as the frame's.
    QObject::disconnect(fmNIT1->btnSend, &QPushButton::clicked, fmNIT1, nullptr);
    ConnectGuarded(fmNIT1->btnSend, &QPushButton::clicked, this, &TfmD69::fmNIT1btnSendClick);
}

// Reads only the channel that the current node belongs to. If ChannelOfNode() gives no positive
// number, nothing is requested and only the images are repainted.
void TfmD69::btnRefreshInputClick()
{
    const int n = ChannelOfNode(tvInputProgram->currentItem());
    if (n > 0)
        model_->RefreshInput(true, n);
    PaintTrees();
}

void TfmD69::btnRefreshOutClick()
{
    model_->RefreshOutputs();
    PaintTrees();
}

void TfmD69::btnSelectPrgClick()
{
    model_->SelectProgram();
    PaintTrees();
}

void TfmD69::btnUnSelectClick()
{
    model_->UnselectProgram();
    PaintTrees();
}

void TfmD69::btnModifPrgClick()
{
    model_->ModifyProgram();
    PaintTrees();
}

// Evaluated at each send. A cap of zero or less, or one not below kNitReplyTimeoutMs, leaves the
// normal wait, so a cap can shorten it but never lengthen it.
int TfmD69::NitTimeout() const { return capMs_ > 0 && capMs_ < kNitReplyTimeoutMs ? capMs_ : kNitReplyTimeoutMs; }

// Takes the packets from the editor, wraps them and sends them to the unit. If the editor builds
// nothing, the method ends without a message of its own.
void TfmD69::fmNIT1btnSendClick()
{
    std::vector<std::uint8_t> packets(2 * TfmNIT::kPacketRoom);
    const int length = fmNIT1->BuildNitPackets(packets);
    if (length <= 0)
        return;
    // Only the first length bytes are passed on. The buffer is larger and filled with zeros, which
    // would otherwise count as packets.
    const std::vector<std::uint8_t> datagram = GatewayMuxNitDatagram(std::span(packets).first(std::size_t(length)));
    if (datagram.empty()) {
        ShowMessage(CatalogFormat(MsgId::FmtNitMustFitPackets, kMaxNitPackets), this);
        return;
    }
    // The answer is awaited but not examined.
    std::array<std::uint8_t, 2048> reply{};
    UdpRequestBuf(GetIp(), GetPort(), datagram.data(), int(datagram.size()), reply.data(), int(reply.size()),
                  NitTimeout());
}

// Puts both trees back to their root and channel nodes and paints them afterwards, since the new
// nodes have no images yet.
void TfmD69::RebuildTrees()
{
    BuildGatewayMuxTree(tvInputProgram, QStringLiteral("Input Program Information"), GatewayInputNodeTexts());
    BuildGatewayMuxTree(tvOut1Program, QStringLiteral("Output Program Information"), GatewayOutputNodeTexts());
    PaintTrees();
}

void TfmD69::PaintTrees()
{
    PaintNodeImages(tvInputProgram, images_);
    PaintNodeImages(tvOut1Program, images_);
}

// May be called before the trees exist; the list is then only kept, and RebuildTrees() paints with
// it later.
void TfmD69::SetImageList(const TImageList* images)
{
    images_ = images;
    if (ContentBuilt())
        PaintTrees();
}

void TfmD69::LoadCaptions()
{
    // The editor, the remote page and the timeout edit are all used below, so the call waits until
    // the content is built.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    fmNIT1->LoadCaptions();
    remote->LoadCaptions();
    ShowDecoderTimeout(edtTransMux_Timeout);
    pgcIpDecoder->setCurrentWidget(tabMul);
}

// Showing the frame does not rebuild the trees, so programs listed earlier for the same unit are
// still there. A showing while offline is noted in unreadSinceShown_ and made up for once, on the
// first reactivation that finds the unit online.
void TfmD69::SetActive(bool active)
{
    if (active)
        EnsureContent();
    // The base class goes first, so that IsReactivation() answers for this call and not for the
    // one before.
    TfmDev::SetActive(active);
    // The monitor re-activates the shown frame whenever a unit comes online:
    // the trees and the edited rows stay; a unit that was offline when its
    // page showed is read now that it is online.
    if (IsReactivation()) {
        if (unreadSinceShown_ && IsDeviceOnline()) {
            unreadSinceShown_ = false;
            ReadOnActivation();
        }
        return;
    }
    unreadSinceShown_ = active && !IsDeviceOnline();
    if (!active || !IsDeviceOnline())
        return;
    ReadOnActivation();
}

// Covers only the addresses and the unicast setting.
void TfmD69::ReadOnActivation()
{
    ipSetting->btnGetIps->click();
    ipSetting->gbUnicastSetting->btnGet->click();
}

// The monitor is the only page polled, and only while its tab is in front and the unit is online.
void TfmD69::RefreshStatus()
{
    if (ContentBuilt() && IsDeviceOnline() && pgcIpDecoder->currentWidget() == tabMonitor)
        monitor->MonitorTick();
}

void TfmD69::OnAddressChanged(bool changed)
{
    // The base class takes the change first, so that GetIp() below gives the address now in force.
    // The NIT editor gets it even when changed is false.
    TfmDev::OnAddressChanged(changed);
    if (ContentBuilt())
        fmNIT1->SetDeviceIp(GetIp());
    // Another unit's programs, remote parameters and PID pass lists are
    // neither shown nor sent here: a tree position is only good for its unit.
    if (changed && ContentBuilt()) {
        RebuildTrees();
        remote->Forget();
    }
}

void TfmD69::SetTimeoutCap(int ms)
{
    // Kept for NitTimeout(), as the NIT send is made by the frame itself; the pages below get the
    // cap directly and need the content built first.
    capMs_ = ms;
    EnsureContent();
    model_->SetTimeoutCap(ms);
    ipSetting->SetTimeoutCap(ms);
    monitor->SetTimeoutCap(ms);
    remote->SetTimeoutCap(ms);
}

TfmDev* CreateD69Frame(QWidget* owner) { return new TfmD69(owner); }

}  // namespace vek
