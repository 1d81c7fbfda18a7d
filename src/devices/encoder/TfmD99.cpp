/*
 * Shows and sets a four-channel unit of type 0x9A through one settings block. The constructor
 * registers a builder; once that has run, BlockFields has tied the controls to their bytes and the
 * base frame's Get and Set move the block through those fields. ReadUnit adds a second request for
 * the Auto flags after a good block read. The widget pointers get their values only from the
 * builder, so LoadCaptions and SetImageList wait through AfterContent, while OnAddressChanged and
 * RefreshStatus test ContentBuilt before they touch the multiplexer half.
 */
#include "devices/encoder/TfmD99.h"

#include "core/CommonCommands.h"
#include "core/DeviceIdentity.h"
#include "core/MessageCatalog.h"
#include "devices/encoder/TD99Params.h"
#include "devices/mux/EnMulCommands.h"
#include "devices/mux/EnMulMultiplexPart.h"
#include "devices/mux/EnMulProgramPage.h"
#include "frames/BuiltLooks.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/ListFill.h"
#include "widgets/EditHelpers.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TIPEdit.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr MsgId kD99ChannelSheetTexts[] = {MsgId::EncodeChannel1, MsgId::EncodeChannel2, MsgId::EncodeChannel3,
                                           MsgId::EncodeChannel4};
constexpr std::uint8_t kD99NoneChosen = 255;

// Multi-byte numbers in this block are little-endian unless a field says otherwise, as the output
// address at 476 does with Big(). A port of 8000 (0x1F40) at 474 is therefore 0x40, 0x1F.
BlockExchange D99BlockExchange()
{
    return {.getRequest = {0x47, TfmD99::kType, 0x04},
            .setHeader = {0x47, TfmD99::kType, 0x05},
            .blockSize = TfmD99::kBlockSize,
            .order = ByteOrder::LittleEndian,
            .getTimeoutMs = TfmD99::kGetTimeoutMs,
            .setTimeoutMs = 500};
}

}  // namespace

TfmD99::TfmD99(QWidget* owner) : TfmBlockFrame(owner, kType, kType, D99BlockExchange())
{
    setObjectName(QStringLiteral("fmD99"));
    // The steps depend on each other: BuildControls fills pages_, BlockFields then takes control
    // pointers from those pages, and the Auto boxes are collected last. Run before BuildControls,
    // either of the later two would meet null pages.
    BuildContent([this] {
        BuildControls();
        Block().SetFields(BlockFields());
        // The Auto flags are shown only from a reply of this unit.
        std::vector<QAbstractButton*> autoBoxes;
        for (TD99Params* page : pages_)
            autoBoxes.push_back(page->chkAuto);
        autoLooks_ = ShowAsBuiltForAnotherUnit(Views(), {.checks = autoBoxes});
    });
}

void TfmD99::BuildControls()
{
    // The general page goes first because its tab is handed to BuildEnMulHalves as a finished
    // widget; until then tabGeneralParams has no value.
    BuildGeneralPage();
    const EnMulHalves halves = BuildEnMulHalves(
        *this, kType,
        [this](QWidget* sheet, std::size_t i) {
            // Keeps the page under its channel index. BlockFields, LoadCaptions and ReadUnit rely
            // on that index to match page, record, caption and flag.
            pages_[i] = new TD99Params(sheet);
            // The flags are the unit's to set: a click does nothing until the next Get shows them.
            pages_[i]->chkAuto->setEnabled(false);
            return pages_[i];
        },
        tabGeneralParams, ButtonRow({btnGet, btnSet}));
    pgcEnMul = halves.pgcEnMul;
    tabEn = halves.tabEn;
    TabSheet2 = halves.TabSheet2;
    PageControl3 = halves.PageControl3;
    channelSheets = halves.channelSheets;
    multiplex = halves.multiplex;
}

