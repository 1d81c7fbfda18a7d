/*
 * Builds the form the single-channel encoder pages share and ties its controls to the part of the
 * block they lay out alike. A page first runs BuildForm, which creates the controls and fills the
 * grid; HeadFields and LoadFormCaptions work on the member pointers and are valid only after it.
 * Labels have no members of their own: AddRow gives each an object name, and SetLabel finds it
 * again by that name. The text and value tables feed the lists, so an item stands for its value
 * and not for its row.
 */
#include "devices/encoder/TfmSingleEncoder.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vek {

namespace {

// The first entry of each table is also the list's starting choice, since LoadFormCaptions fills
// with FillSelection::First; reordering a table changes that default.
const TextValue kSingleFieldModes[] = {{"Auto", 0}, {"NTSC60Hz", 1}, {"PAL50Hz", 2}};
// The value need not match the row: 480*576 is the fourth item, at index 3, but carries 5. A new
// entry needs the unit's own code, not the next free number.
const TextValue kSingleResolutions[] = {{"720*576", 0}, {"352*576", 1}, {"352*288", 2}, {"480*576", 5}, {"544*576", 6}};
const TextValue kSingleEsModes[] = {{"Stereo", 0}, {"Joint Stereo", 1}, {"Dual Channel", 2}, {"Single Channel", 3}};
const TextValue kSingleSamplingFreqs[] = {{"48K", 48000}, {"44.1K", 44100}, {"32K", 32000}};
// The number is a code and not the layer's own number: Layer1 carries 3, Layer2 carries 2.
const TextValue kSingleLayers[] = {{"Layer1", 3}, {"Layer2", 2}};
const TextValue kSingleAudioPorts[] = {{"SDI", 0}, {"AES/EBU", 1}, {"RCA", 2}, {"XLR", 3}};

// The bar is created inside the given panel, and the panel is what goes into the grid; its minimum
// of 260 by 24 pixels keeps the layout from squeezing the bar away.
TExtrScrollBar* SingleBarOn(QWidget* panel, const char* name, int min, int max)
{
    panel->setMinimumSize(260, 24);
    return TExtrScrollBar::CreateIn(panel, name, min, max);
}

// Trims the catalog text first, so that spaces stored around it do not part the words from the
// unit.
QString WithKbps(MsgId id) { return CatalogText(id).trimmed() + QStringLiteral("(Kbps)  "); }

}  // namespace

// Sets up the exchange only: with wireType 0x62 a read is asked with 47 62 03 and a write is
// headed 47 62 04. The cast keeps the low byte, so a wire type has to fit in one byte. The control
// pointers stay null until BuildForm.
TfmSingleEncoder::TfmSingleEncoder(QWidget* owner, int treeKind, int wireType, std::size_t blockSize)
    : TfmBlockFrame(owner, treeKind, wireType,
                    BlockExchange{.getRequest = {0x47, static_cast<std::uint8_t>(wireType), 0x03},
                                  .setHeader = {0x47, static_cast<std::uint8_t>(wireType), 0x04},
                                  .blockSize = blockSize})
{
}

// Searches all descendants by object name and gives null when no label has that name. Names must
// be unique within the page, as the search yields just one match.
QLabel* TfmSingleEncoder::Label(const char* name) const { return findChild<QLabel*>(QString::fromLatin1(name)); }

void TfmSingleEncoder::AddRow(const char* labelName, QWidget* control)
{
    grid_->addWidget(Named(new QLabel, labelName), rows_ / 2, (rows_ % 2) * 2);
    grid_->addWidget(control, rows_ / 2, (rows_ % 2) * 2 + 1);
    ++rows_;
}

// An unknown name is passed over silently, so a misspelt one shows only as a label without text.
void TfmSingleEncoder::SetLabel(const char* name, const QString& text)
{
    if (QLabel* label = Label(name))
        label->setText(text);
}

