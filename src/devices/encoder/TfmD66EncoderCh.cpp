/*
 * Builds the channel page and binds its controls to one 104-byte channel record, for the 0x66 unit
 * and, through a derived page, the 0x87 unit. The constructor creates and lays out the controls
 * without captions. LoadCaptions then fills texts, lists and bar ranges, and only after that can a
 * record be shown meaningfully. RecordFields pairs record offsets with controls, so the page
 * itself moves no bytes. The version layout and the input mode rules share the same lists and
 * enabled states, and refilling a list loses its selection. A layout therefore has to be in place
 * before a record is shown, and AfterShowRecord has to follow it.
 */
#include "devices/encoder/TfmD66EncoderCh.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Guard.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// Used as the width of both name fields in the record, so it also fixes their offsets: the
// provider name at 48 ends where the program name starts, 48 + 21 = 69, and that one ends at 69 +
// 21 = 90, where the PIDs begin.
constexpr std::size_t kD66NameWidth = 21;

// Each entry pairs a caption with the code the record holds, which need not be its position: SDI
// is the second item but has code 3. Reordering a list is harmless to the record, while changing a
// code is not.
const TextValue kD66InputModes[] = {{"CVBS", 0}, {"SDI", 3}};
const TextValue kD66InputPorts[] = {{"RCA", 0}};
const TextValue kD66FieldModes[] = {{"AUTO", 0}, {"PAL", 1}, {"NTSC", 2}};
// Codes 2 and 3 mean 576I and 480I here, but (1280x720)P and (720x480)P in the high-definition
// list. The same record word reads differently under each layout, so the right list must be filled
// before the word is shown.
const TextValue kD66SdResolutions[] = {{"576I", 2}, {"480I", 3}};
// Fills both the resolution group and the output resolution box of a high-definition unit. Codes
// and positions agree in this list, 0 to 13.
const TextValue kD66HdResolutions[] = {
    {"(1920X1080)P", 0}, {"(1920X1080)I", 1}, {"(1280x720)P", 2}, {"(720x480)P", 3}, {"(720x480)I", 4},
    {"(720x576)P", 5},   {"(720x576)I", 6},   {"704x480", 7},     {"704x576", 8},    {"1024x768", 9},
    {"640x480", 10},     {"352x288", 11},     {"352x240", 12},    {"320x240", 13}};
const TextValue kD66BitrateModes[] = {{"CBR", 0}, {"VBR", 1}};
const TextValue kD66AudioBitrates[] = {{"64 Kbps", 0},  {"96 Kbps", 1},  {"128 Kbps", 2},
                                       {"192 Kbps", 3}, {"256 Kbps", 4}, {"384 Kbps", 5}};
const TextValue kD66SamplingFreqs[] = {{"48 KHz", 0}};
const TextValue kD66Layers[] = {{"layer1", 0}, {"layer2", 1}};
const TextValue kD66EsModes[] = {{"Stereo", 0}, {"Joint Stereo", 1}, {"Dual Channel", 2}, {"Single Channel", 3}};
const TextValue kD66Profiles[] = {{"AUTO", 0}, {"HIGH", 1}, {"MAIN", 2}};
const TextValue kD66Levels[] = {{"1.2", 0}, {"1.3", 1}, {"2.0", 2}, {"2.1", 3}, {"2.2", 4}, {"3.0", 5},
                                {"3.1", 6}, {"3.2", 7}, {"4.0", 8}, {"4.1", 9}, {"4.2", 10}};

// The panel starts without a parent; the form layout it is added to in BuildLayout gives it one.
QWidget* D66Panel(const char* name)
{
    auto* panel = Named(new QWidget, name);
    panel->setMinimumSize(260, 24);
    return panel;
}

// Creates a bar inside a panel that must already exist. The constructor's member order depends on
// this.
TExtrScrollBar* D66BarOn(QWidget* panel, const char* name, int min, int max)
{
    auto* bar = Named(new TExtrScrollBar, name);
    bar->SetParent(panel);
    bar->SetMin(min);
    bar->SetMax(max);
    return bar;
}

