// The base of both HD encoder pages and the two pages, in one file: the
// pages are small and share the value tables.
#include "devices/encoder/TfmHdEncoder.h"
#include "devices/encoder/TfmHigh_definition_encoder.h"
#include "devices/encoder/TfmD77.h"

#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/Prompts.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/dialogs/DialogParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {


namespace {

// The numbers are the codes stored in the block at offset 0. SDI SD has code 5, apart from SDI
// HD's 3, so a rule for SDI has to name both codes.
const TextValue kHdInputModes[] = {{"CVBS", 0}, {"SVideo", 1}, {"YPbPr", 2},
                                   {"SDI HD", 3}, {"HDMI", 4}, {"SDI SD", 5}};
// ApplyInputMode relies on these codes: 0 and 1 count as the high resolutions, 2 and 3 as the low
// ones that YPbPr rules out.
const TextValue kHdResolutions[] = {{"1080I", 0}, {"720P", 1}, {"576I", 2}, {"480I", 3}};
// The codes start at 1, so a button's index is one less than its value: PAL is button 0 with code
// 1. SetFieldModeTexts addresses the buttons by index, the block stores the code.
const TextValue kHdFieldModes[] = {{"PAL", 1}, {"NTSC", 2}};
const TextValue kHdBitrateModes[] = {{"CBR", 0}, {"VBR", 1}};
// Single Channel keeps code 3 although it is item 1 here, so the index of this list must not be
// used as the value.
const TextValue kHdTwoEsModes[] = {{"Stereo", 0}, {"Single Channel", 3}};
const TextValue kHdFourEsModes[] = {{"Stereo", 0}, {"Joint Stereo", 1}, {"Dual Channel", 2}, {"Single Channel", 3}};
const TextValue kHdSamplingFreqs[] = {{"48 KHz", 0}};
const TextValue kHdAudioBitrates[] = {{"64", 0}, {"96", 1}, {"128", 2}, {"192", 3}, {"256", 4}, {"384", 5}};
const TextValue kHdLayers[] = {{"layer1", 0}, {"layer2", 1}};
// The per-mode lists below are cut from this one and keep its codes, so a port can be carried from
// list to list by value. RCA, XLR and AES/EBC must stay the first three items of all of them,
// because UpdateGainEnable tests the index.
const TextValue kHdAllPorts[] = {{"RCA", 0}, {"XLR", 1}, {"AES/EBC", 2}, {"HDMI", 3}, {"SDICH0", 4}, {"SDICH1", 5}};
const TextValue kHdAnalogPorts[] = {{"RCA", 0}, {"XLR", 1}, {"AES/EBC", 2}};
const TextValue kHdSdiPorts[] = {{"RCA", 0}, {"XLR", 1}, {"AES/EBC", 2}, {"SDICH0", 4}, {"SDICH1", 5}};
const TextValue kHdHdmiPorts[] = {{"RCA", 0}, {"XLR", 1}, {"AES/EBC", 2}, {"HDMI", 3}};

// Port codes, not list positions: SDICH1 is code 5 but item 4 of kHdSdiPorts.
constexpr int kHdSdiChannel1Port = 5;
constexpr int kHdHdmiPort = 3;

// The three analogue modes and an unknown mode share the default list. The spans point at static
// tables, so they stay valid after the call.
std::span<const TextValue> PortsOfMode(int mode)
{
    switch (mode) {
    case TfmHdEncoder::kSdiHd:
    case TfmHdEncoder::kSdiSd: return kHdSdiPorts;
    case TfmHdEncoder::kHdmi: return kHdHdmiPorts;
    default: return kHdAnalogPorts;
    }
}

TExtrScrollBar* HdBarOn(QWidget* panel, const char* name, int min, int max)
{
    panel->setMinimumSize(260, 24);
    return TExtrScrollBar::CreateIn(panel, name, min, max);
}

void HdSetEnabled(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* w : widgets)
        w->setEnabled(enabled);
}

// The value of the chosen button, or -1 when none is chosen. No mode or resolution has the code
// -1, so callers can compare the result without a check of their own.
int SelectedValueOf(const RadioGroup* group)
{
    const int index = group->itemIndex();
    return index < 0 ? -1 : group->itemValue(index);
}

}  // namespace

// The type is the second byte of both block requests: 0x47, type, 0x01 reads the block and 0x47,
// type, 0x02 writes it. The filter name is kept because the check box that bears it is created
// later, in BuildCommonContent.
TfmHdEncoder::TfmHdEncoder(QWidget* owner, int type, std::size_t blockSize, const char* filterName)
    : TfmBlockFrame(owner, type, type,
                    BlockExchange{.getRequest = {0x47, static_cast<std::uint8_t>(type), 0x01},
                                  .setHeader = {0x47, static_cast<std::uint8_t>(type), 0x02},
                                  .blockSize = blockSize}),
      filterName_(filterName)
{
}

// The command code sits at index 2 of the result. WriteUnit reads it back from there to sort the
// side writes.
std::vector<std::uint8_t> TfmHdEncoder::Command(std::uint8_t cmd) const
{
    return {0x47, static_cast<std::uint8_t>(WireType()), cmd};
}

