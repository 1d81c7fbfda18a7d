/*
 * Runs the frame of a 4-channel multiplexing encoder, with a general tab, one tab per channel, a
 * mux tab and a live bitrate monitor. The Member settings carry the differences between devices,
 * so TfmD87 reuses the whole frame with other limits, another channel page and fewer queries.
 * Controls are built first, and the block fields and side rows are then bound to them. Calls that
 * can come before the content exists either pass through AfterContent or test for it. Reading and
 * writing the block is left to TfmBlockFrame, while identity and monitor requests go out through
 * Ask.
 */
#include "devices/encoder/TfmD66Encoder.h"

#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "devices/encoder/EncoderMulPage.h"
#include "devices/encoder/PacketRateReply.h"
#include "devices/encoder/TfmD66EncoderCh.h"
#include "platform/CatalogText.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TfmMonitor1Out.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// Indexed by channel like tabCH and pages_, so the order here is the order of the tabs.
constexpr MsgId kD66ChannelTexts[] = {MsgId::Channel1, MsgId::Channel2, MsgId::Channel3, MsgId::Channel4};
// Start of four 4-byte values, one per channel, at 436, 440, 444 and 448. BlockFields binds them
// just for blocks that reach beyond this offset.
constexpr std::size_t kOutputResolutionsAt = 436;

// The read request and the write header differ in the third byte alone, 01 to get and 02 to set.
BlockExchange MuxEncoderExchange(int type, std::size_t blockSize)
{
    const auto t = static_cast<std::uint8_t>(type);
    return {.getRequest = {0x47, t, 0x01}, .setHeader = {0x47, t, 0x02}, .blockSize = blockSize};
}

}  // namespace

TfmD66Encoder::TfmD66Encoder(QWidget* owner)
    : TfmD66Encoder(owner, {.type = kType,
                            .blockSize = kBlockSize,
                            .outputBitrateMax = 299000,
                            .makePage = [](QWidget* tab) { return new TfmD66EncoderCh(tab); },
                            .identityLayouts = true,
                            .rereadAfterModify = true})
{
}

// The base class is initialised before member_, so it reads type and blockSize before the move
// empties the parameter. From the body on, use member_ and not member.
TfmD66Encoder::TfmD66Encoder(QWidget* owner, Member member)
    : TfmBlockFrame(owner, member.type, member.type, MuxEncoderExchange(member.type, member.blockSize)),
      member_(std::move(member))
{
    setObjectName(member_.identityLayouts ? QStringLiteral("fmD66Encoder") : QStringLiteral("fmD87"));
    Side().timeoutMs = 500;
    // The order matters: BlockFields and SideRows collect pointers to widgets that BuildControls
    // creates.
    BuildContent([this] {
        BuildControls();
        Block().SetFields(BlockFields());
        Side().SetRows(SideRows());
    });
}