// Changes the limits of an existing bar when the layout changes, for example the video bitrate
// from 0..20000 to 800..40000.
void D66SetRange(TExtrScrollBar* bar, int min, int max)
{
    bar->SetMin(min);
    bar->SetMax(max);
}

}  // namespace

// Members are initialized in the order the class declares them, not the order written here. Each
// pnl panel must stay declared before the scb bar built on it, otherwise D66BarOn would receive an
// uninitialized pointer. Apart from pgcParam, the widgets have no parent until BuildLayout places
// them, so a new control must be added there too.
TfmD66EncoderCh::TfmD66EncoderCh(QWidget* parent)
    : QWidget(parent),
      pgcParam(Named(new QTabWidget(this), "pgcParam")),
      tabVideo(Named(new QWidget, "tabVideo")),
      tabAudio(Named(new QWidget, "tabAudio")),
      tabSystem(Named(new QWidget, "tabSystem")),
      rgVideoInputMode(Named(new RadioGroup, "rgVideoInputMode")),
      rgVideoFieldMode(Named(new RadioGroup, "rgVideoFieldMode")),
      rgResolution(Named(new RadioGroup, "rgResolution")),
      rgBitrateCtrlMode(Named(new RadioGroup, "rgBitrateCtrlMode")),
      lblVideoBrightness(Named(new QLabel, "lblVideoBrightness")),
      lblVideoContrast(Named(new QLabel, "lblVideoContrast")),
      lblVideoSaturation(Named(new QLabel, "lblVideoSaturation")),
      lblVideoHue(Named(new QLabel, "lblVideoHue")),
      lblVideo_stream(Named(new QLabel, "lblVideo_stream")),
      pnlVideoBrightness(D66Panel("pnlVideoBrightness")),
      pnlVideoContrast(D66Panel("pnlVideoContrast")),
      pnlVideoSaturation(D66Panel("pnlVideoSaturation")),
      pnlVideoHue(D66Panel("pnlVideoHue")),
      pnlVideo_stream(D66Panel("pnlVideo_stream")),
      scbVideoBrightness(D66BarOn(pnlVideoBrightness, "scbVideoBrightness", 0, 255)),
      scbVideoContrast(D66BarOn(pnlVideoContrast, "scbVideoContrast", 0, 255)),
      scbVideoSaturation(D66BarOn(pnlVideoSaturation, "scbVideoSaturation", 0, 255)),
      scbVideoHue(D66BarOn(pnlVideoHue, "scbVideoHue", -128, 127)),
      scbVideo_stream(D66BarOn(pnlVideo_stream, "scbVideo_stream", 0, 20000)),
      cbOUTresolution(Named(new QComboBox, "cbOUTresolution")),
      Label3(Named(new QLabel, "Label3")),
      Label4(Named(new QLabel, "Label4")),
      edtGOP(Named(new QLineEdit(QStringLiteral("12")), "edtGOP")),
      cbAudioESMode(Named(new QComboBox, "cbAudioESMode")),
      cbAudioSamplingFreq(Named(new QComboBox, "cbAudioSamplingFreq")),
      cbAudioBitRate(Named(new QComboBox, "cbAudioBitRate")),
      cbAudioLayer(Named(new QComboBox, "cbAudioLayer")),
      cbAudioInputPort(Named(new QComboBox, "cbAudioInputPort")),
      lblAudioESMode(Named(new QLabel, "lblAudioESMode")),
      lblAudioSamplingFreq(Named(new QLabel, "lblAudioSamplingFreq")),
      lblAudioBitRate(Named(new QLabel, "lblAudioBitRate")),
      lblAudioLayer(Named(new QLabel, "lblAudioLayer")),
      lblAudioInputPort(Named(new QLabel, "lblAudioInputPort")),
      lblAudio_gain(Named(new QLabel, "lblAudio_gain")),
      pnlAudio_gain(D66Panel("pnlAudio_gain")),
      scbAudio_gain(D66BarOn(pnlAudio_gain, "scbAudio_gain", 0, 16)),
      edtPMTPID(Named(new QLineEdit, "edtPMTPID")),
      edtPCRPID(Named(new QLineEdit, "edtPCRPID")),
      edtVideoPID(Named(new QLineEdit, "edtVideoPID")),
      edtAudioPID(Named(new QLineEdit, "edtAudioPID")),
      lblPMTPID(Named(new QLabel, "lblPMTPID")),
      lblPCRPID(Named(new QLabel, "lblPCRPID")),
      lblVideoPID(Named(new QLabel, "lblVideoPID")),
      lblAudioPID(Named(new QLabel, "lblAudioPID")),
      edtprovider_name(Named(new QLineEdit, "edtprovider_name")),
      edtprogram_name(Named(new QLineEdit, "edtprogram_name")),
      lblprovider_name(Named(new QLabel, "lblprovider_name")),
      lblprogram_name(Named(new QLabel, "lblprogram_name")),
      edtPrg_number(Named(new QLineEdit, "edtPrg_number")),
      lblPrg_number(Named(new QLabel, "lblPrg_number")),
      chkMux_flag(Named(new QCheckBox, "chkMux_flag")),
      cbH264_profile(Named(new QComboBox, "cbH264_profile")),
      cbH264_level(Named(new QComboBox, "cbH264_level")),
      lblH264_profile(Named(new QLabel, "lblH264_profile")),
      lblH264_level(Named(new QLabel, "lblH264_level"))
{
    setObjectName(QStringLiteral("TfmD66EncoderCh"));
    // The names hold 21 bytes; a longer text would lose its end unseen.
    edtprovider_name->setMaxLength(static_cast<int>(kD66NameWidth));
    edtprogram_name->setMaxLength(static_cast<int>(kD66NameWidth));
    // The GOP size is display only: it keeps the constructor's text "12", and RecordFields has no
    // row for it.
    edtGOP->setReadOnly(true);
    edtGOP->setEnabled(false);
    // Shown as the unit has them; nothing enables them.
    for (QWidget* w : std::initializer_list<QWidget*>{cbAudioESMode, lblAudioESMode, cbAudioLayer, lblAudioLayer})
        w->setEnabled(false);
    for (RadioGroup* group : {rgVideoInputMode, rgVideoFieldMode, rgResolution, rgBitrateCtrlMode})
        group->setColumns(1);
    // The lambda makes a virtual call when the click happens, after construction is complete, so
    // the empty override in TfmD87Ch takes effect although the connection is made in the base
    // constructor.
    connect(rgVideoInputMode, &RadioGroup::clicked, this, Guarded([this] { rgVideoInputModeClick(); }));
    // rgResolutionClick is not virtual itself, but it calls the virtual ApplyInputModeRules, so
    // each page runs its own rules.
    connect(rgResolution, &RadioGroup::clicked, this, Guarded([this] { rgResolutionClick(); }));
    // Must come after all the controls exist, and before a derived constructor runs, since
    // TfmD87Ch looks up a label created in here.
    BuildLayout();
}