// Creates the controls both pages share, lays them out in three tabs and connects the clicks. A
// page calls this first in its own build step, since AddSystemRow needs the grid and CommonFields
// needs the controls made here. Widgets made without a parent get one when the layouts and the tab
// control take them in.
void TfmHdEncoder::BuildCommonContent()
{
    pgcParam = Named(new QTabWidget(this), "pgcParam");
    tabVideo = Named(new QWidget, "tabVideo");
    tabAudio = Named(new QWidget, "tabAudio");
    tabSystem = Named(new QWidget, "tabSystem");
    rgVideoInputMode = Named(new RadioGroup, "rgVideoInputMode");
    rgResolution = Named(new RadioGroup, "rgResolution");
    rgVideoFieldMode = Named(new RadioGroup, "rgVideoFieldMode");
    rgBitrateCtrlMode = Named(new RadioGroup, "rgBitrateCtrlMode");
    lblVideoBrightness = Named(new QLabel, "lblVideoBrightness");
    lblVideoContrast = Named(new QLabel, "lblVideoContrast");
    lblVideoSaturation = Named(new QLabel, "lblVideoSaturation");
    lblVideoHue = Named(new QLabel, "lblVideoHue");
    lblVideo_stream = Named(new QLabel, "lblVideo_stream");
    lblOutput_stream = Named(new QLabel, "lblOutput_stream");
    pnlVideoBrightness = Named(new QWidget, "pnlVideoBrightness");
    pnlVideoContrast = Named(new QWidget, "pnlVideoContrast");
    pnlVideoSaturation = Named(new QWidget, "pnlVideoSaturation");
    pnlVideoHue = Named(new QWidget, "pnlVideoHue");
    pnlVideo_stream = Named(new QWidget, "pnlVideo_stream");
    pnlOutput_stream = Named(new QWidget, "pnlOutput_stream");
    pnlAudio_gain = Named(new QWidget, "pnlAudio_gain");
    scbVideoBrightness = HdBarOn(pnlVideoBrightness, "scbVideoBrightness", 0, 254);
    scbVideoContrast = HdBarOn(pnlVideoContrast, "scbVideoContrast", 0, 254);
    scbVideoSaturation = HdBarOn(pnlVideoSaturation, "scbVideoSaturation", 0, 254);
    // The full range of a signed byte, matching the one signed byte that CommonFields stores at
    // offset 47. The three bars above are unsigned bytes.
    scbVideoHue = HdBarOn(pnlVideoHue, "scbVideoHue", -128, 127);
    scbVideo_stream = HdBarOn(pnlVideo_stream, "scbVideo_stream", 0, 20000);
    // 99999 does not fit in 16 bits, so both pages bind this bar to four bytes.
    scbOutput_stream = HdBarOn(pnlOutput_stream, "scbOutput_stream", 0, 99999);
    // A starting range; SetGainRange moves it and ReadUnit widens it for the time of a read.
    scbAudio_gain = HdBarOn(pnlAudio_gain, "scbAudio_gain", gainMin_, gainMax_);
    lblAudio_gain = Named(new QLabel, "lblAudio_gain");
    cbAudioESMode = Named(new QComboBox, "cbAudioESMode");
    cbAudioSamplingFreq = Named(new QComboBox, "cbAudioSamplingFreq");
    cbAudioBitRate = Named(new QComboBox, "cbAudioBitRate");
    cbAudioLayer = Named(new QComboBox, "cbAudioLayer");
    cbAudioInputPort = Named(new QComboBox, "cbAudioInputPort");
    lblAudioESMode = Named(new QLabel, "lblAudioESMode");
    lblAudioSamplingFreq = Named(new QLabel, "lblAudioSamplingFreq");
    lblAudioBitRate = Named(new QLabel, "lblAudioBitRate");
    lblAudioLayer = Named(new QLabel, "lblAudioLayer");
    lblAudioInputPort = Named(new QLabel, "lblAudioInputPort");
    edtPMTPID = Named(new QLineEdit, "edtPMTPID");
    edtVideoPID = Named(new QLineEdit, "edtVideoPID");
    edtAudioPID = Named(new QLineEdit, "edtAudioPID");
    edtPCRPID = Named(new QLineEdit, "edtPCRPID");
    edtTrans_stream_id = Named(new QLineEdit, "edtTrans_stream_id");
    edtprovider_name = Named(new QLineEdit, "edtprovider_name");
    edtprogram_name = Named(new QLineEdit, "edtprogram_name");
    lblPMTPID = Named(new QLabel, "lblPMTPID");
    lblVideoPID = Named(new QLabel, "lblVideoPID");
    lblAudioPID = Named(new QLabel, "lblAudioPID");
    lblPCRPID = Named(new QLabel, "lblPCRPID");
    lblTrans_stream_id = Named(new QLabel, "lblTrans_stream_id");
    lblprovider_name = Named(new QLabel, "lblprovider_name");
    lblprogram_name = Named(new QLabel, "lblprogram_name");
    chkBroadcast = Named(new QCheckBox, "chkBroadcast");
    CsedtTTL = Named(new QSpinBox, "CsedtTTL");
    chkFilter = Named(new QCheckBox, filterName_);
    // The whole range of one unsigned byte, as the TTL travels in a side row of unsigned bytes.
    CsedtTTL->setRange(0, 255);
    // The names hold 21 bytes; a longer text would lose its end unseen.
    edtprovider_name->setMaxLength(kNameWidth);
    edtprogram_name->setMaxLength(kNameWidth);
    // Its value travels in the block; the unit does not show it.
    pnlOutput_stream->hide();
    lblOutput_stream->hide();

    auto* radios = new QHBoxLayout;
    for (RadioGroup* group : {rgVideoInputMode, rgResolution, rgVideoFieldMode, rgBitrateCtrlMode}) {
        group->setColumns(1);
        radios->addWidget(group);
    }
    auto* bars = new QFormLayout;
    bars->addRow(lblVideoBrightness, pnlVideoBrightness);
    bars->addRow(lblVideoContrast, pnlVideoContrast);
    bars->addRow(lblVideoSaturation, pnlVideoSaturation);
    bars->addRow(lblVideoHue, pnlVideoHue);
    bars->addRow(lblVideo_stream, pnlVideo_stream);
    bars->addRow(lblOutput_stream, pnlOutput_stream);
    auto* video = new QVBoxLayout(tabVideo);
    video->addLayout(radios);
    video->addLayout(bars);
    video->addStretch(1);

    auto* audio = new QFormLayout(tabAudio);
    audio->addRow(lblAudioESMode, cbAudioESMode);
    audio->addRow(lblAudioSamplingFreq, cbAudioSamplingFreq);
    audio->addRow(lblAudioBitRate, cbAudioBitRate);
    audio->addRow(lblAudioLayer, cbAudioLayer);
    audio->addRow(lblAudioInputPort, cbAudioInputPort);
    audio->addRow(lblAudio_gain, pnlAudio_gain);

    // Kept as a member because the pages append their own rows below the common ones through
    // AddSystemRow.
    systemGrid_ = new QGridLayout(tabSystem);
    AddSystemRow(lblPMTPID, edtPMTPID);
    AddSystemRow(lblVideoPID, edtVideoPID);
    AddSystemRow(lblAudioPID, edtAudioPID);
    AddSystemRow(lblPCRPID, edtPCRPID);
    AddSystemRow(lblTrans_stream_id, edtTrans_stream_id);
    AddSystemRow(lblprovider_name, edtprovider_name);
    AddSystemRow(lblprogram_name, edtprogram_name);
    AddSystemRow(Named(new QLabel(QStringLiteral("IP TTL")), "Label1"), CsedtTTL);
    // The two check boxes share one row, the first standing in the label column.
    AddSystemRow(chkBroadcast, chkFilter);

    // The tabs start without text. LoadCommonCaptions fills them by index 0, 1 and 2, so their
    // order here must match it.
    pgcParam->addTab(tabVideo, QString());
    pgcParam->addTab(tabAudio, QString());
    pgcParam->addTab(tabSystem, QString());
    buttonRow_ = ButtonRow({btnGet, btnSet});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcParam, 1);
    layout->addLayout(buttonRow_);

    connect(rgVideoInputMode, &RadioGroup::clicked, this, Guarded([this] { rgVideoInputModeClick(); }));
    connect(rgResolution, &RadioGroup::clicked, this, Guarded([this] { rgResolutionClick(); }));
    // The activated signal comes from the user's choice and not from a change made by code, so
    // refilling the list in ApplyInputMode does not call the handler again.
    connect(cbAudioInputPort, &QComboBox::activated, this, Guarded([this] { cbAudioInputPortClick(); }));
}