void TfmD99::BuildGeneralPage()
{
    tabGeneralParams = Named(new QWidget, "tabGeneralParams");
    lblOutput_stream = Named(new QLabel, "lblOutput_stream");
    edtbOutput_stream = Named(new QLineEdit, "edtbOutput_stream");
    edtbOutput_stream->setMaxLength(7);
    lblStreamId = Named(new QLabel, "lblStreamId");
    edtStreamId = Named(new QLineEdit, "edtStreamId");
    edtStreamId->setMaxLength(5);
    lblOrgNetworkId = Named(new QLabel, "lblOrgNetworkId");
    edtOrgNetworkId = Named(new QLineEdit, "edtOrgNetworkId");
    edtOrgNetworkId->setMaxLength(7);
    rgNitInsert = Named(new RadioGroup, "rgNitInsert");
    chkSDT_insert = Named(new QCheckBox, "chkSDT_insert");
    lblIpOutPort = Named(new QLabel, "lblIpOutPort");
    edtIpOutPort = Named(new QLineEdit, "edtIpOutPort");
    GetPortCheckTarget().Attach(edtIpOutPort);
    lblOutAddress = Named(new QLabel, "lblOutAddress");
    pnlOutAddress = Named(new QWidget, "pnlOutAddress");
    pnlOutAddress->setMinimumSize(160, 24);
    ipOut = TIPEdit::CreateIn(pnlOutAddress);
    chkOutEnable = Named(new QCheckBox, "chkOutEnable");
    lblDevice_mode = Named(new QLabel, "lblDevice_mode");
    cbDevice_mode = Named(new QComboBox, "cbDevice_mode");
    lblAsi_out_channel = Named(new QLabel, "lblAsi_out_channel");
    cbAsi_out_channel = Named(new QComboBox, "cbAsi_out_channel");
    btnPsiEditor = Named(new QPushButton, "btnPsiEditor");

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(edtbOutput_stream, 1);
    rateRow->addWidget(Named(new QLabel(QStringLiteral("Mbps")), "lblMbps"));
    auto* rows = new QFormLayout(tabGeneralParams);
    rows->addRow(lblOutput_stream, rateRow);
    rows->addRow(lblStreamId, edtStreamId);
    rows->addRow(lblOrgNetworkId, edtOrgNetworkId);
    rows->addRow(lblOutAddress, pnlOutAddress);
    rows->addRow(lblIpOutPort, edtIpOutPort);
    rows->addRow(lblDevice_mode, cbDevice_mode);
    rows->addRow(lblAsi_out_channel, cbAsi_out_channel);
    rows->addRow(rgNitInsert);
    rows->addRow(chkSDT_insert);
    rows->addRow(chkOutEnable);
    rows->addRow(btnPsiEditor);
    ConnectGuarded(btnPsiEditor, &QPushButton::clicked, this, &TfmD99::btnPsiEditorClick);
}

// Builds the field list for the whole block: the pages' record-relative fields moved to their
// place, then the common settings at absolute offsets. Call it only after the controls exist,
// since the pointers are handed to the fields as they stand at that moment.
std::vector<BoundField> TfmD99::BlockFields() const
{
    std::vector<BoundField> fields;
    for (std::size_t i = 0; i < kChannels; ++i) {
        // RecordFields counts from the start of one record, so the fields of channel index 2 are
        // moved by twice kRecordSize.
        const std::vector<BoundField> record = Shifted(pages_[i]->RecordFields(), TD99Params::kRecordSize * i);
        fields.insert(fields.end(), record.begin(), record.end());
    }
    // The offsets run without a gap from 464 to the end: the last entry keeps 9 bytes from 483,
    // which reaches 492, the block size. A field added or widened here has to leave that sum
    // intact.
    const std::vector<BoundField> common = {
        Scaled(464, 4, edtbOutput_stream, 3),
        HexNumber(468, 2, edtOrgNetworkId),
        HexNumber(470, 2, edtStreamId),
        // Any value but 0 shows "Enable". Enable over a non-zero byte keeps
        // the unit's own value (2 stays 2); only a change of state is written.
        Coded(
            472, 1,
            [this](std::span<const std::uint8_t> bytes) { rgNitInsert->setItemIndex(bytes[0] != 0 ? 0 : 1); },
            [this](std::span<std::uint8_t> bytes) {
                if (rgNitInsert->itemIndex() < 0)
                    return;
                // itemValue gives the value set in LoadCaptions, not the position: position 0 is
                // Enable with value 1, position 1 is Disable with value 0. Disable over a byte of
                // 2 writes 0; Enable over 0 writes 1.
                const auto chosen = static_cast<std::uint8_t>(rgNitInsert->itemValue(rgNitInsert->itemIndex()));
                if ((chosen != 0) != (bytes[0] != 0))
                    bytes[0] = chosen;
            }),
        InvertedFlag(473, chkSDT_insert),
        Integer(474, 2, edtIpOutPort),
        Ipv4(476, ipOut).Big(),
        NonZeroFlag(480, chkOutEnable),
        ListValue(481, cbDevice_mode).NoneWrites(kD99NoneChosen),
        ListValue(482, cbAsi_out_channel).NoneWrites(kD99NoneChosen),
        Keep(483, 9),
    };
    fields.insert(fields.end(), common.begin(), common.end());
    return fields;
}