// Places each control on one of the three tabs. Qt makes the tab that owns a layout the parent of
// the widgets in it, and this gives the parentless controls of the constructor their owner.
void TfmD66EncoderCh::BuildLayout()
{
    auto* radios = new QHBoxLayout;
    for (RadioGroup* group : {rgVideoInputMode, rgVideoFieldMode, rgResolution, rgBitrateCtrlMode})
        radios->addWidget(group);
    auto* videoRows = new QFormLayout;
    videoRows->addRow(lblVideoBrightness, pnlVideoBrightness);
    videoRows->addRow(lblVideoContrast, pnlVideoContrast);
    videoRows->addRow(lblVideoSaturation, pnlVideoSaturation);
    videoRows->addRow(lblVideoHue, pnlVideoHue);
    videoRows->addRow(lblVideo_stream, pnlVideo_stream);
    videoRows->addRow(Label3, cbOUTresolution);
    videoRows->addRow(Label4, edtGOP);
    // The radio row and the form have no widget of their own until they are added to this layout;
    // at that point their controls become children of tabVideo.
    auto* video = new QVBoxLayout(tabVideo);
    video->addLayout(radios);
    video->addLayout(videoRows);
    video->addStretch(1);

    auto* audio = new QFormLayout(tabAudio);
    audio->addRow(lblAudioESMode, cbAudioESMode);
    audio->addRow(lblAudioSamplingFreq, cbAudioSamplingFreq);
    audio->addRow(lblAudioBitRate, cbAudioBitRate);
    audio->addRow(lblAudioLayer, cbAudioLayer);
    audio->addRow(lblAudioInputPort, cbAudioInputPort);
    auto* gainRow = new QHBoxLayout;
    gainRow->addWidget(pnlAudio_gain, 1);
    // This label has no member pointer. TfmD87Ch finds it by the object name "lblDb" to hide it,
    // so the name must match there.
    gainRow->addWidget(Named(new QLabel(QStringLiteral("db")), "lblDb"));
    audio->addRow(lblAudio_gain, gainRow);

    auto* system = new QFormLayout(tabSystem);
    system->addRow(lblPMTPID, edtPMTPID);
    system->addRow(lblPCRPID, edtPCRPID);
    system->addRow(lblVideoPID, edtVideoPID);
    system->addRow(lblAudioPID, edtAudioPID);
    system->addRow(lblprovider_name, edtprovider_name);
    system->addRow(lblprogram_name, edtprogram_name);
    system->addRow(lblPrg_number, edtPrg_number);
    system->addRow(lblH264_profile, cbH264_profile);
    system->addRow(lblH264_level, cbH264_level);
    system->addRow(chkMux_flag);

    pgcParam->setDocumentMode(true);
    // The tab order is relied on by LoadCaptions, which sets the titles by index: 0 video, 1
    // audio, 2 system.
    pgcParam->addTab(tabVideo, QString());
    pgcParam->addTab(tabAudio, QString());
    pgcParam->addTab(tabSystem, QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcParam);
}

