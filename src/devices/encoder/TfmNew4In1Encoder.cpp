/*
 * Runs the page of a four-channel encoder: common settings and channel pages on one tab,
 * multiplexing on another and an output chart on the third. BlockFields joins the rows of the four
 * channel pages and the common settings into one table for the 420-byte block, which the base
 * frame reads and writes. The aspect ratios travel beside the block as a side row. The monitor is
 * polled from RefreshStatus only while its tab is in front. Controls are null until the content is
 * built, so the entry points that can come earlier either defer themselves or check.
 */
#include "devices/encoder/TfmNew4In1Encoder.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "devices/encoder/EncoderMulPage.h"
#include "devices/encoder/PacketRateReply.h"
#include "devices/encoder/TfmNew4In1ChParam.h"
#include "platform/CatalogText.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/EditHelpers.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"
#include "widgets/TfmMonitor1Out.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// 87 is 0x57, the second byte of the requests built in this code.
constexpr std::uint8_t kNew4In1Type = TfmNew4In1Encoder::kType;
// Indexed like tabCH and pages_, so entry 0 belongs to channel 1.
constexpr MsgId kNew4In1ChannelTexts[] = {MsgId::Channel1, MsgId::Channel2, MsgId::Channel3, MsgId::Channel4};
// The output lists of the multiplexing tab wait this long whatever the Timeout edit says.
constexpr int kNew4In1OutputListTimeoutMs = 30000;
// Half a second for the aspect ratio exchange, set on the side rows alone.
constexpr int kNew4In1AspectTimeoutMs = 500;

// Reads go to the frame's port but writes to the selected unit's port, so the two directions are
// not interchangeable.
BlockExchange New4In1Exchange()
{
    return {.getRequest = {0x47, kNew4In1Type, 0x03},
            .setHeader = {0x47, kNew4In1Type, 0x04},
            .blockSize = TfmNew4In1Encoder::kBlockSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::SelectedUnit};
}

// Describes this unit to the shared multiplexing page. The five channels here are the
// multiplexer's and must not be replaced by kChannels, which counts the four records of the block.
// The command bytes stay clear of 03 and 04 for the block, 10 for the monitor and 71 and 72 for
// the aspect ratios.
MulCommandProfile New4In1MulProfile()
{
    return {.type = kNew4In1Type,
            .readSwitchCmd = 0x01,
            .writeSwitchCmd = 0x02,
            .readInputCmd = 0x06,
            .sendProgramCmd = 0x07,
            .outputChannelCmd = 0x08,
            .channels = 5,
            .stride = 32,
            .packProgram = PackProgramTlv,
            .programByte6 = 0,
            .outputListTimeoutMs = kNew4In1OutputListTimeoutMs};
}

}  // namespace

TfmNew4In1Encoder::TfmNew4In1Encoder(QWidget* owner) : TfmBlockFrame(owner, kType, kType, New4In1Exchange())
{
    setObjectName(QStringLiteral("fmNew4In1Encoder"));
    Side().timeoutMs = kNew4In1AspectTimeoutMs;
    BuildContent([this] {
        // Must run first: BlockFields and the loop below dereference the pages it creates.
        BuildControls();
        Block().SetFields(BlockFields());
        // Collected in page order, so channel 1's ratio comes first in the row.
        std::vector<QWidget*> aspects;
        for (TfmNew4In1ChParam* page : pages_)
            aspects.push_back(page->cbAspect_ratio);
        // Written before the block, never read back; left out while any is unknown.
        Side().SetRows({SideBytes({0x47, kNew4In1Type, 0x71}, {0x47, kNew4In1Type, 0x72}, aspects).Unsigned()});
    });
}