// The row counter runs on from the common rows into those of the page, so the order of calls is
// the order on screen.
void TfmHdEncoder::AddSystemRow(QWidget* label, QWidget* control)
{
    systemGrid_->addWidget(label, systemRowsUsed, 0);
    systemGrid_->addWidget(control, systemRowsUsed, 1);
    ++systemRowsUsed;
}

// Sets the texts and fills the value lists, each starting at its first item. The lists must be
// filled before a block is shown, since the rows find an item by its value. The flag picks the
// longer audio ES list, which adds Joint Stereo and Dual Channel.
void TfmHdEncoder::LoadCommonCaptions(bool fourEsModes)
{
    pgcParam->setTabText(0, CatalogText(MsgId::VideoParameters));
    pgcParam->setTabText(1, CatalogText(MsgId::AudioParameters));
    pgcParam->setTabText(2, CatalogText(MsgId::SystemParameters));
    pgcParam->setCurrentWidget(tabVideo);
    lblVideoPID->setText(QStringLiteral("Video PID(0x)"));
    lblAudioPID->setText(QStringLiteral("Audio PID(0x)"));
    lblPCRPID->setText(CatalogText(MsgId::PcrPid));
    lblPMTPID->setText(CatalogText(MsgId::PmtPid));
    // Trimmed so that the unit follows the catalogue text directly, whatever blanks the text ends
    // with.
    lblOutput_stream->setText(CatalogText(MsgId::OutputBitrate).trimmed() + QStringLiteral("(Kbps)"));
    lblVideo_stream->setText(CatalogText(MsgId::VideoBitrate).trimmed() + QStringLiteral("(Kbps)"));
    lblTrans_stream_id->setText(CatalogText(MsgId::TransportStreamIdHex));
    rgVideoFieldMode->setTitle(CatalogText(MsgId::VideoFieldMode));
    lblAudioESMode->setText(CatalogText(MsgId::AudioEsMode));
    lblAudioSamplingFreq->setText(CatalogText(MsgId::AudioSamplingFrequency));
    lblAudioBitRate->setText(CatalogText(MsgId::AudioBitrate));
    lblAudioLayer->setText(CatalogText(MsgId::AudioLayer));
    rgResolution->setTitle(CatalogText(MsgId::Resolution));
    lblAudioInputPort->setText(CatalogText(MsgId::AudioInputInterface));
    rgVideoInputMode->setTitle(CatalogText(MsgId::VideoInputMode));
    lblVideoBrightness->setText(CatalogText(MsgId::Brightness));
    lblVideoContrast->setText(CatalogText(MsgId::Contrast));
    lblVideoSaturation->setText(CatalogText(MsgId::Saturation));
    lblVideoHue->setText(CatalogText(MsgId::Hue));
    rgBitrateCtrlMode->setTitle(CatalogText(MsgId::BitrateMode));
    lblprovider_name->setText(CatalogText(MsgId::ProviderName));
    lblprogram_name->setText(CatalogText(MsgId::ProgramName));
    chkBroadcast->setText(QStringLiteral("Video Multiplexing Availability"));
    lblAudio_gain->setText(QStringLiteral("Audio Gain"));
    LoadButtonCaptions();

    FillStrings(rgVideoFieldMode, kHdFieldModes, FillSelection::First);
    FillStrings(rgVideoInputMode, kHdInputModes, FillSelection::First);
    if (fourEsModes)
        FillStrings(cbAudioESMode, kHdFourEsModes, FillSelection::First);
    else
        FillStrings(cbAudioESMode, kHdTwoEsModes, FillSelection::First);
    FillStrings(cbAudioSamplingFreq, kHdSamplingFreqs, FillSelection::First);
    FillStrings(cbAudioBitRate, kHdAudioBitrates, FillSelection::First);
    FillStrings(cbAudioLayer, kHdLayers, FillSelection::First);
    // All six ports for now; ApplyInputMode replaces them with the list of the chosen mode.
    FillStrings(cbAudioInputPort, kHdAllPorts, FillSelection::First);
    FillStrings(rgResolution, kHdResolutions, FillSelection::First);
    FillStrings(rgBitrateCtrlMode, kHdBitrateModes, FillSelection::First);
}