// Resets the page as well as captioning it: the list fills select their first items, so values
// shown earlier are lost and a record has to be shown again afterwards.
void TfmD66EncoderCh::LoadCaptions()
{
    pgcParam->setCurrentWidget(tabVideo);
    pgcParam->setTabText(0, CatalogText(MsgId::VideoParameters));
    pgcParam->setTabText(1, CatalogText(MsgId::AudioParameters));
    pgcParam->setTabText(2, CatalogText(MsgId::SystemParameters));
    lblVideoPID->setText(CatalogText(MsgId::VideoPidHex));
    lblAudioPID->setText(CatalogText(MsgId::AudioPidHex));
    lblPCRPID->setText(CatalogText(MsgId::PcrPidHex));
    lblPMTPID->setText(CatalogText(MsgId::PmtPidHex));
    // The unit caption is trimmed before it is appended, so spacing around it in the catalog does
    // not reach the label.
    lblVideo_stream->setText(CatalogText(MsgId::VideoBitrate) + CatalogText(MsgId::Kbps).trimmed());
    rgVideoFieldMode->setTitle(CatalogText(MsgId::VideoFieldMode));
    rgVideoInputMode->setTitle(CatalogText(MsgId::VideoInputMode));
    rgResolution->setTitle(CatalogText(MsgId::Resolution));
    rgBitrateCtrlMode->setTitle(CatalogText(MsgId::BitrateMode));
    lblAudioESMode->setText(CatalogText(MsgId::AudioEsMode));
    lblAudioSamplingFreq->setText(CatalogText(MsgId::AudioSamplingFrequency));
    lblAudioBitRate->setText(CatalogText(MsgId::AudioBitrate));
    lblAudioLayer->setText(CatalogText(MsgId::AudioLayer));
    lblAudioInputPort->setText(CatalogText(MsgId::AudioInputInterface));
    lblVideoBrightness->setText(CatalogText(MsgId::Brightness));
    lblVideoContrast->setText(CatalogText(MsgId::Contrast));
    lblVideoSaturation->setText(CatalogText(MsgId::Saturation));
    lblVideoHue->setText(CatalogText(MsgId::Hue));
    lblprovider_name->setText(CatalogText(MsgId::ProviderName));
    lblprogram_name->setText(CatalogText(MsgId::ProgramName));
    lblPrg_number->setText(CatalogText(MsgId::ProgramNumber));
    chkMux_flag->setText(CatalogText(MsgId::ChannelMultiplexingEnable));
    lblAudio_gain->setText(QStringLiteral("Audio Gain"));
    lblH264_profile->setText(QStringLiteral("H264 profile"));
    lblH264_level->setText(QStringLiteral("H264 level"));
    Label3->setText(QStringLiteral("OUT resolution"));
    Label4->setText(QStringLiteral("GOP Size"));

    FillSharedLists();
    FillStrings(rgVideoInputMode, kD66InputModes, FillSelection::First);
    FillStrings(rgResolution, kD66SdResolutions, FillSelection::First);
    FillStrings(rgVideoFieldMode, kD66FieldModes, FillSelection::First);
    FillStrings(cbAudioSamplingFreq, kD66SamplingFreqs, FillSelection::First);
    FillStrings(cbH264_profile, kD66Profiles, FillSelection::First);
    FillStrings(cbH264_level, kD66Levels, FillSelection::First);
    // These limits go with the standard-definition list filled above; a high-definition unit gets
    // its own through ApplyVersionLayout.
    D66SetRange(scbVideo_stream, 0, 20000);
    D66SetRange(scbAudio_gain, 0, 16);
    // The standard-definition list has just replaced whatever was there. If 0x2001 were still
    // remembered, the next ApplyVersionLayout(0x2001) would return early and leave a
    // high-definition unit with two resolutions.
    appliedVersion_ = kNoVersion;
}