// Meant to run once per page: rows_ is not reset, and a widget holds only one top-level layout.
// The order of the AddRow calls is the order on screen, left to right and then down.
void TfmSingleEncoder::BuildForm(int hueMin)
{
    auto edit = [](const char* name) { return Named(new QLineEdit, name); };
    auto combo = [](const char* name) { return Named(new QComboBox, name); };
    auto panel = [](const char* name) { return Named(new QWidget, name); };
    // The controls start without a parent; the layouts below take them into the page, which then
    // owns them. One left out of every layout would neither appear nor be freed with the page.
    edtPMTPID = edit("edtPMTPID");
    edtVideoPID = edit("edtVideoPID");
    edtAudioPID = edit("edtAudioPID");
    edtPCRPID = edit("edtPCRPID");
    edtTrans_stream_id = edit("edtTrans_stream_id");
    edtorg_network_id = edit("edtorg_network_id");
    edtPrg_number = edit("edtPrg_number");
    edtSystemBitRate = edit("edtSystemBitRate");
    edtPort = edit("edtPort");
    edtprovider_name = edit("edtprovider_name");
    edtprogram_name = edit("edtprogram_name");
    // The names hold 64 bytes; a longer text would lose its end unseen.
    edtprovider_name->setMaxLength(64);
    edtprogram_name->setMaxLength(64);
    cbVideoFieldMode = combo("cbVideoFieldMode");
    cbVideoInputMode = combo("cbVideoInputMode");
    cbResolution = combo("cbResolution");
    cbAudioESMode = combo("cbAudioESMode");
    cbAudioSamplingFreq = combo("cbAudioSamplingFreq");
    cbAudioBitRate = combo("cbAudioBitRate");
    cbAudioLayer = combo("cbAudioLayer");
    cbAudioInputPort = combo("cbAudioInputPort");
    Panel1 = panel("Panel1");
    // Both buttons have Panel1 as their parent, which is what makes Qt treat them as one exclusive
    // pair.
    rbCBR = Named(new QRadioButton(QStringLiteral("CBR"), Panel1), "rbCBR");
    rbVBR = Named(new QRadioButton(QStringLiteral("VBR"), Panel1), "rbVBR");
    // With one button on from the start, the pair has a definite mode even before a block was
    // read.
    rbCBR->setChecked(true);
    auto* modes = new QHBoxLayout(Panel1);
    modes->setContentsMargins(0, 0, 0, 0);
    modes->addWidget(rbCBR);
    modes->addWidget(rbVBR);
    gbE1Out = Named(new QGroupBox, "gbE1Out");
    auto* e1 = new QHBoxLayout(gbE1Out);
    chkChannel1Out = Named(new QCheckBox, "chkChannel1Out");
    chkChannel2Out = Named(new QCheckBox, "chkChannel2Out");
    chkChannel3Out = Named(new QCheckBox, "chkChannel3Out");
    chkChannel4Out = Named(new QCheckBox, "chkChannel4Out");
    for (QCheckBox* box : {chkChannel1Out, chkChannel2Out, chkChannel3Out, chkChannel4Out})
        e1->addWidget(box);
    GroupBox1 = Named(new QGroupBox, "GroupBox1");
    chkEnableInsertNIT = Named(new QCheckBox, "chkEnableInsertNIT");
    chkOut_Enable = Named(new QCheckBox, "chkOut_Enable");
    chkBroadcast = Named(new QCheckBox, "chkBroadcast");
    auto* switches = new QHBoxLayout(GroupBox1);
    for (QCheckBox* box : {chkEnableInsertNIT, chkOut_Enable, chkBroadcast})
        switches->addWidget(box);
    // Stays in the row but out of sight; LoadFormCaptions still gives it its text.
    chkEnableInsertNIT->hide();
    pnlIp = panel("pnlIp");
    ipEdit = TIPEdit::CreateIn(pnlIp);
    pnlIp->setMinimumSize(160, 24);
    pnlVideoBrightness = panel("pnlVideoBrightness");
    pnlVideoContrast = panel("pnlVideoContrast");
    pnlVideoSaturation = panel("pnlVideoSaturation");
    pnlVideoHue = panel("pnlVideoHue");
    pnlOutput_stream = panel("pnlOutput_stream");
    scbVideoBrightness = SingleBarOn(pnlVideoBrightness, "scbVideoBrightness", 0, 255);
    scbVideoContrast = SingleBarOn(pnlVideoContrast, "scbVideoContrast", 0, 255);
    scbVideoSaturation = SingleBarOn(pnlVideoSaturation, "scbVideoSaturation", 0, 255);
    // The upper end follows the sign of hueMin: -128 gives -128 to 127, while 0 gives 0 to 255. A
    // page that binds this bar has to read its field as signed or unsigned to match.
    scbVideoHue = SingleBarOn(pnlVideoHue, "scbVideoHue", hueMin, hueMin < 0 ? 127 : 255);
    scbOutput_stream = SingleBarOn(pnlOutput_stream, "scbOutput_stream", 0, 20000);

    // The form hangs on the page before the first AddRow, so Label finds each new label at once;
    // the unchecked hide of lblOutput_stream below relies on that.
    auto* form = new QWidget(this);
    grid_ = new QGridLayout(form);
    AddRow("lblVideoPID", edtVideoPID);
    AddRow("lblAudioPID", edtAudioPID);
    AddRow("lblPCRPID", edtPCRPID);
    AddRow("lblPMTPID", edtPMTPID);
    AddRow("lblTrans_stream_id", edtTrans_stream_id);
    AddRow("lblorg_network_id", edtorg_network_id);
    AddRow("lblPrg_number", edtPrg_number);
    AddRow("lblSystemBitRate", edtSystemBitRate);
    AddRow("lblprovider_name", edtprovider_name);
    AddRow("lblprogram_name", edtprogram_name);
    AddRow("lblVideoFieldMode", cbVideoFieldMode);
    AddRow("lblVideoInputMode", cbVideoInputMode);
    AddRow("lblResolution", cbResolution);
    AddRow("lblBitrateCtrlMode", Panel1);
    AddRow("lblAudioESMode", cbAudioESMode);
    AddRow("lblAudioSamplingFreq", cbAudioSamplingFreq);
    AddRow("lblAudioBitRate", cbAudioBitRate);
    AddRow("lblAudioLayer", cbAudioLayer);
    AddRow("lblAudioInputPort", cbAudioInputPort);
    AddRow("lblIp", pnlIp);
    AddRow("lblPort", edtPort);
    AddRow("lblVideoBrightness", pnlVideoBrightness);
    AddRow("lblVideoContrast", pnlVideoContrast);
    AddRow("lblVideoSaturation", pnlVideoSaturation);
    AddRow("lblVideoHue", pnlVideoHue);
    AddRow("lblOutput_stream", pnlOutput_stream);
    // The output bitrate travels in the block; the unit does not show it.
    pnlOutput_stream->hide();
    Label("lblOutput_stream")->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form);
    layout->addWidget(GroupBox1);
    layout->addWidget(gbE1Out);
    layout->addStretch(1);
    // Kept for ButtonBox, which returns null before this point.
    buttonRow_ = ButtonRow({btnGet, btnSet});
    layout->addLayout(buttonRow_);
}