// The part of the block that has the same offsets on both pages. Bytes 16 to 19 and those from 102
// on are left out here, and each page adds its own rows for what it uses of them. Bytes that no
// row covers keep what was last read, because WriteUnit builds into the last-read block.
std::vector<BoundField> TfmHdEncoder::CommonFields() const
{
    // The names leave no gap: 52 + 21 = 73 starts the program name and 73 + 21 = 94 starts the PMT
    // PID. Changing kNameWidth would make these rows overlap or come apart. A list with nothing
    // selected writes -1.
    return {
        ListValue(0, rgVideoInputMode, 4).NoneWrites(-1),
        ListValue(4, cbAudioInputPort, 4).NoneWrites(-1),
        ListValue(8, rgResolution, 4).NoneWrites(-1),
        ListValue(12, rgVideoFieldMode, 4).NoneWrites(-1),
        ListValue(20, rgBitrateCtrlMode, 4).NoneWrites(-1),
        Bar(24, 4, scbVideo_stream),
        ListValue(28, cbAudioBitRate, 4).NoneWrites(-1),
        ListValue(32, cbAudioSamplingFreq, 4).NoneWrites(-1),
        ListValue(36, cbAudioLayer, 4).NoneWrites(-1),
        ListValue(40, cbAudioESMode, 4).NoneWrites(-1),
        Bar(44, 1, scbVideoBrightness),
        Bar(45, 1, scbVideoContrast),
        Bar(46, 1, scbVideoSaturation),
        Bar(47, 1, scbVideoHue).Signed(),
        Flag(48, chkBroadcast, 4),
        Text(52, kNameWidth, edtprovider_name).FullWidth(),
        Text(73, kNameWidth, edtprogram_name).FullWidth(),
        HexNumber(94, 2, edtPMTPID).Unpadded(),
        HexNumber(96, 2, edtVideoPID).Unpadded(),
        HexNumber(98, 2, edtAudioPID).Unpadded(),
        HexNumber(100, 2, edtPCRPID).Unpadded(),
    };
}

// Turns the page's side commands into rows and keeps the order for WriteUnit. Reading follows
// getOrder; writing is sorted by setOrder, which may differ.
void TfmHdEncoder::SetSideRows(const SideOrder& order)
{
    order_ = order;
    std::vector<SideRow> rows;
    for (std::uint8_t get : order.getOrder) {
        // A set command is its get command plus one, so 0x08 is written with 0x09. The codes in
        // setOrder must therefore be the set codes, not the get codes.
        const std::uint8_t set = static_cast<std::uint8_t>(get + 1);
        // Gain travels as words, TTL as an unsigned byte so that 200 is not taken for a negative
        // number. Any code other than these two is bound to the filter box, so a further command
        // needs a branch of its own here.
        SideRow row = get == kGainGet ? SideWords(Command(get), Command(set), {scbAudio_gain})
                      : get == kTtlGet ? SideBytes(Command(get), Command(set), {CsedtTTL}).Unsigned()
                                       : SideBytes(Command(get), Command(set), {chkFilter});
        rows.push_back(row.Through(BlockExchange::Port::SelectedUnit).AfterBlock());
    }
    Side().SetRows(std::move(rows));
}

// Reads the side rows, then the extra records, then the block, and reports the outcome of the
// block alone. The input mode rules are applied after a block has been shown, while the gain range
// is set back in either case.
bool TfmHdEncoder::ReadUnit()
{
    // A gain of either range survives until the unit's version bounds it.
    scbAudio_gain->SetMin(std::min(gainMin_, widestGainMin));
    scbAudio_gain->SetMax(std::max(gainMax_, widestGainMax));
    Side().Read();
    ReadRecords();
    const bool shown = Blocks().Get();
    if (shown) {
        // The block's port may be missing from the list the last mode built.
        const std::span<std::uint8_t> block = Block().LastRead();
        // Assembles the port at offset 4 from low byte to high: 05 00 00 00 gives 5, and four FF
        // bytes give -1. The top byte is widened to unsigned first, as shifting it by 24 as an int
        // could overflow.
        const auto port = static_cast<std::int32_t>(block[4] | block[5] << 8 | block[6] << 16 |
                                                    static_cast<std::uint32_t>(block[7]) << 24);
        // This has to come before the port is shown, since it builds the list for the mode just
        // read. Say the page listed the HDMI ports 0 to 3 and the unit answers SDI with port 5:
        // there is no item for 5 until the SDI list is in, and ApplyInputMode falls back to item 0
        // if nothing is selected.
        ApplyInputMode();
        ShowValue(cbAudioInputPort, port);
        // ApplyInputMode judged the gain by the port selected before; the port from the block may
        // call for the opposite.
        UpdateGainEnable();
    }
    // By now ApplyDeviceVersion may have chosen new limits. This ends the widened range, and a
    // gain outside the limits becomes unknown: 14 stays within 0 to 16 but not within -11 to 11.
    SetGainRange(gainMin_, gainMax_);
    return shown;
}