void TfmD66EncoderCh::FillSharedLists()
{
    FillStrings(cbAudioInputPort, kD66InputPorts, FillSelection::First);
    FillStrings(rgBitrateCtrlMode, kD66BitrateModes, FillSelection::First);
    FillStrings(cbAudioBitRate, kD66AudioBitrates, FillSelection::First);
    FillStrings(cbAudioLayer, kD66Layers, FillSelection::First);
    FillStrings(cbAudioESMode, kD66EsModes, FillSelection::First);
}

// The rows cover the record without a gap, from offset 0 to the flag at 100 with 4 bytes, 100 + 4
// = 104 = kRecordSize. Bytes 17 and 98..99 have no control and are Keep rows. Hue is marked Signed
// because its bar runs from -128 to 127 in a single byte: -10 is 0xF6. Output resolution, profile
// and level are not part of the record and have no row here.
std::vector<BoundField> TfmD66EncoderCh::RecordFields() const
{
    return {
        ListValue(0, rgVideoInputMode, 4).NoneWrites(-1),
        ListValue(4, cbAudioInputPort, 4).NoneWrites(-1),
        ListValue(8, rgResolution, 4).NoneWrites(-1),
        ListValue(12, rgVideoFieldMode, 4).NoneWrites(-1),
        Bar(16, 1, scbAudio_gain),
        Keep(17, 1),
        Integer(18, 2, edtPrg_number),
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
        Text(48, kD66NameWidth, edtprovider_name).FullWidth(),
        Text(69, kD66NameWidth, edtprogram_name).FullWidth(),
        HexNumber(90, 2, edtPMTPID).Unpadded(),
        HexNumber(92, 2, edtVideoPID).Unpadded(),
        HexNumber(94, 2, edtAudioPID).Unpadded(),
        HexNumber(96, 2, edtPCRPID).Unpadded(),
        Keep(98, 2),
        Flag(100, chkMux_flag, 4),
    };
}