void TfmNew4In1Encoder::BuildControls()
{
    pgc = Named(new QTabWidget(this), "pgc");
    tabEncoder = Named(new QWidget, "tabEncoder");
    tabMul = Named(new QWidget, "tabMul");
    tabMonitor = Named(new QWidget, "tabMonitor");
    pgcEncoder = Named(new QTabWidget, "pgcEncoder");
    tabCommon = BuildCommonTab();
    pgcEncoder->addTab(tabCommon, QString());
    static constexpr const char* kTabNames[] = {"tabCH1", "tabCH2", "tabCH3", "tabCH4"};
    static constexpr const char* kPageNames[] = {"fmNew4In1ChParam1", "fmNew4In1ChParam2", "fmNew4In1ChParam3",
                                                 "fmNew4In1ChParam4"};
    // Fills tabCH and pages_ in step. ChannelPage counts from 1, so ChannelPage(1) returns the
    // page stored here at index 0.
    for (std::size_t n = 0; n < kChannels; ++n) {
        tabCH[n] = Named(new QWidget, kTabNames[n]);
        pages_[n] = Named(new TfmNew4In1ChParam(tabCH[n]), kPageNames[n]);
        (new QVBoxLayout(tabCH[n]))->addWidget(pages_[n]);
        pgcEncoder->addTab(tabCH[n], QString());
    }
    auto* encoder = new QVBoxLayout(tabEncoder);
    encoder->addWidget(pgcEncoder, 1);
    encoder->addLayout(ButtonRow({btnGet, btnSet}));

    fmMonitor = Named(new TfmMonitor1Out, "fmMonitor");
    (new QVBoxLayout(tabMonitor))->addWidget(fmMonitor);
    mux = new EncoderMulPage(*this, New4In1MulProfile(), tabMul);
    (new QVBoxLayout(tabMul))->addWidget(mux);
    pgc->addTab(tabEncoder, QString());
    pgc->addTab(tabMul, QString());
    pgc->addTab(tabMonitor, QString());
    // The page opens on the multiplexing tab although the encoder tab was added first.
    pgc->setCurrentWidget(tabMul);
    // Connected after the tabs are added and the first one is chosen, so the signals raised while
    // building do not reach the handler.
    connect(pgc, &QTabWidget::currentChanged, this, Guarded([this](int index) {
                if (pgc->widget(index) == tabMonitor)
                    tabMonitorShow();
            }));
    (new QVBoxLayout(this))->addWidget(pgc);
}

// Returns the tab without a parent; the caller's addTab gives it one. The row offsets of these
// controls are in BlockFields.
QWidget* TfmNew4In1Encoder::BuildCommonTab()
{
    auto* tab = Named(new QWidget, "tabCommon");
    lblIp = NamedLabel(nullptr, "lblIp", QStringLiteral("IP"));
    pnlIp = Named(new QWidget, "pnlIp");
    pnlIp->setMinimumSize(160, 24);
    ipEdit = TIPEdit::CreateIn(pnlIp);
    lblPort = NamedLabel(nullptr, "lblPort");
    edtPort = Named(new QLineEdit, "edtPort");
    lblSystemCountRate = NamedLabel(nullptr, "lblSystemCountRate");
    edtSystemCountRate = Named(new QLineEdit, "edtSystemCountRate");
    lblorg_network_id = NamedLabel(nullptr, "lblorg_network_id");
    edtorg_network_id = Named(new QLineEdit, "edtorg_network_id");
    lbltrans_stream_id = NamedLabel(nullptr, "lbltrans_stream_id");
    edttrans_stream_id = Named(new QLineEdit, "edttrans_stream_id");
    chkOut_Enable = Named(new QCheckBox, "chkOut_Enable");
    chkSDT_insert = Named(new QCheckBox, "chkSDT_insert");
    btnPsiEditor = Named(new QPushButton, "btnPsiEditor");
    auto* form = new QFormLayout(tab);
    form->addRow(lblIp, pnlIp);
    form->addRow(lblPort, edtPort);
    form->addRow(lblSystemCountRate, edtSystemCountRate);
    form->addRow(lblorg_network_id, edtorg_network_id);
    form->addRow(lbltrans_stream_id, edttrans_stream_id);
    form->addRow(chkOut_Enable);
    form->addRow(chkSDT_insert);
    form->addRow(btnPsiEditor);
    QLineEdit* port = edtPort;
    // The block keeps the port in four bytes, so this check is what holds it to a UDP port's
    // range: 70000 becomes 65535.
    ConnectExit(port, [port] { ClampEditFloat(port, 0, 65535, 1); });
    connect(btnPsiEditor, &QPushButton::clicked, this, Guarded([this] { btnPsiEditorClick(); }));
    return tab;
}

std::vector<BoundField> TfmNew4In1Encoder::BlockFields() const
{
    std::vector<BoundField> fields;
    for (std::size_t n = 0; n < kChannels; ++n) {
        // Each page knows only offsets within its own record. Channel 3 has n = 2 and shifts by
        // 200, which puts its provider name at 200 + 57 = 257.
        std::vector<BoundField> record = Shifted(pages_[n]->RecordFields(), n * TfmNew4In1ChParam::kRecordSize);
        fields.insert(fields.end(), record.begin(), record.end());
    }
    // The four records end at 400, and these rows cover 400 to 419, which completes kBlockSize. By
    // the scale of 3, a stored 38500 shows as 38.5.
    const std::vector<BoundField> common = {
        Ipv4(400, ipEdit).Big(),
        Integer(404, 4, edtPort),
        // The unit counts kbit/s; the edit shows Mbit/s.
        Scaled(408, 4, edtSystemCountRate, 3),
        HexNumber(412, 2, edtorg_network_id).Unpadded(),
        HexNumber(414, 2, edttrans_stream_id).Unpadded(),
        NonZeroFlag(416, chkOut_Enable),
        NonZeroFlag(417, chkSDT_insert),
        Keep(418, 2),
    };
    fields.insert(fields.end(), common.begin(), common.end());
    return fields;
}