// Needs a block that has been read, because the controls are built into its bytes; otherwise it
// sends nothing. The sending order is block, side rows, extra records.
BlockBinding::SetResult TfmHdEncoder::WriteUnit()
{
    if (!Blocks().HasLastRead())
        return BlockBinding::SetResult::NotRead;
    // Every control converts before the first datagram leaves.
    Block().Build(Block().LastRead());
    BuildRecords();
    std::vector<SideValueRows::Write> writes = Side().Prepare();
    // The position of the write's command code in setOrder. With {0x09, 0x06, 0x04}, 0x09 ranks 0
    // and 0x04 ranks 2; a code not in the list ranks behind them all and goes out last.
    auto rank = [this](const SideValueRows::Write& w) {
        return std::find(order_.setOrder.begin(), order_.setOrder.end(), w.request.at(2)) - order_.setOrder.begin();
    };
    // Stable, so writes of equal rank keep the order in which Prepare returned them.
    std::stable_sort(writes.begin(), writes.end(),
                     [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    const BlockBinding::SetResult result = Blocks().Set();
    // The side rows go out whatever became of the block, and so do the records after them.
    const bool sideTaken = Side().Send(writes, true);
    WriteRecords();
    // A block that was not sent properly decides the result by itself. If it was sent but a side
    // row was not taken, the caller gets NoReply; Sent therefore means that both went through. The
    // extra records have no part in it.
    return sideTaken || result != BlockBinding::SetResult::Sent ? result : BlockBinding::SetResult::NoReply;
}

// Takes over the new limits for later reads as well, and shows a gain they do not allow as unknown
// instead of as some other number.
void TfmHdEncoder::SetGainRange(int min, int max)
{
    gainMin_ = min;
    gainMax_ = max;
    // Judged before the limits change, while the bar still holds the position it was given. A bar
    // that is already unknown has no position to compare.
    const bool outside =
        !scbAudio_gain->IsUnknown() && (scbAudio_gain->GetPosition() < min || scbAudio_gain->GetPosition() > max);
    scbAudio_gain->SetMin(min);
    scbAudio_gain->SetMax(max);
    if (outside)
        ShowValue(scbAudio_gain, std::nullopt);
}

// Changes captions only. The items keep their codes 1 and 2, so the block is the same whether a
// button reads PAL or 50Hz. Before the list is filled there are no buttons, and the texts are
// skipped.
void TfmHdEncoder::SetFieldModeTexts(const QString& title, const char* first, const char* second)
{
    rgVideoFieldMode->setTitle(title);
    if (QRadioButton* button = rgVideoFieldMode->button(0))
        button->setText(QString::fromLatin1(first));
    if (QRadioButton* button = rgVideoFieldMode->button(1))
        button->setText(QString::fromLatin1(second));
}

void TfmHdEncoder::UpdateGainEnable()
{
    // Only the analogue and AES inputs (the first three items) take a gain.
    const int index = cbAudioInputPort->currentIndex();
    // The index serves here because all port lists begin with the same three items. With nothing
    // selected it is -1, and the gain is disabled.
    HdSetEnabled({scbAudio_gain, lblAudio_gain, pnlAudio_gain}, index >= 0 && index < 3);
}

// Applies what the chosen video input allows. It first enables everything and restores the PAL and
// NTSC captions, then takes away what the mode forbids, so the outcome does not depend on the mode
// before. It also runs on resolution and port clicks, and through ApplyDeviceVersion a run can
// send a request to the unit.
void TfmHdEncoder::ApplyInputMode()
{
    const std::initializer_list<QWidget*> picture = {
        lblVideoBrightness, lblVideoContrast, lblVideoSaturation, lblVideoHue,
        pnlVideoBrightness, pnlVideoContrast, pnlVideoSaturation, pnlVideoHue};
    // Codes 2 and 3 are 576I and 480I. The buttons are looked up by value, and one that does not
    // exist yet is passed over.
    auto setLowResolutions = [this](bool enabled) {
        for (int code : {2, 3})
            if (QRadioButton* button = RadioButtonOfValue(rgResolution, code))
                button->setEnabled(enabled);
    };
    const QString fieldFrequency = QStringLiteral("field frequency");

    setLowResolutions(true);
    HdSetEnabled(picture, true);
    rgResolution->setEnabled(true);
    SetFieldModeTexts(CatalogText(MsgId::VideoFieldMode), "PAL", "NTSC");
    rgVideoFieldMode->setEnabled(true);

    // With no mode chosen this is -1, which matches no case and leaves the video controls enabled.
    const int mode = SelectedValueOf(rgVideoInputMode);
    switch (mode) {
    // The composite and S-Video inputs fix the resolution but keep the picture controls and the
    // choice of PAL or NTSC.
    case kCvbs:
    case kSVideo: rgResolution->setEnabled(false); break;
    // The resolution stays open here, limited to 1080I and 720P, and the field mode can still be
    // chosen, as a frequency.
    case kYPbPr:
        setLowResolutions(false);
        SetFieldModeTexts(fieldFrequency, "50Hz", "60Hz");
        HdSetEnabled(picture, false);
        break;
    case kSdiHd:
    case kSdiSd:
        rgResolution->setEnabled(false);
        rgVideoFieldMode->setEnabled(false);
        // The SDI caption depends on the resolution: 1080I and 720P show 50Hz and 60Hz, while 576I
        // and 480I keep PAL and NTSC.
        if (const int res = SelectedValueOf(rgResolution); res == 0 || res == 1)
            SetFieldModeTexts(fieldFrequency, "50Hz", "60Hz");
        HdSetEnabled(picture, false);
        break;
    case kHdmi:
        rgResolution->setEnabled(false);
        rgVideoFieldMode->setEnabled(false);
        SetFieldModeTexts(fieldFrequency, "50Hz", "60Hz");
        HdSetEnabled(picture, false);
        break;
    default: break;
    }

    // Disabled for all modes. ApplyDeviceVersion may enable the layer again, so it has to run
    // after this line.
    HdSetEnabled({lblAudioSamplingFreq, cbAudioSamplingFreq, lblAudioLayer, cbAudioLayer}, false);
    HdSetEnabled({lblAudioBitRate, cbAudioBitRate, lblAudioInputPort, cbAudioInputPort}, true);
    // TfmD77 clears this flag, which keeps its ES mode list disabled whatever the input.
    HdSetEnabled({lblAudioESMode, cbAudioESMode}, esModeFollowsMode);

    // Gives the step below a real value to carry over. The selection is made quietly, so no
    // handler takes it for a user's choice.
    if (cbAudioInputPort->currentIndex() < 0 && cbAudioInputPort->count() > 0)
        ValueItems(cbAudioInputPort).selectQuietly(0);
    // Remembered by value, as positions shift between lists: SDICH1 is item 5 of the full list but
    // item 4 of the SDI list.
    const int port = ItemValue(cbAudioInputPort);
    // Without a mode there is no list to choose, and the ports stay as they are.
    if (rgVideoInputMode->itemIndex() >= 0) {
        FillStrings(cbAudioInputPort, PortsOfMode(mode));
        ShowValue(cbAudioInputPort, port);
    }
    UpdateGainEnable();
    // Last, because the version's rules override some of those set above, such as the disabled
    // layer list.
    ApplyDeviceVersion();
}

// Lifts the rules of ApplyInputMode while the new unit's mode is still unknown. Calling
// ApplyInputMode instead would apply the rules of the previous unit's mode and select a port that
// the new unit never reported.
void TfmHdEncoder::ShowNoInputMode()
{
    for (int code : {2, 3})
        if (QRadioButton* button = RadioButtonOfValue(rgResolution, code))
            button->setEnabled(true);
    HdSetEnabled({lblVideoBrightness, lblVideoContrast, lblVideoSaturation, lblVideoHue, pnlVideoBrightness,
                  pnlVideoContrast, pnlVideoSaturation, pnlVideoHue, rgResolution, rgVideoFieldMode},
                 true);
    SetFieldModeTexts(CatalogText(MsgId::VideoFieldMode), "PAL", "NTSC");
    // Every port again, as before a mode chose its own; none of them is this unit's yet.
    FillStrings(cbAudioInputPort, kHdAllPorts);
    ShowValue(cbAudioInputPort, std::nullopt);
    // This includes the sampling frequency and the layer, which ApplyInputMode disables again once
    // a mode is applied.
    HdSetEnabled({lblAudioSamplingFreq, cbAudioSamplingFreq, lblAudioLayer, cbAudioLayer, lblAudioBitRate,
                  cbAudioBitRate, lblAudioInputPort, cbAudioInputPort, lblAudioESMode, cbAudioESMode, scbAudio_gain,
                  lblAudio_gain, pnlAudio_gain},
                 true);
}

// Before the content is built there are no controls to reset, so only the base class acts. The
// version step comes second, since it leaves the enabling of the layer list to ShowNoInputMode.
void TfmHdEncoder::OnAddressChanged(bool changed)
{
    TfmBlockFrame::OnAddressChanged(changed);
    if (!changed || !ContentBuilt())
        return;
    ShowNoInputMode();
    ShowNoDeviceVersion();
}

// A user's change of mode goes further than the rules: it may also move the resolution and the
// audio port. ReadUnit calls ApplyInputMode directly and so leaves the values read from the unit
// alone.
void TfmHdEncoder::rgVideoInputModeClick()
{
    ApplyInputMode();
    const int mode = SelectedValueOf(rgVideoInputMode);
    // YPbPr takes only the two high resolutions.
    if (const int res = SelectedValueOf(rgResolution); mode == kYPbPr && (res == 2 || res == 3)) {
        // Going from CVBS at 576I to YPbPr leaves a selected button that has just been disabled,
        // so the choice moves to 1080I. The click handler is called by hand to apply the rules to
        // the new resolution.
        rgResolution->setItemIndex(0);
        rgResolutionClick();
    }
    // TfmD77 clears this flag, so there a new mode does not pick a digital port.
    if (!modePicksPort)
        return;
    // The SDI and HDMI ports exist in the list only after ApplyInputMode has rebuilt it above. The
    // analogue modes pick no port of their own.
    if (mode == kSdiHd || mode == kSdiSd)
        ShowValue(cbAudioInputPort, kHdSdiChannel1Port);
    else if (mode == kHdmi)
        ShowValue(cbAudioInputPort, kHdHdmiPort);
    // The port may have changed since ApplyInputMode looked at it. SDICH1, for instance, is item
    // 4, which takes no gain.
    UpdateGainEnable();
}

// The rules are applied in full, because the field mode captions can depend on the resolution.
void TfmHdEncoder::rgResolutionClick() { ApplyInputMode(); }

// A new port decides whether the gain can be set; ApplyInputMode keeps the chosen port by value
// while it refills the list.
void TfmHdEncoder::cbAudioInputPortClick() { ApplyInputMode(); }

// --- the 0x61 page ----------------------------------------------------------


namespace {

const TextValue kHdV1Layers[] = {{"layer1", 0}, {"layer2", 1}};
// The codes 0 and 1 are those of the version 1 list under other names, so a selection can move
// between the two lists by index.
const TextValue kHdV2Layers[] = {{"MPEG1", 0}, {"AAC", 1}};

}  // namespace

TfmHigh_definition_encoder::TfmHigh_definition_encoder(QWidget* owner)
    : TfmHdEncoder(owner, kType, kBlockSize, "chkFilterNullPkt")
{
    setObjectName(QStringLiteral("fmHigh_definition_encoder"));
    // Version 2 units go up to 16. ReadUnit needs this limit before it knows the version, or a
    // gain of 14 would not fit a bar that still ends at 11.
    widestGainMax = 16;
    BuildContent([this] { BuildContentOf(); });
}

// Adds this page's controls below the common ones, then binds the block and side rows. The rows
// take pointers to the controls, so they can be set up only after all of these exist.
void TfmHigh_definition_encoder::BuildContentOf()
{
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
    // Position 0 puts the editor button in front of the others in the row.
    ButtonBox()->insertWidget(0, btnPsiEditor);
    ConnectGuarded(btnPsiEditor, &QPushButton::clicked, this, &TfmHigh_definition_encoder::btnPsiEditorClick);

    std::vector<BoundField> fields = CommonFields();
    // Uses two of the bytes that CommonFields leaves free between the field mode at 12 and the
    // bitrate mode at 20.
    fields.push_back(Integer(18, 2, edtPrg_number));
    // The address is stored high byte first, unlike the port number read in ReadUnit, which has
    // its low byte first.
    fields.push_back(Ipv4(104, ipEdit).Big());
    fields.push_back(Integer(108, 2, edtPort));
    fields.push_back(HexNumber(110, 2, edtTrans_stream_id).Unpadded());
    // This flag and the four E1 flags below are stored inverted, unlike the plain flag for
    // chkBroadcast at 48.
    fields.push_back(InvertedFlag(112, chkOut_Enable, 4));
    fields.push_back(InvertedFlag(116, chkChannel1Out, 4));
    fields.push_back(InvertedFlag(120, chkChannel2Out, 4));
    fields.push_back(InvertedFlag(124, chkChannel3Out, 4));
    fields.push_back(InvertedFlag(128, chkChannel4Out, 4));
    fields.push_back(Bar(132, 4, scbOutput_stream));
    // The last row ends at 136 + 4 = 140, so kBlockSize must be at least that.
    fields.push_back(HexNumber(136, 4, edtOrg_network_id).Unpadded());
    Block().SetFields(std::move(fields));
    // Gain, TTL, filter, both when reading and when writing: 0x09, 0x06 and 0x04 are the matching
    // set codes.
    SetSideRows({.getOrder = {kGainGet, kTtlGet, kFilterGet}, .setOrder = {0x09, 0x06, 0x04}});
}

// If the content is not built yet, the call is put off and repeated once it is; the lines below
// would otherwise use controls that do not exist.
void TfmHigh_definition_encoder::LoadCaptions()
{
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
    return TfmHdEncoder::WriteUnit();
}

// Asks the unit for its identity and fits the layer names, gain range and E1 box to version 1 or
// 2. Any other version, like no answer, leaves the page as it was. The call waits for the reply,
// up to the identity timeout, and runs at the end of each ApplyInputMode.
void TfmHigh_definition_encoder::ApplyDeviceVersion()
{
    // The frame's own address, not the tree's selection; no answer changes nothing.
    if (GetPort() <= 0)
        return;
    std::vector<std::uint8_t> reply(64, 0);
    const std::uint8_t request[] = {0x47, kCmdIdentity};
    const int n = UdpRequestBuf(GetIp(), GetPort(), request, 2, reply.data(), static_cast<int>(reply.size()),
                                IdentityTimeoutMs());
    // Cut to the bytes received. A failed request leaves an empty reply, which yields no identity,
    // hence version 0 and no change.
    reply.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::optional<DeviceIdentity> identity = DecodeIdentityReply(reply);
    const int version = identity ? identity->version : 0;
    if (version != 1 && version != 2)
        return;
    // Filling the list would lose the selection. The index is enough to restore it, as both
    // version lists have the same codes in the same order.
    const int layer = cbAudioLayer->currentIndex();
    const bool second = version == 2;
    FillStrings(cbAudioLayer, second ? std::span<const TextValue>(kHdV2Layers) : std::span<const TextValue>(kHdV1Layers));
    {
        // Keeps the restored selection from being announced as a change.
        const QSignalBlocker quiet(cbAudioLayer);
        cbAudioLayer->setCurrentIndex(layer);
    }
    // Version 1 takes -11 to 11, version 2 takes 0 to 16. A gain of -5 on the bar thus turns
    // unknown when the unit proves to be version 2.
    SetGainRange(second ? 0 : -11, second ? 16 : 11);
    // Version 1 keeps the layer list disabled, as ApplyInputMode left it; version 2 opens it for
    // the choice of MPEG1 or AAC.
    lblAudioLayer->setEnabled(second);
    cbAudioLayer->setEnabled(second);
    // Hiding the box does not unbind its flags: they are still built into the block at offsets 116
    // to 128.
    gbE1Out->setVisible(!second);
}

// Goes back to the layer names, gain range and E1 box of version 1 without asking the unit. The
// layer keeps its index, and a gain outside -11 to 11 becomes unknown.
void TfmHigh_definition_encoder::ShowNoDeviceVersion()
{
    const int layer = cbAudioLayer->currentIndex();
    FillStrings(cbAudioLayer, kHdLayers);
    {
        const QSignalBlocker quiet(cbAudioLayer);
        cbAudioLayer->setCurrentIndex(layer);
    }
    SetGainRange(-11, 11);
    gbE1Out->setVisible(true);
}

void TfmHigh_definition_encoder::btnPsiEditorClick() { ShowPsiEditor(QString::fromStdString(GetIp()), 2); }

TfmDev* CreateHdEncoderFrame(QWidget* owner) { return new TfmHigh_definition_encoder(owner); }

// --- the 0x77 page ----------------------------------------------------------


namespace {

// Outputs are counted from 0 here but from 1 on the wire, so n = 0 is read with 0x47, type, 0x0A,
// 0x01 and written with 0x0B in place of 0x0A.
BlockExchange D77OutputExchange(int n)
{
    const auto output = static_cast<std::uint8_t>(n + 1);
    // The reply echoes the 4-byte request, then the record; Set gets no answer worth reading.
    return BlockExchange{.getRequest = {0x47, TfmD77::kType, 0x0A, output},
                         .setHeader = {0x47, TfmD77::kType, 0x0B, output},
                         .blockSize = TfmD77::kOutputSize,
                         .getTimeoutMs = 500,
                         .setTimeoutMs = 500,
                         .setReply = BlockExchange::SetReply::None};
}

}  // namespace

TfmD77::TfmD77(QWidget* owner) : TfmHdEncoder(owner, kType, kBlockSize, "chkNullPktFilter")
{
    setObjectName(QStringLiteral("fmD77"));
    // Both switches are read by the shared rules: the ES mode list stays disabled, and a new input
    // mode leaves the audio port to the user.
    esModeFollowsMode = false;
    modePicksPort = false;
    // The bindings must exist before the content is built, because BuildContentOf hands them their
    // rows.
    for (int n = 0; n < kOutputs; ++n)
        outputs_[static_cast<std::size_t>(n)] = std::make_unique<BlockBinding>(*this, D77OutputExchange(n));
    BuildContent([this] { BuildContentOf(); });
}

// Defined here, where BlockBinding is a complete type, as destroying the owned bindings requires.
TfmD77::~TfmD77() = default;

void TfmD77::BuildContentOf()
{
    BuildCommonContent();
    static constexpr const char* kPanels[] = {"pnlIp_1", "pnlIp_2"};
    static constexpr const char* kIpLabels[] = {"lblIp_1", "lblIp_2"};
    static constexpr const char* kPorts[] = {"edtPort_1", "edtPort_2"};
    static constexpr const char* kPortLabels[] = {"lblPort_1", "lblPort_2"};
    static constexpr const char* kEnables[] = {"chkEnableOut_1", "chkEnableOut_2"};
    // The name tables above have two entries, so raising kOutputs means extending them too.
    for (std::size_t n = 0; n < kOutputs; ++n) {
        pnlIp[n] = Named(new QWidget, kPanels[n]);
        pnlIp[n]->setMinimumSize(160, 24);
        ipEdit[n] = TIPEdit::CreateIn(pnlIp[n]);
        edtPort[n] = Named(new QLineEdit, kPorts[n]);
        lblPort[n] = Named(new QLabel, kPortLabels[n]);
        chkEnableOut[n] = Named(new QCheckBox, kEnables[n]);
        AddSystemRow(Named(new QLabel(QStringLiteral("IP %1").arg(n + 1)), kIpLabels[n]), pnlIp[n]);
        AddSystemRow(lblPort[n], edtPort[n]);
        // The check box takes the label column; an empty widget fills the other one.
        AddSystemRow(chkEnableOut[n], new QWidget);
        // Offsets within the output's own record, not the block: address at 0, port at 4 and
        // enable flag at 8, twelve bytes in all.
        outputs_[n]->SetFields({
            Ipv4(0, ipEdit[n]).Big(),
            Integer(4, 4, edtPort[n]),
            InvertedFlag(8, chkEnableOut[n], 4),
        });
    }

    std::vector<BoundField> fields = CommonFields();
    // From 104 on this block differs from that of the other page, which has its IP address here.
    // The addresses of this page travel in the output records instead.
    fields.push_back(HexNumber(104, 2, edtTrans_stream_id).Unpadded());
    fields.push_back(Bar(106, 4, scbOutput_stream));
    Block().SetFields(std::move(fields));
    // The filter comes before the TTL here, the reverse of the other page, both when reading and
    // when writing.
    SetSideRows({.getOrder = {kGainGet, kFilterGet, kTtlGet}, .setOrder = {0x09, 0x04, 0x06}});
}

void TfmD77::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    // This page offers the four ES modes, even though the rules keep the list disabled; it still
    // has to show the value read from the unit.
    LoadCommonCaptions(true);
    for (std::size_t n = 0; n < kOutputs; ++n) {
        lblPort[n]->setText(QStringLiteral("Port %1").arg(n + 1));
        chkEnableOut[n]->setText(QStringLiteral("IP Out"));
    }
    chkFilter->setText(QStringLiteral("Null Pkt Filter"));
}

// ReadUnit calls this before it reads the block. Each output stands alone: dropping the last read
// of one makes BuildRecords and WriteRecords skip it while the other still takes part.
void TfmD77::ReadRecords()
{
    // An output that does not answer keeps what it showed, and Set leaves it out.
    for (auto& output : outputs_)
        if (!output->Get())
            output->DropLastRead();
}

// Writes the controls into the last-read records without sending. WriteUnit runs it before its
// first send, together with the building of the block.
void TfmD77::BuildRecords() const
{
    for (const auto& output : outputs_)
        if (output->HasLastRead())
            output->Build(output->LastRead());
}

// Sends the records built before, after the block and the side rows. The results are not used, as
// the exchange is set up to expect no answer to a Set.
void TfmD77::WriteRecords()
{
    for (auto& output : outputs_)
        if (output->HasLastRead())
            output->Set();
}

// The records read from the former unit are dropped, so they cannot be built and sent to the new
// one; the outputs show unknown until they are read again.
void TfmD77::OnAddressChanged(bool changed)
{
    TfmHdEncoder::OnAddressChanged(changed);
    for (auto& output : outputs_) {
        output->DropLastRead();
        output->ShowUnknown();
    }
}

TfmDev* CreateD77Frame(QWidget* owner) { return new TfmD77(owner); }

}  // namespace vek