// Refills lists with their first item selected, so it belongs before the record is shown; run
// afterwards, it would replace the resolution just displayed.
bool TfmD66EncoderCh::ApplyVersionLayout(int version)
{
    // Only the low 16 bits count: 0x12001 gives 0x2001. The masked word lies in 0..0xFFFF, so it
    // cannot equal the negative kNoVersion, and the first call after a reset gets past the
    // comparison.
    const int word = version & 0xFFFF;
    if (word == appliedVersion_)
        return false;
    // Remembered before the word is recognized. A word that is neither known version therefore
    // leaves lists and ranges as they are, still returns true the first time, and returns false
    // when repeated.
    appliedVersion_ = word;
    if (word == kStandardDefinition) {
        FillStrings(rgResolution, kD66SdResolutions, FillSelection::First);
        D66SetRange(scbAudio_gain, 0, 16);
        D66SetRange(scbVideo_stream, 0, 20000);
        // The box is only disabled; items from an earlier high-definition layout stay in it.
        cbOUTresolution->setEnabled(false);
    } else if (word == kHighDefinition) {
        FillStrings(rgResolution, kD66HdResolutions, FillSelection::First);
        D66SetRange(scbAudio_gain, 0, 31);
        // The lower limit rises too: this layout starts at 800, where the standard-definition one
        // starts at 0.
        D66SetRange(scbVideo_stream, 800, 40000);
        cbOUTresolution->setEnabled(true);
        FillStrings(cbOUTresolution, kD66HdResolutions, FillSelection::First);
    }
    return true;
}

// Resets the enabled states so that a rule starts from a known state and closes only what it
// needs. The audio ES mode and layer are left out on purpose, as they stay disabled from the
// constructor on.
void TfmD66EncoderCh::OpenModeControls()
{
    // In Qt, enabling a group does not enable a child that was disabled by itself, so these two
    // buttons are opened one by one. The lookup may find no button, as in a list that only has
    // codes 0 and 1, hence the null check.
    for (int code : {2, 3})
        if (QRadioButton* button = RadioButtonOfValue(rgResolution, code))
            button->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblVideoBrightness, lblVideoContrast, lblVideoSaturation, lblVideoHue, pnlVideoBrightness,
             pnlVideoContrast, pnlVideoSaturation, pnlVideoHue, lblAudioSamplingFreq, cbAudioSamplingFreq,
             lblAudioBitRate, cbAudioBitRate, lblAudioInputPort, cbAudioInputPort, rgResolution, rgVideoFieldMode})
        w->setEnabled(true);
}

// Runs after a click on the input mode or the resolution, and from AfterShowRecord. The refill
// puts the field mode back to AUTO, which a click keeps and AfterShowRecord undoes.
void TfmD66EncoderCh::ApplyInputModeRules()
{
    // Has to come first: it enables rgResolution, so calling it at the end would reopen the group
    // closed below. The resolution stays open only while no input mode is selected.
    OpenModeControls();
    rgVideoFieldMode->setTitle(CatalogText(MsgId::VideoFieldMode));
    FillStrings(rgVideoFieldMode, kD66FieldModes, FillSelection::First);
    // The resolution follows the input: shown, not edited.
    if (rgVideoInputMode->itemIndex() >= 0)
        rgResolution->setEnabled(false);
}

// The lists and ranges are rebuilt only if a version had been applied, while the controls are
// opened in either case, because the input mode rules can close the resolution without any version
// being known.
void TfmD66EncoderCh::ShowNoUnit()
{
    if (appliedVersion_ != kNoVersion) {
        // Saved because the refill replaces the items it refers to. It is a position, not a record
        // code, and is put back as a position.
        const int resolution = rgResolution->itemIndex();
        FillStrings(rgResolution, kD66SdResolutions);
        ValueItems(rgResolution).selectQuietly(resolution);
        D66SetRange(scbAudio_gain, 0, 16);
        D66SetRange(scbVideo_stream, 0, 20000);
        cbOUTresolution->clear();
        cbOUTresolution->setEnabled(true);
        // Lets the next unit get its layout even when it reports the same version as the last one.
        appliedVersion_ = kNoVersion;
    }
    OpenModeControls();
}

void TfmD66EncoderCh::AfterShowRecord()
{
    // Taken before the rules run, since they refill this list and select its first item. With NTSC
    // in the record the position is 2; the rules set it to 0 and the last line returns it to 2. On
    // the 0x87 page the same steps preserve 60Hz, position 1.
    const int fieldMode = rgVideoFieldMode->itemIndex();
    ApplyInputModeRules();
    ValueItems(rgVideoFieldMode).selectQuietly(fieldMode);
}