// Creates the widgets, puts them on their tabs and connects the signals last. The general fields
// get their parent from the form layout on tabCommon.
void TfmD66Encoder::BuildControls()
{
    pgc = Named(new QTabWidget(this), "pgc");
    tabCommon = Named(new QWidget, "tabCommon");
    tabMul = Named(new QWidget, "tabMul");
    tabMonitor = Named(new QWidget, "tabMonitor");
    lblIp = Named(new QLabel, "lblIp");
    pnlIp = Named(new QWidget, "pnlIp");
    ipEdit = TIPEdit::CreateIn(pnlIp);
    pnlIp->setMinimumSize(160, 24);
    lblPort = Named(new QLabel, "lblPort");
    edtPort = Named(new QLineEdit, "edtPort");
    lblorg_network_id = Named(new QLabel, "lblorg_network_id");
    edtorg_network_id = Named(new QLineEdit, "edtorg_network_id");
    lblTrans_stream_id = Named(new QLabel, "lblTrans_stream_id");
    edtTrans_stream_id = Named(new QLineEdit, "edtTrans_stream_id");
    lblOutput_stream = Named(new QLabel, "lblOutput_stream");
    pnlOutput_stream = Named(new QWidget, "pnlOutput_stream");
    pnlOutput_stream->setMinimumSize(260, 24);
    scbOutput_stream = Named(new TExtrScrollBar, "scbOutput_stream");
    scbOutput_stream->SetParent(pnlOutput_stream);
    scbOutput_stream->SetMin(0);
    // The upper limit depends on the device: 299000 for the D66, 99999 for the D87.
    scbOutput_stream->SetMax(member_.outputBitrateMax);
    chkSDT_insert = Named(new QCheckBox, "chkSDT_insert");
    // Hidden from the operator but still bound at byte 434, so the flag remains part of the block.
    chkSDT_insert->setVisible(false);
    chkIp_out_enable = Named(new QCheckBox, "chkIp_out_enable");
    Label1 = Named(new QLabel(QStringLiteral("IP TTL")), "Label1");
    CsedtTTL = Named(new QSpinBox, "CsedtTTL");
    CsedtTTL->setRange(0, 255);
    btnPsiEditor = Named(new QPushButton, "btnPsiEditor");
    fmMonitor = Named(new TfmMonitor1Out, "fmMonitor");
    mux = new EncoderMulPage(*this, {.type = static_cast<std::uint8_t>(member_.type)}, tabMul);
    // The program edit may change what the block holds.
    if (member_.rereadAfterModify)
        mux->afterModify = [this] { btnGetClick(); };

    auto* common = new QFormLayout(tabCommon);
    common->addRow(lblIp, pnlIp);
    common->addRow(lblPort, edtPort);
    common->addRow(lblorg_network_id, edtorg_network_id);
    common->addRow(lblTrans_stream_id, edtTrans_stream_id);
    common->addRow(lblOutput_stream, pnlOutput_stream);
    common->addRow(Label1, CsedtTTL);
    common->addRow(chkIp_out_enable);
    common->addRow(chkSDT_insert);
    common->addRow(btnPsiEditor);
    pgc->addTab(tabCommon, QString());

    static constexpr const char* kTabNames[] = {"tabCH1", "tabCH2", "tabCH3", "tabCH4"};
    static constexpr const char* kPageNames[] = {"fmD66EncoderCh1", "fmD66EncoderCh2", "fmD66EncoderCh3",
                                                 "fmD66EncoderCh4"};
    // makePage decides the class of the channel page; the frame itself uses just the
    // TfmD66EncoderCh interface, which lets the D87 supply a page of its own.
    for (std::size_t n = 0; n < kChannels; ++n) {
        tabCH[n] = Named(new QWidget, kTabNames[n]);
        pages_[n] = Named(member_.makePage(tabCH[n]), kPageNames[n]);
        (new QVBoxLayout(tabCH[n]))->addWidget(pages_[n]);
        pgc->addTab(tabCH[n], QString());
    }
    (new QVBoxLayout(tabMul))->addWidget(mux);
    pgc->addTab(tabMul, QString());
    (new QVBoxLayout(tabMonitor))->addWidget(fmMonitor);
    pgc->addTab(tabMonitor, QString());
    // Compares the page widget and not the index, so tabs can be added or moved without touching
    // this handler.
    connect(pgc, &QTabWidget::currentChanged, this, Guarded([this](int index) {
                if (pgc->widget(index) == tabMonitor)
                    tabMonitorShow();
            }));
    connect(btnPsiEditor, &QPushButton::clicked, this, Guarded([this] { btnPsiEditorClick(); }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc, 1);
    layout->addLayout(ButtonRow({btnGet, btnSet}));
}

// The channel records come first, one after the other, and the settings common to all channels
// start at byte 416. The rows point at live controls, so BuildControls must have run.
std::vector<BoundField> TfmD66Encoder::BlockFields() const
{
    std::vector<BoundField> fields;
    for (std::size_t n = 0; n < kChannels; ++n) {
        // A page gives offsets within its own record; channel n moves them up by n whole records.
        std::vector<BoundField> record = Shifted(pages_[n]->RecordFields(), n * TfmD66EncoderCh::kRecordSize);
        fields.insert(fields.end(), record.begin(), record.end());
    }
    const std::vector<BoundField> common = {
        Bar(416, 4, scbOutput_stream),
        InvertedFlag(420, chkIp_out_enable, 4),
        Ipv4(424, ipEdit).Big(),
        Integer(428, 2, edtPort),
        HexNumber(430, 2, edtorg_network_id).Unpadded(),
        HexNumber(432, 2, edtTrans_stream_id).Unpadded(),
        InvertedFlag(434, chkSDT_insert),
        };
    fields.insert(fields.end(), common.begin(), common.end());
    // A shorter block has no room for these values, and rows past its end must not be bound. The
    // third channel's list (n = 2) is at 436 + 8 = 444. With no item selected the list writes -1.
    if (member_.blockSize > kOutputResolutionsAt)
        for (std::size_t n = 0; n < kChannels; ++n)
            fields.push_back(
                ListValue(kOutputResolutionsAt + 4 * n, pages_[n]->cbOUTresolution, 4).NoneWrites(-1));
    return fields;
}

// Values that are exchanged with their own commands beside the block: profile and level with 60
// and 61, the TTL with 08 and 09.
std::vector<SideRow> TfmD66Encoder::SideRows() const
{
    std::vector<QWidget*> profileLevels;
    // The order is the order of the words on the wire: profile then level of channel 1, then the
    // same for channel 2 and so on.
    for (TfmD66EncoderCh* page : pages_) {
        profileLevels.push_back(page->cbH264_profile);
        profileLevels.push_back(page->cbH264_level);
    }
    const auto t = static_cast<std::uint8_t>(member_.type);
    std::vector<SideRow> rows;
    if (member_.identityLayouts)
        rows.push_back(SideWords({0x47, t, 0x60}, {0x47, t, 0x61}, profileLevels));
    // The TTL is a single unsigned byte, matching the 0 to 255 range of its spin box, and goes
    // through the selected unit's port.
    rows.push_back(
        SideBytes({0x47, t, 0x08}, {0x47, t, 0x09}, {CsedtTTL}).Unsigned().Through(BlockExchange::Port::SelectedUnit));
    return rows;
}

// The base class updates the active state first, since IsActive and ActivationReads are asked
// afterwards.
void TfmD66Encoder::SetActive(bool active)
{
    TfmDev::SetActive(active);
    // The layout comes before the values it lists.
    if (member_.identityLayouts && IsActive() && IsDeviceOnline())
        UpdateModelFeatures();
    if (ActivationReads())
        ReadUnit();
}

// If the controls do not exist yet, AfterContent takes the call over and the lambda repeats it
// later; going on would use unset pointers.
void TfmD66Encoder::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    fmMonitor->LoadCaptions();
    pgc->setTabText(pgc->indexOf(tabCommon), CatalogText(MsgId::GeneralParameters));
    for (std::size_t n = 0; n < kChannels; ++n)
        pgc->setTabText(pgc->indexOf(tabCH[n]), CatalogText(kD66ChannelTexts[n]));
    // With identityLayouts off, this title and the address caption below are fixed English texts
    // instead of catalog ones.
    pgc->setTabText(pgc->indexOf(tabMul), member_.identityLayouts ? CatalogText(MsgId::Mux) : QStringLiteral("Mux"));
    pgc->setTabText(pgc->indexOf(tabMonitor), CatalogText(MsgId::RealtimeMonitor));
    lblIp->setText(member_.identityLayouts ? CatalogText(MsgId::IpAddress) : QStringLiteral("Output Ip Address"));
    lblPort->setText(CatalogText(MsgId::Port));
    lblorg_network_id->setText(CatalogText(MsgId::OriginalNetworkIdHex));
    lblTrans_stream_id->setText(CatalogText(MsgId::TransportStreamIdHex));
    lblOutput_stream->setText(CatalogText(MsgId::OutputBitrate) + CatalogText(MsgId::Kbps).trimmed());
    chkSDT_insert->setText(CatalogText(MsgId::SdtInsertion));
    chkIp_out_enable->setText(CatalogText(MsgId::IpOutputEnable));
    for (TfmD66EncoderCh* page : pages_)
        page->LoadCaptions();
    pgc->setCurrentIndex(0);
    btnPsiEditor->setText(CatalogText(MsgId::PsiSiEditor));
    LoadButtonCaptions();
    mux->InitMuxPage();
}