// The rows take the control pointers as they are at the call, so BuildForm must have run. The
// eleven numbers fill bytes 0 to 43 in steps of 4; the names take 52 to 115 and 116 to 179. Bytes
// 44 to 51 and those from 180 on are left to the page's own rows.
std::vector<BoundField> TfmSingleEncoder::HeadFields() const
{
    return {
        HexNumber(0, 4, edtPMTPID).Unpadded(),
        HexNumber(4, 4, edtVideoPID).Unpadded(),
        HexNumber(8, 4, edtAudioPID).Unpadded(),
        HexNumber(12, 4, edtPCRPID).Unpadded(),
        ListValue(16, cbVideoFieldMode, 4).NoneWrites(-1),
        ListValue(20, cbAudioESMode, 4).NoneWrites(-1),
        NonZeroFlag(24, chkBroadcast, 4),
        ListValue(28, cbAudioSamplingFreq, 4).NoneWrites(-1),
        ListValue(32, cbAudioBitRate, 4).NoneWrites(-1),
        ListValue(36, cbAudioLayer, 4).NoneWrites(-1),
        ListValue(40, cbResolution, 4).NoneWrites(-1),
        Text(52, 64, edtprovider_name).FullWidth(),
        Text(116, 64, edtprogram_name).FullWidth(),
    };
}