void TfmNew4In1Encoder::LoadCaptions()
{
    // Until the content exists, the work is left to the lambda, as every pointer used below would
    // be null.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    fmMonitor->LoadCaptions();
    for (TfmNew4In1ChParam* page : pages_)
        page->LoadCaptions();
    // Tabs are found by their widget, so their order can change without touching the captions.
    pgc->setTabText(pgc->indexOf(tabEncoder), QStringLiteral("Encoder Part"));
    pgc->setTabText(pgc->indexOf(tabMul), QStringLiteral("Multiplex Part"));
    pgc->setTabText(pgc->indexOf(tabMonitor), CatalogText(MsgId::RealtimeMonitor));
    pgcEncoder->setTabText(pgcEncoder->indexOf(tabCommon), CatalogText(MsgId::GeneralParameters));
    for (std::size_t n = 0; n < kChannels; ++n)
        pgcEncoder->setTabText(pgcEncoder->indexOf(tabCH[n]), CatalogText(kNew4In1ChannelTexts[n]));
    pgcEncoder->setCurrentWidget(tabCommon);
    lblPort->setText(CatalogText(MsgId::Port));
    lblSystemCountRate->setText(QStringLiteral("System Count Rate(Mbps)"));
    lblorg_network_id->setText(QStringLiteral("Original Network ID(0x)"));
    lbltrans_stream_id->setText(QStringLiteral("Transport Stream ID(0x)"));
    chkOut_Enable->setText(QStringLiteral("Output"));
    chkSDT_insert->setText(CatalogText(MsgId::SdtInsertion));
    btnPsiEditor->setText(CatalogText(MsgId::PsiSiEditor));
    LoadButtonCaptions();
    mux->InitMuxPage();
}

void TfmNew4In1Encoder::RefreshStatus()
{
    // ContentBuilt is tested first because pgc is null before that.
    if (ContentBuilt() && pgc->currentWidget() == tabMonitor)
        PollMonitor();
}

// Adds one sample to the chart on every call, whether or not the unit answers. No port, no reply
// and a reply that cannot be decoded all end in a default OutputSample, so an outage shows on the
// chart instead of leaving a hole. A call can take as long as monitorTimeoutMs, 9 seconds by
// default.
void TfmNew4In1Encoder::PollMonitor()
{
    const std::uint8_t request[3] = {0x47, kNew4In1Type, 0x10};
    std::array<std::uint8_t, 1024> reply{};
    // A negative port means there is nowhere to send, so the request is skipped and counted as a
    // failure.
    const int n = GetPort() < 0 ? -1
                                : UdpRequestBuf(GetIp(), GetPort(), request, int(sizeof request), reply.data(),
                                                int(reply.size()), monitorTimeoutMs);
    const std::optional<OutputSample> sample =
        DecodeNew4In1MonitorReply(ReplyBytes(reply.data(), n > 0 ? std::size_t(n) : 0));
    const OutputSample shown = sample.value_or(OutputSample{});
    fmMonitor->AddSample(shown.programs, shown.kbps);
}

// Called each time the monitor tab comes to the front, so the chart starts afresh and does not
// join samples across the time it was not polled.
void TfmNew4In1Encoder::tabMonitorShow() { fmMonitor->ResetChart(); }

void TfmNew4In1Encoder::btnPsiEditorClick() { ShowPsiEditor(QString::fromStdString(GetIp()), 2); }

// The programs and samples held belong to the unit at the former address, so they are dropped when
// it changes. The pointer checks cover a change that arrives before the content is built.
void TfmNew4In1Encoder::OnAddressChanged(bool changed)
{
    TfmBlockFrame::OnAddressChanged(changed);
    if (changed && mux)
        mux->Helper().ForgetPrograms();
    if (changed && fmMonitor)
        fmMonitor->Forget();
}

void TfmNew4In1Encoder::SetImageList(const TImageList* images)
{
    // The lambda keeps only the pointer, so the image list must still exist when the content is
    // built.
    if (AfterContent([this, images] { SetImageList(images); }))
        return;
    mux->Helper().SetImages(images);
}

// Every result except FileError leads to a fresh read, since part of the file may have reached the
// unit. The caller gets the result of the load itself, not of the reads that follow.
ConfigFileResult TfmNew4In1Encoder::LoadConfigFile(const QString& path)
{
    const ConfigFileResult result = TfmBlockFrame::LoadConfigFile(path);
    // A file that could not be read sent nothing: the page still shows the unit.
    if (result != ConfigFileResult::FileError && ContentBuilt()) {
        btnGetClick();
        mux->btnRefreshOutClick();
    }
    return result;
}

}  // namespace vek