// AfterShowRecord works on what the base class has just put into the controls, so it must follow a
// successful read. After a failed one the pages are left alone.
bool TfmD66Encoder::ReadUnit()
{
    if (!TfmBlockFrame::ReadUnit())
        return false;
    for (TfmD66EncoderCh* page : pages_)
        page->AfterShowRecord();
    return true;
}

// Polls the output rate just while the monitor tab is in front, so the other tabs cause no monitor
// traffic.
void TfmD66Encoder::RefreshStatus()
{
    if (!ContentBuilt())
        return;
    if (member_.identityLayouts)
        UpdateModelFeatures();
    if (pgc->currentWidget() == tabMonitor)
        PollMonitor();
}

void TfmD66Encoder::UpdateModelFeatures()
{
    // detail begins at identity byte 8, so indexes 4 to 7 are bytes 12 to 15. They form two words,
    // low byte first, and both must match for the unit to count as one without a multiplexer.
    const std::optional<DeviceIdentity> identity =
        DecodeIdentityReply(Ask(GetPort(), {0x47, kCmdIdentity}, IdentityTimeoutMs()));
    // Identity bytes 12-15 of the 28 behind the echo.
    const bool noMux = identity && (identity->detail[4] | identity->detail[5] << 8) == kNoMuxWord12 &&
                       (identity->detail[6] | identity->detail[7] << 8) == kNoMuxWord14;
    // The mux tab and the output bitrate go together: a unit without a multiplexer has neither to
    // set.
    pgc->setTabVisible(pgc->indexOf(tabMul), !noMux);
    lblOutput_stream->setEnabled(!noMux);
    scbOutput_stream->setEnabled(!noMux);
    // A lost reply is no version: the layouts and what they show stay.
    if (!identity)
        return;
    // A refilled list shows the unit's value again, or unknown when its new
    // items carry none: their first item never stands for the unit's.
    for (TfmD66EncoderCh* page : pages_)
        if (page->ApplyVersionLayout(identity->version))
            Block().ShowAgain({page->rgResolution, page->cbOUTresolution});
}