// Input modes and bitrates come from the page, the other lists from the tables above. Each fill
// returns its list to the first item, so a choice made before the call has to be shown anew. The
// picture bar labels, GroupBox1, chkOut_Enable and chkBroadcast get no text here.
void TfmSingleEncoder::LoadFormCaptions(std::span<const TextValue> inputModes, std::span<const TextValue> audioBitrates)
{
    SetLabel("lblVideoPID", QStringLiteral("Video PID(0x)"));
    SetLabel("lblAudioPID", QStringLiteral("Audio PID(0x)"));
    SetLabel("lblPCRPID", CatalogText(MsgId::PcrPid));
    SetLabel("lblPMTPID", CatalogText(MsgId::PmtPid));
    SetLabel("lblOutput_stream", WithKbps(MsgId::OutputBitrate));
    SetLabel("lblTrans_stream_id", CatalogText(MsgId::TransportStreamIdHex));
    SetLabel("lblorg_network_id", CatalogText(MsgId::OriginalNetworkIdHex));
    SetLabel("lblVideoFieldMode", CatalogText(MsgId::VideoFieldMode));
    SetLabel("lblResolution", CatalogText(MsgId::Resolution));
    SetLabel("lblVideoInputMode", CatalogText(MsgId::VideoInputMode));
    SetLabel("lblAudioESMode", CatalogText(MsgId::AudioEsMode));
    SetLabel("lblAudioSamplingFreq", CatalogText(MsgId::AudioSamplingFrequency));
    SetLabel("lblAudioBitRate", CatalogText(MsgId::AudioBitrate));
    SetLabel("lblAudioLayer", CatalogText(MsgId::AudioLayer));
    SetLabel("lblAudioInputPort", CatalogText(MsgId::AudioInputInterface));
    SetLabel("lblBitrateCtrlMode", CatalogText(MsgId::BitrateMode));
    SetLabel("lblSystemBitRate", WithKbps(MsgId::BitRate));
    SetLabel("lblPort", CatalogText(MsgId::Port));
    SetLabel("lblprovider_name", CatalogText(MsgId::ProviderName));
    SetLabel("lblprogram_name", CatalogText(MsgId::ProgramName));
    SetLabel("lblPrg_number", CatalogText(MsgId::ProgramNumber));
    SetLabel("lblIp", QStringLiteral("IP"));
    gbE1Out->setTitle(QStringLiteral("E1Out"));
    int n = 1;
    for (QCheckBox* box : {chkChannel1Out, chkChannel2Out, chkChannel3Out, chkChannel4Out})
        box->setText(QStringLiteral("Out%1").arg(n++));
    chkEnableInsertNIT->setText(QStringLiteral("NIT Insertion"));
    LoadButtonCaptions();

    FillStrings(cbVideoFieldMode, kSingleFieldModes, FillSelection::First);
    FillStrings(cbVideoInputMode, inputModes, FillSelection::First);
    FillStrings(cbResolution, kSingleResolutions, FillSelection::First);
    FillStrings(cbAudioESMode, kSingleEsModes, FillSelection::First);
    FillStrings(cbAudioSamplingFreq, kSingleSamplingFreqs, FillSelection::First);
    FillStrings(cbAudioBitRate, audioBitrates, FillSelection::First);
    FillStrings(cbAudioLayer, kSingleLayers, FillSelection::First);
    FillStrings(cbAudioInputPort, kSingleAudioPorts, FillSelection::First);
}

}  // namespace vek