void TfmD99::LoadCaptions()
{
    // Before the controls exist the call is put off and repeated once they do, so nothing below
    // meets an unset pointer.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    pgcEnMul->setCurrentIndex(0);
    PageControl3->setCurrentIndex(0);
    pgcEnMul->setTabText(pgcEnMul->indexOf(tabEn), CatalogText(MsgId::EncoderPart));
    pgcEnMul->setTabText(pgcEnMul->indexOf(TabSheet2), CatalogText(MsgId::MultiplexPart));
    for (std::size_t i = 0; i < kChannels; ++i) {
        PageControl3->setTabText(PageControl3->indexOf(channelSheets[i]), CatalogText(kD99ChannelSheetTexts[i]));
        pages_[i]->LoadCaptions();
    }
    PageControl3->setTabText(PageControl3->indexOf(tabGeneralParams), CatalogText(MsgId::GeneralParameters));
    lblOutput_stream->setText(CatalogText(MsgId::OutputBitrate));
    lblStreamId->setText(CatalogText(MsgId::TsId));
    lblOrgNetworkId->setText(CatalogText(MsgId::OriginalNetworkId));
    rgNitInsert->setTitle(CatalogText(MsgId::NitInsertion));
    // Enable has to stay first: the NIT field selects by position, 0 for a non-zero byte and 1 for
    // zero.
    FillRadioGroup(rgNitInsert, {{1, "Enable"}, {0, "Disable"}});
    chkSDT_insert->setText(QStringLiteral("SDT Insertion"));
    chkOutEnable->setText(CatalogText(MsgId::OutputEnable));
    lblIpOutPort->setText(CatalogText(MsgId::Port));
    lblOutAddress->setText(QStringLiteral("Out Address"));
    lblDevice_mode->setText(QStringLiteral("Device Mode"));
    lblAsi_out_channel->setText(QStringLiteral("Asi Out Channel"));
    FillCombo(cbDevice_mode, {{0, "1IP"}, {1, "4IP"}});
    FillCombo(cbAsi_out_channel,
              {{0, "MPTS"}, {1, "Channel 1"}, {2, "Channel 2"}, {3, "Channel 3"}, {4, "Channel 4"}});
    btnPsiEditor->setText(CatalogText(MsgId::PsiSiEditor));
    LoadButtonCaptions();
    btnSet->setText(CatalogText(MsgId::Confirm));
    multiplex->LoadCaptions();
}

void TfmD99::SetActive(bool active)
{
    if (active)
        EnsureContent();
    TfmDev::SetActive(active);
}

int TfmD99::AfterFactorySetting() { return 0; }

void TfmD99::OnAddressChanged(bool changed)
{
    TfmBlockFrame::OnAddressChanged(changed);
    if (changed && ContentBuilt())
        multiplex->ForgetUnit();
}

void TfmD99::SetImageList(const TImageList* images)
{
    // The pointer itself is kept for the delayed call, so the image list must outlive the wait for
    // the content.
    if (AfterContent([this, images] { SetImageList(images); }))
        return;
    multiplex->mux->Helper().SetImages(images);
}

// Reads the block through the base class and, only if that worked, asks for the Auto flags. The
// result speaks for the block alone: the outcome of the flag request does not turn a good read
// into a failure.
bool TfmD99::ReadUnit()
{
    std::array<QCheckBox*, kChannels> boxes{};
    for (std::size_t i = 0; i < kChannels; ++i)
        boxes[i] = pages_[i]->chkAuto;
    if (!TfmBlockFrame::ReadUnit()) {
        // The flags are not asked without the block: none is known.
        for (QCheckBox* box : boxes)
            ShowValue(box, std::nullopt);
        return false;
    }
    ReadAutoFlags(*this, kType, boxes, autoTimeoutMs);
    return true;
}

void TfmD99::RefreshStatus()
{
    if (!ContentBuilt() || GetDeviceType(GetIp(), GetPort()) != kType)
        return;
    AlarmReply alarms;
    // Without an alarm reply the lamps are not touched here, while the monitor is still refreshed
    // and told whether the unit is online.
    if (QueryAlarmCodes(GetIp(), GetPort(), alarms))
        multiplex->ShowVideoAlarms(alarms);
    multiplex->RefreshMonitor(IsOnline());
}

void TfmD99::btnPsiEditorClick() { ShowPsiEditor(QString::fromStdString(GetIp()), 2); }

TfmDev* CreateD99Frame(QWidget* owner) { return new TfmD99(owner); }

}  // namespace vek