// A missing or malformed reply is charted as 0 programs and 0 kbit/s, so an interruption shows as
// a drop and the time axis keeps moving.
void TfmD66Encoder::PollMonitor()
{
    const auto t = static_cast<std::uint8_t>(member_.type);
    const std::optional<OutputSample> sample = DecodePacketRateReply(Ask(GetPort(), {0x47, t, 0x03}, monitorTimeoutMs), t);
    const OutputSample shown = sample.value_or(OutputSample{});
    fmMonitor->AddSample(shown.programs, shown.kbps);
}

// Each switch to the tab starts a new chart, as no samples were taken while another tab was in
// front.
void TfmD66Encoder::tabMonitorShow() { fmMonitor->ResetChart(); }

void TfmD66Encoder::btnPsiEditorClick() { ShowPsiEditor(QString::fromStdString(GetIp()), 2); }

// Drops what was learned from the previous unit: the program list, the monitor's data and the
// state of the channel pages. The pointer tests are needed because the address can change before
// the controls are built.
void TfmD66Encoder::OnAddressChanged(bool changed)
{
    TfmBlockFrame::OnAddressChanged(changed);
    if (changed && mux)
        mux->Helper().ForgetPrograms();
    if (changed && fmMonitor)
        fmMonitor->Forget();
    if (changed && ContentBuilt())
        for (TfmD66EncoderCh* page : pages_)
            page->ShowNoUnit();
}

// A deferred call keeps the bare pointer, so the image list has to live until the content is
// built. A null list is still passed to the mux page, but leaves the tab icons as they are.
void TfmD66Encoder::SetImageList(const TImageList* images)
{
    if (AfterContent([this, images] { SetImageList(images); }))
        return;
    mux->Helper().SetImages(images);
    if (!images)
        return;
    // An index past the end gives an empty icon, so a short image list is harmless.
    auto icon = [images](int i) { return i < images->size() ? images->at(i) : QIcon(); };
    for (int i = 0; i < pgc->count(); ++i)
        pgc->setTabIcon(i, icon(pgc->widget(i) == tabMonitor ? 14 : 13));
    for (TfmD66EncoderCh* page : pages_)
        for (int i = 0; i < page->pgcParam->count(); ++i)
            page->pgcParam->setTabIcon(i, icon(10 + i));
}

// One request and its reply over UDP, cut to the bytes received. A negative port, a timeout or an
// error all give an empty vector, which the decoders reject by its size, so callers need no
// separate error path.
std::vector<std::uint8_t> TfmD66Encoder::Ask(int port, const std::vector<std::uint8_t>& request,
                                              int timeoutMs) const
{
    constexpr std::size_t kReplyRoom = 1056;
    if (port < 0)
        return {};
    std::vector<std::uint8_t> reply(kReplyRoom, 0);
    const int n = UdpRequestBuf(GetIp(), port, request.data(), static_cast<int>(request.size()), reply.data(),
                                static_cast<int>(reply.size()), timeoutMs);
    // The buffer starts out full of zeros; without the cut, a short reply would pass the length
    // checks with zeros as data.
    reply.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return reply;
}

TfmDev* CreateD66EncoderFrame(QWidget* owner) { return new TfmD66Encoder(owner); }

// The same frame with identityLayouts off: it sends no identity request, has no profile and level
// row, and keeps its mux tab and resolution lists as built. A program edit does not read the block
// again.
TfmD87::TfmD87(QWidget* owner)
    : TfmD66Encoder(owner, {.type = kType,
                            .blockSize = kBlockSize,
                            .outputBitrateMax = 99999,
                            .makePage = [](QWidget* tab) { return new TfmD87Ch(tab); },
                            .identityLayouts = false,
                            .rereadAfterModify = false})
{
}

TfmDev* CreateD87Frame(QWidget* owner) { return new TfmD87(owner); }

}  // namespace vek