// --- the 0x87 member ---------------------------------------------------------

namespace {

const TextValue kD87InputModes[] = {{"HDMI", 4}};
// The codes differ from the 0x66 lists: 0 is 1080I and 1 is 720P, so neither list can stand in for
// the other.
const TextValue kD87Resolutions[] = {{"1080I", 0}, {"720P", 1}};
// Shown in rgVideoFieldMode, so the frame rate uses the record word at offset 12 that holds the
// field mode on the 0x66 page.
const TextValue kD87FrameRates[] = {{"50Hz", 0}, {"60Hz", 1}};
const TextValue kD87SamplingFreqs[] = {{"48 KHz", 0}, {"44.1 KHz", 1}, {"32 KHz", 2}};

}  // namespace

// The base constructor has already built and laid out the whole page; this one only closes and
// hides controls. They must not be deleted, because base methods and the record rows still use
// them.
TfmD87Ch::TfmD87Ch(QWidget* parent) : TfmD66EncoderCh(parent)
{
    setObjectName(QStringLiteral("TfmD87Ch"));
    for (QWidget* w : std::initializer_list<QWidget*>{rgVideoInputMode, rgVideoFieldMode, cbAudioInputPort})
        w->setEnabled(false);
    // Controls of the 0x66 page this unit has no field for, and the picture
    // adjustments it keeps out of sight.
    for (QWidget* w : std::initializer_list<QWidget*>{
             cbAudioInputPort, lblAudioInputPort, lblVideoBrightness, lblVideoContrast, lblVideoSaturation,
             lblVideoHue, pnlVideoBrightness, pnlVideoContrast, pnlVideoSaturation, pnlVideoHue, lblAudio_gain,
             pnlAudio_gain, cbOUTresolution, Label3, Label4, edtGOP, cbH264_profile, cbH264_level, lblH264_profile,
             lblH264_level})
        w->setVisible(false);
    // Works by object name, and only because BuildLayout has already made the label a descendant
    // of this page.
    for (QLabel* db : findChildren<QLabel*>(QStringLiteral("lblDb")))
        db->setVisible(false);
}

// The base must run first: it fills these same four controls with the 0x66 values, and the fills
// below replace them. In the opposite order the page would offer CVBS and SDI instead of HDMI.
void TfmD87Ch::LoadCaptions()
{
    TfmD66EncoderCh::LoadCaptions();
    FillStrings(rgVideoInputMode, kD87InputModes, FillSelection::First);
    FillStrings(rgResolution, kD87Resolutions, FillSelection::First);
    FillStrings(rgVideoFieldMode, kD87FrameRates, FillSelection::First);
    FillStrings(cbAudioSamplingFreq, kD87SamplingFreqs, FillSelection::First);
}

std::vector<BoundField> TfmD87Ch::RecordFields() const
{
    std::vector<BoundField> fields = TfmD66EncoderCh::RecordFields();
    // The gain row is found by its control rather than its position, so rows can be added or moved
    // in the base list without breaking this.
    std::erase_if(fields, [this](const BoundField& f) { return f.control == scbAudio_gain; });
    // Takes over the byte of the removed row, so the record is still covered in full. The row
    // carries its own offset, 16, and can stand at the end of the list.
    fields.push_back(Keep(16, 1));
    return fields;
}

// Does not call the base rules, so the resolution stays editable here while the frame rate is
// shown but closed. A click on the resolution also ends here and puts the frame rate back to 50Hz;
// when a record is shown, AfterShowRecord restores the record's rate afterwards.
void TfmD87Ch::ApplyInputModeRules()
{
    FillStrings(rgVideoFieldMode, kD87FrameRates, FillSelection::First);
    lblAudioBitRate->setEnabled(true);
    cbAudioBitRate->setEnabled(true);
    rgVideoFieldMode->setEnabled(false);
}

}  // namespace vek
