/*
 * Builds and runs the settings page of one encoder channel: a shared base with video, audio and
 * system tabs, and two members, D71 and D73, that add their own lists and record fields.
 * Construction only makes and places the controls; LoadCaptions then fills the texts and lists, so
 * it has to run before a record's codes can select anything. RecordFields ties controls to byte
 * offsets of the channel record, the shared offsets coming from CommonFields. Clicks on the input
 * mode or resolution go through ApplyInputModeRules, which works out from the current selections
 * which controls are enabled and how the field mode is captioned.
 */
#include "devices/encoder/TfmEncoderCh.h"

#include "core/MessageCatalog.h"
#include "frames/BuiltLooks.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/Guard.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// Width in bytes of each name field in the record; it also caps what the two name edits accept, so
// both uses change together.
constexpr std::size_t kNameWidth = 21;

// In these tables the number is the code the record carries and the text is what the operator
// sees. The input mode codes are also the ones ApplyInputModeRules and rgVideoInputModeClick
// compare with kCvbs to kHdmi, so renumbering a row here changes which rules apply.
const TextValue kInputModes[] = {{"CVBS", 0}, {"SVideo", 1}, {"YPbPr", 2}, {"SDI", 3}, {"HDMI", 4}};
const TextValue kBitrateModes[] = {{"CBR", 0}, {"VBR", 1}};
const TextValue kEsModes[] = {{"Stereo", 0}, {"Joint Stereo", 1}, {"Dual Channel", 2}, {"Single Channel", 3}};
const TextValue kLayers[] = {{"layer1", 0}, {"layer2", 1}};
const TextValue kInputPorts[] = {{"RCA", 0},    {"XLR", 1},    {"AES/EBC", 2},
                                 {"HDMI", 3},   {"SDICH0", 4}, {"SDICH1", 5}};

// There is no code 0 here, so position and code differ: PAL is the first button, index 0, but its
// code is 1. Code that needs the record's value must ask for the item's value, not its index.
const TextValue kD71FieldModes[] = {{"PAL", 1}, {"NTSC", 2}};
// The order matters as well as the codes: the rules test the resolution by position (0 or 1 for
// the first two), while EnableLowResolutions finds 576I and 480I by their codes 2 and 3.
const TextValue kD71Resolutions[] = {{"1080I", 0}, {"720P", 1}, {"576I", 2}, {"480I", 3}};
const TextValue kD71SamplingFreqs[] = {{"48 KHz", 0}};
const TextValue kD71AudioBitrates[] = {{"64", 0}, {"96", 1}, {"128", 2}, {"192", 3}, {"256", 4}, {"384", 5}};
const TextValue kProfiles[] = {{"AUTO", 0}, {"HIGH", 1}, {"MAIN", 2}};
const TextValue kLevels[] = {{"1.2", 0}, {"1.3", 1}, {"2.0", 2}, {"2.1", 3}, {"2.2", 4}, {"3.0", 5},
                             {"3.1", 6}, {"3.2", 7}, {"4.0", 8}, {"4.1", 9}, {"4.2", 10}};

const TextValue kD73FieldModes[] = {{"AUTO", 0}, {"PAL", 1}, {"NTSC", 2}};
const TextValue kD73Resolutions[] = {{"D1", 0}, {"HD1", 1}, {"SIF", 2}, {"2/3D1", 3}, {"3/4D1", 4}};
const TextValue kD73SamplingFreqs[] = {{"48 KHz", 0}, {"44.1KHz", 1}, {"32KHz", 2}};
// The members number the same rate differently: "128" is code 2 on D71 but 3 here. That is why
// each member fills this list itself instead of leaving it to the base.
const TextValue kD73AudioBitrates[] = {{"32", 0},  {"64", 1},  {"96", 2},  {"128", 3}, {"160", 4},
                                       {"192", 5}, {"224", 6}, {"256", 7}, {"320", 8}, {"384", 9}};

// Makes the bar inside a panel that must already exist, and fixes its range there; the range has
// to fit the width of the record field the bar is bound to, such as 0 to 255 for one unsigned
// byte.
TExtrScrollBar* BarOn(QWidget* panel, const char* name, int min, int max)
{
    panel->setMinimumHeight(24);
    return TExtrScrollBar::CreateIn(panel, name, min, max);
}

QWidget* Panel(const char* name)
{
    auto* panel = Named(new QWidget, name);
    panel->setMinimumWidth(260);
    return panel;
}

// The edit behind a "0x" label: the operator types hexadecimal digits.
QWidget* HexPrefixed(QLineEdit* edit)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* prefix = new QLabel(QStringLiteral("0x"));
    // The label's name is cut from the edit's own by dropping its first three letters, so the edit
    // must have been given its object name before it comes here.
    prefix->setObjectName(QStringLiteral("lbl0x") + edit->objectName().mid(3));  // edtPMTPID: lbl0xPMTPID
    row->addWidget(prefix);
    // The box starts without a parent; it gets one when BuildLayout puts it in the grid. The
    // stretch of 1 gives spare width to the edit, not to the prefix.
    row->addWidget(edit, 1);
    return box;
}

void SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* w : widgets)
        w->setEnabled(enabled);
}

}  // namespace

// Most widgets here are created without a parent and get one when BuildLayout places them. The
// bars and ipEdit are built on panels from the same list, and C++ initialises members in the order
// the class declares them, not the order written here, so each panel must be declared before what
// is built on it.
TfmEncoderCh::TfmEncoderCh(QWidget* parent, Member member)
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
      pnlVideoBrightness(Panel("pnlVideoBrightness")),
      pnlVideoContrast(Panel("pnlVideoContrast")),
      pnlVideoSaturation(Panel("pnlVideoSaturation")),
      pnlVideoHue(Panel("pnlVideoHue")),
      pnlVideo_stream(Panel("pnlVideo_stream")),
      lblVideoBitrate(Named(new QLabel, member.bitrateLabelName)),
      scbVideoBrightness(BarOn(pnlVideoBrightness, "scbVideoBrightness", 0, 255)),
      scbVideoContrast(BarOn(pnlVideoContrast, "scbVideoContrast", 0, 255)),
      scbVideoSaturation(BarOn(pnlVideoSaturation, "scbVideoSaturation", 0, 255)),
      scbVideoHue(BarOn(pnlVideoHue, "scbVideoHue", -128, 127)),
      scbVideo_stream(BarOn(pnlVideo_stream, "scbVideo_stream", 0, 20000)),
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
      edtPMTPID(Named(new QLineEdit, "edtPMTPID")),
      edtPCRPID(Named(new QLineEdit, "edtPCRPID")),
      edtVideoPID(Named(new QLineEdit, "edtVideoPID")),
      edtAudioPID(Named(new QLineEdit, "edtAudioPID")),
      lblPMTPID(Named(new QLabel, "lblPMTPID")),
      lblPCRPID(Named(new QLabel, "lblPCRPID")),
      lblVideoPID(Named(new QLabel, "lblVideoPID")),
      lblAudioPID(Named(new QLabel, "lblAudioPID")),
      edtorg_network_id(Named(new QLineEdit, "edtorg_network_id")),
      edtTrans_stream_id(Named(new QLineEdit, "edtTrans_stream_id")),
      lblorg_network_id(Named(new QLabel, "lblorg_network_id")),
      lblTrans_stream_id(Named(new QLabel, "lblTrans_stream_id")),
      edtprovider_name(Named(new QLineEdit, "edtprovider_name")),
      edtprogram_name(Named(new QLineEdit, "edtprogram_name")),
      lblprovider_name(Named(new QLabel, "lblprovider_name")),
      lblprogram_name(Named(new QLabel, "lblprogram_name")),
      pnlIp(Named(new QWidget, "pnlIp")),
      ipEdit(TIPEdit::CreateIn(pnlIp)),
      edtPort(Named(new QLineEdit, "edtPort")),
      chkIp_out_enable(Named(new QCheckBox(QStringLiteral("ip out enable")), "chkIp_out_enable")),
      edtProgram_number(Named(new QLineEdit, "edtProgram_number")),
      lblProgram_number(Named(new QLabel, "lblProgram_number")),
      member_(member),
      systemExtras_(new QWidget),
      audioExtras_(new QWidget)
{
    // The names hold 21 bytes; a longer text would lose its end unseen.
    edtprovider_name->setMaxLength(static_cast<int>(kNameWidth));
    edtprogram_name->setMaxLength(static_cast<int>(kNameWidth));
    for (RadioGroup* group : {rgVideoInputMode, rgVideoFieldMode, rgResolution, rgBitrateCtrlMode})
        group->setColumns(1);
    // Only these two groups are connected, because ApplyInputModeRules reads just the input mode
    // and the resolution. Field mode and bitrate mode change no other control.
    connect(rgVideoInputMode, &RadioGroup::clicked, this, Guarded([this] { rgVideoInputModeClick(); }));
    connect(rgResolution, &RadioGroup::clicked, this, Guarded([this] { rgResolutionClick(); }));
    // Comes last, since it places controls that must all exist. The derived constructors rely on
    // it too: they put their own rows into the two extras boxes it has already set on the tabs.
    BuildLayout();
}

// Places the shared controls on the three tabs and so hands them to Qt parents, which then delete
// them. A control added to the constructor but not placed here would stay without a parent.
void TfmEncoderCh::BuildLayout()
{
    auto* radios = new QHBoxLayout;
    for (RadioGroup* group : {rgVideoInputMode, rgVideoFieldMode, rgResolution, rgBitrateCtrlMode})
        radios->addWidget(group);
    auto* bars = new QFormLayout;
    bars->addRow(lblVideoBrightness, pnlVideoBrightness);
    bars->addRow(lblVideoContrast, pnlVideoContrast);
    bars->addRow(lblVideoSaturation, pnlVideoSaturation);
    bars->addRow(lblVideoHue, pnlVideoHue);
    bars->addRow(lblVideoBitrate, pnlVideo_stream);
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
    // An empty box at the end of the tab, which a member may fill with rows of its own; D71 does,
    // D73 leaves it empty.
    audio->addRow(audioExtras_);

    auto* system = new QGridLayout(tabSystem);
    // The order of this table is the order on screen, left to right and then down, two label and
    // control pairs to a grid line.
    const std::pair<QLabel*, QWidget*> rows[] = {
        {lblPMTPID, HexPrefixed(edtPMTPID)},
        {lblPCRPID, HexPrefixed(edtPCRPID)},
        {lblVideoPID, HexPrefixed(edtVideoPID)},
        {lblAudioPID, HexPrefixed(edtAudioPID)},
        {lblorg_network_id, edtorg_network_id},
        {lblTrans_stream_id, edtTrans_stream_id},
        {lblprovider_name, edtprovider_name},
        {lblprogram_name, edtprogram_name},
        {Named(new QLabel(QStringLiteral("IP")), "lblIp"), pnlIp},
        {Named(new QLabel(QStringLiteral("Port")), "lblPort"), edtPort},
        {lblProgram_number, edtProgram_number},
    };
    int row = 0;
    for (const auto& [label, control] : rows) {
        system->addWidget(label, row / 2, (row % 2) * 2);
        system->addWidget(control, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    const int next = (row + 1) / 2;
    system->addWidget(chkIp_out_enable, next, 0, 1, 2);
    system->addWidget(systemExtras_, next + 1, 0, 1, 4);
    system->setRowStretch(next + 2, 1);
    pnlIp->setMinimumSize(160, 24);

    pgcParam->setDocumentMode(true);
    // The tabs get their texts in LoadCaptions by index 0, 1 and 2, so a change of order here must
    // be repeated there.
    pgcParam->addTab(tabVideo, QString());
    pgcParam->addTab(tabAudio, QString());
    pgcParam->addTab(tabSystem, QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcParam);
}

// Sets the captions from the catalog and fills the lists whose codes both members share. The
// members' versions call this first and then fill the lists that differ: field mode, resolution,
// sampling frequency and audio bitrate. It also brings the video tab to the front.
void TfmEncoderCh::LoadCaptions()
{
    pgcParam->setCurrentWidget(tabVideo);
    pgcParam->setTabText(0, CatalogText(MsgId::VideoParameters));
    pgcParam->setTabText(1, CatalogText(MsgId::AudioParameters));
    pgcParam->setTabText(2, CatalogText(MsgId::SystemParameters));
    lblVideoPID->setText(CatalogText(MsgId::VideoColon));
    lblAudioPID->setText(CatalogText(MsgId::AudioColon));
    lblPCRPID->setText(CatalogText(MsgId::PcrPid));
    lblPMTPID->setText(CatalogText(MsgId::PmtPid));
    rgVideoInputMode->setTitle(CatalogText(MsgId::VideoInputMode));
    rgVideoFieldMode->setTitle(CatalogText(MsgId::VideoFieldMode));
    rgResolution->setTitle(CatalogText(MsgId::Resolution));
    rgBitrateCtrlMode->setTitle(CatalogText(MsgId::BitrateMode));
    lblVideoBrightness->setText(CatalogText(MsgId::Brightness));
    lblVideoContrast->setText(CatalogText(MsgId::Contrast));
    lblVideoSaturation->setText(CatalogText(MsgId::Saturation));
    lblVideoHue->setText(CatalogText(MsgId::Hue));
    lblAudioESMode->setText(CatalogText(MsgId::AudioEsMode));
    lblAudioSamplingFreq->setText(CatalogText(MsgId::AudioSamplingFrequency));
    lblAudioBitRate->setText(CatalogText(MsgId::AudioBitrate));
    lblAudioLayer->setText(CatalogText(MsgId::AudioLayer));
    lblAudioInputPort->setText(CatalogText(MsgId::AudioInputInterface));
    lblprovider_name->setText(CatalogText(MsgId::ProviderName));
    lblprogram_name->setText(CatalogText(MsgId::ProgramName));
    lblorg_network_id->setText(CatalogText(MsgId::OriginalNetworkIdHex));
    lblTrans_stream_id->setText(CatalogText(MsgId::TransportStreamIdHex));

    FillStrings(rgVideoInputMode, kInputModes, FillSelection::First);
    FillStrings(rgBitrateCtrlMode, kBitrateModes, FillSelection::First);
    FillStrings(cbAudioESMode, kEsModes, FillSelection::First);
    FillStrings(cbAudioLayer, kLayers, FillSelection::First);
    FillStrings(cbAudioInputPort, kInputPorts, FillSelection::First);
}

// The record layout common to both members, by byte offset. The fields follow one another without
// overlap up to byte 107, for example the names at 48 and 48 + 21 = 69, with the next field at 69
// + 21 = 90. Bytes 16 to 19 are left out, and the flag at 108 is missing, because the members
// treat these differently; each adds its own. A list with nothing chosen is given -1 as its value
// to write. Hue is the one signed bar, matching its range of -128 to 127.
std::vector<BoundField> TfmEncoderCh::CommonFields() const
{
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
        Text(48, kNameWidth, edtprovider_name).FullWidth(),
        Text(69, kNameWidth, edtprogram_name).FullWidth(),
        HexNumber(90, 2, edtPMTPID).Unpadded(),
        HexNumber(92, 2, edtVideoPID).Unpadded(),
        HexNumber(94, 2, edtAudioPID).Unpadded(),
        HexNumber(96, 2, edtPCRPID).Unpadded(),
        HexNumber(98, 2, edtorg_network_id).Unpadded(),
        HexNumber(100, 2, edtTrans_stream_id).Unpadded(),
        Integer(102, 2, edtPort),
        Ipv4(104, ipEdit).Big(),
    };
}

// The base adds nothing of its own; a member overrides this and appends to the fresh vector that
// CommonFields returns.
std::vector<BoundField> TfmEncoderCh::RecordFields() const { return CommonFields(); }

// Renames the field mode buttons from the first on, by position. Only the texts change, so a
// button keeps its code under the new name, and a text without a button is skipped, as happens
// before the list is filled.
void TfmEncoderCh::SetFieldModeTexts(std::initializer_list<const char*> texts)
{
    int i = 0;
    for (const char* text : texts) {
        if (QRadioButton* button = rgVideoFieldMode->button(i++))
            button->setText(QString::fromLatin1(text));
    }
}

// Puts back the normal title and button texts after the "field frequency" wording. The texts
// repeat those of kD71FieldModes and kD73FieldModes, and must be kept in step with them.
void TfmEncoderCh::ShowFieldModeCaptions()
{
    rgVideoFieldMode->setTitle(CatalogText(MsgId::VideoFieldMode));
    if (member_.d71)
        SetFieldModeTexts({"PAL", "NTSC"});
    else
        SetFieldModeTexts({"AUTO", "PAL", "NTSC"});
}

// Switches the buttons with codes 2 and 3: 576I and 480I on D71, SIF and 2/3D1 on D73. Each button
// is looked up by code, and one that is not there yet is passed over.
void TfmEncoderCh::EnableLowResolutions(bool enabled)
{
    for (int code : {2, 3})
        if (QRadioButton* button = RadioButtonOfValue(rgResolution, code))
            button->setEnabled(enabled);
}

// Registers with the views what has to return to its built state when the page turns to another
// unit, so that one unit's input mode does not leave controls disabled for the next. A control
// newly touched by ApplyInputModeRules belongs in this list too. The vek:: is needed because this
// method's name hides the free function.
void TfmEncoderCh::ShowAsBuiltForAnotherUnit(UnitViews& views)
{
    // Every control the input mode's rules enable or disable.
    layoutAsBuilt_ = vek::ShowAsBuiltForAnotherUnit(
        views, {.layout = {lblVideoBrightness, lblVideoContrast, lblVideoSaturation, lblVideoHue, pnlVideoBrightness,
                           pnlVideoContrast, pnlVideoSaturation, pnlVideoHue, lblAudioSamplingFreq, lblAudioBitRate,
                           lblAudioInputPort, cbAudioSamplingFreq, cbAudioBitRate, cbAudioInputPort, rgResolution,
                           rgVideoFieldMode}});
    // The resolution buttons and field mode captions come with the captions, after the build.
    captionsAsBuilt_ = views.Add([this] {
        // The group's own enabled state is in the list above, but the single buttons inside it are
        // not, so they are turned back on here.
        EnableLowResolutions(true);
        ShowFieldModeCaptions();
    });
}

// Works from a clean start: it first enables everything the rules may touch and restores the
// captions, then lets the chosen mode take away. The result therefore depends only on the current
// selections, not on the mode before. It changes no selection, so a click handler can call it
// without setting off another click.
void TfmEncoderCh::ApplyInputModeRules()
{
    // The panels stand for the bars inside them, since Qt disables a widget's children along with
    // it.
    const std::initializer_list<QWidget*> adjustments = {
        lblVideoBrightness, lblVideoContrast, lblVideoSaturation, lblVideoHue,
        pnlVideoBrightness, pnlVideoContrast, pnlVideoSaturation, pnlVideoHue};
    std::vector<QWidget*> audioGroup = {lblAudioSamplingFreq, lblAudioBitRate, lblAudioInputPort,
                                        cbAudioSamplingFreq, cbAudioBitRate};
    // On D73 the port list stays out of the group, so the rules never enable what that constructor
    // disabled.
    if (member_.d71)
        audioGroup.push_back(cbAudioInputPort);
    auto setAudio = [&](bool enabled) {
        for (QWidget* w : audioGroup)
            w->setEnabled(enabled);
    };
    // New wording for the first two buttons, with their codes unchanged: on D71 the button reading
    // "50Hz" still stands for code 1, the same as PAL.
    auto asFieldFrequency = [&] {
        rgVideoFieldMode->setTitle(QStringLiteral("field frequency"));
        SetFieldModeTexts({"50Hz", "60Hz"});
    };

    // Without this reset, going from HDMI to CVBS would leave the adjustments and audio controls
    // disabled, as the CVBS case enables nothing itself.
    EnableLowResolutions(true);
    SetEnabled(adjustments, true);
    setAudio(true);
    // setAudio(true) has just enabled the D71 port list with the rest of its group; this turns it
    // off again, and no mode below turns it back on.
    if (member_.d71)
        cbAudioInputPort->setEnabled(false);
    rgResolution->setEnabled(true);

    // Has to precede the switch, whose cases may replace these captions with the field frequency
    // ones.
    ShowFieldModeCaptions();
    rgVideoFieldMode->setEnabled(true);

    // With no input mode chosen, the page keeps the enabled state and normal captions set above.
    const int index = rgVideoInputMode->itemIndex();
    if (index < 0)
        return;
    // Compares the item's code, not its position, so the cases hold even if the list is reordered.
    switch (rgVideoInputMode->itemValue(index)) {
    case kCvbs:
    case kSVideo:
        // Analogue composite and S-Video restrict only D71, whose resolution is then locked; D73
        // keeps the full reset state.
        if (member_.d71)
            rgResolution->setEnabled(false);
        break;
    case kYPbPr:
        asFieldFrequency();
        EnableLowResolutions(false);
        SetEnabled(adjustments, false);
        break;
    case kSdi:
        // Here the captions depend on the resolution as well: on D71 with SDI, 1080I and 720P read
        // 50Hz and 60Hz, while 576I and 480I keep PAL and NTSC. No selection gives -1 and also
        // keeps the normal captions.
        if (const int res = rgResolution->itemIndex(); res == 0 || res == 1)
            asFieldFrequency();
        SetEnabled(adjustments, false);
        setAudio(false);
        rgVideoFieldMode->setEnabled(false);
        if (member_.d71)
            rgResolution->setEnabled(false);
        break;
    case kHdmi:
        asFieldFrequency();
        SetEnabled(adjustments, false);
        setAudio(false);
        // HDMI leaves the audio bitrate adjustable. This must follow setAudio(false), which has
        // just disabled it with the group.
        SetEnabled({cbAudioBitRate, lblAudioBitRate}, true);
        rgVideoFieldMode->setEnabled(false);
        if (member_.d71)
            rgResolution->setEnabled(false);
        break;
    default: break;
    }
}

// Runs the rules, then corrects a resolution that YPbPr does not offer. With 576I chosen, index 2,
// the selection moves to index 0, 1080I; 720P at index 1 stays.
void TfmEncoderCh::rgVideoInputModeClick()
{
    ApplyInputModeRules();
    const int index = rgVideoInputMode->itemIndex();
    // YPbPr takes only the two high resolutions; the new one runs rgResolutionClick.
    if (index >= 0 && rgVideoInputMode->itemValue(index) == kYPbPr && rgResolution->itemIndex() > 1)
        rgResolution->setItemIndex(0);
}

// The rules run again because the SDI captions depend on the resolution.
void TfmEncoderCh::rgResolutionClick() { ApplyInputModeRules(); }

// --- the 0x71 member --------------------------------------------------------

TfmD71Ch::TfmD71Ch(QWidget* parent)
    : TfmEncoderCh(parent, {.d71 = true, .bitrateLabelName = "lblVideo_stream"}),
      cbH264_profile(Named(new QComboBox, "cbH264_profile")),
      cbH264_level(Named(new QComboBox, "cbH264_level")),
      lblH264_profile(Named(new QLabel(QStringLiteral("H264 profile")), "lblH264_profile")),
      lblH264_level(Named(new QLabel(QStringLiteral("H264 level")), "lblH264_level")),
      pnlAudio_gain(Panel("pnlAudio_gain")),
      lblAudio_gain(Named(new QLabel(QStringLiteral("Audio_gain")), "lblAudio_gain")),
      scbAudio_gain(BarOn(pnlAudio_gain, "scbAudio_gain", -11, 11)),
      edtGOP(Named(new QLineEdit(QStringLiteral("12")), "edtGOP")),
      lblGOP(Named(new QLabel(QStringLiteral("GOP Size")), "lblGOP"))
{
    setObjectName(QStringLiteral("TfmD71Ch"));
    // The GOP size is for display only: it stays at the "12" set above, cannot be edited, and has
    // no field in RecordFields.
    edtGOP->setReadOnly(true);
    edtGOP->setEnabled(false);
    // The built state before any rule has run. ApplyInputModeRules later enables or disables the
    // bitrate and port controls among these, but does not touch the ES mode and layer, which stay
    // disabled.
    SetEnabled({lblAudioBitRate, cbAudioBitRate, lblAudioInputPort, cbAudioInputPort, lblAudioESMode,
                cbAudioESMode, lblAudioLayer, cbAudioLayer},
               false);

    // Fills the boxes the base has already placed at the end of its audio and system tabs, so
    // these rows appear below the shared ones.
    auto* audio = new QFormLayout(AudioExtras());
    audio->setContentsMargins(0, 0, 0, 0);
    audio->addRow(lblAudio_gain, pnlAudio_gain);
    auto* system = new QFormLayout(SystemExtras());
    system->setContentsMargins(0, 0, 0, 0);
    system->addRow(lblH264_profile, cbH264_profile);
    system->addRow(lblH264_level, cbH264_level);
    system->addRow(lblGOP, edtGOP);
}

// The base must go first only for the shared part; what follows fills the lists with this member's
// own codes and sets the two labels whose wording differs between members.
void TfmD71Ch::LoadCaptions()
{
    TfmEncoderCh::LoadCaptions();
    // Trimming keeps any blanks around the catalog text from separating it from the unit.
    lblVideoBitrate->setText(CatalogText(MsgId::VideoBitrate).trimmed() + QStringLiteral("(Kbps)"));
    lblProgram_number->setText(CatalogText(MsgId::ProgramNumber));
    FillStrings(rgVideoFieldMode, kD71FieldModes, FillSelection::First);
    FillStrings(rgResolution, kD71Resolutions, FillSelection::First);
    FillStrings(cbAudioSamplingFreq, kD71SamplingFreqs, FillSelection::First);
    FillStrings(cbAudioBitRate, kD71AudioBitrates, FillSelection::First);
    FillStrings(cbH264_profile, kProfiles, FillSelection::First);
    FillStrings(cbH264_level, kLevels, FillSelection::First);
}

// Adds what CommonFields leaves open. On this member bytes 16 to 19 belong to no control and are
// marked to be kept; the output flag takes bytes 108 to 111 and ends the record's fields.
std::vector<BoundField> TfmD71Ch::RecordFields() const
{
    std::vector<BoundField> fields = CommonFields();
    fields.push_back(Keep(16, 4));
    fields.push_back(ExactFlag(108, chkIp_out_enable, 4));
    return fields;
}

// Brings the enabled state and captions in line with the selections the controls now hold. It goes
// through the click handler, not just the rules, so the YPbPr correction applies as well: YPbPr
// with 576I ends up showing 1080I.
void TfmD71Ch::AfterShowRecord() { rgVideoInputModeClick(); }

// --- the 0x73 member --------------------------------------------------------

TfmD73Ch::TfmD73Ch(QWidget* parent)
    : TfmEncoderCh(parent, {.d71 = false, .bitrateLabelName = "lblChannelBitrate"})
{
    setObjectName(QStringLiteral("TfmD73Ch"));
    // The operator cannot change the input mode or port on this member, yet both remain bound in
    // CommonFields at offsets 0 and 4, so they are still part of the record.
    SetEnabled({rgVideoInputMode, lblAudioInputPort, cbAudioInputPort}, false);
}

void TfmD73Ch::LoadCaptions()
{
    TfmEncoderCh::LoadCaptions();
    lblVideoBitrate->setText(CatalogText(MsgId::Bitrate).trimmed() + QStringLiteral("(Kbps)"));
    // The caption names the number as hexadecimal, matching the HexNumber field this member binds
    // to the edit.
    lblProgram_number->setText(CatalogText(MsgId::ProgramNumberHex));
    FillStrings(rgVideoFieldMode, kD73FieldModes, FillSelection::First);
    FillStrings(rgResolution, kD73Resolutions, FillSelection::First);
    FillStrings(cbAudioSamplingFreq, kD73SamplingFreqs, FillSelection::First);
    FillStrings(cbAudioBitRate, kD73AudioBitrates, FillSelection::First);
}

// The four bytes that D71 keeps whole are split here: 16 and 17 hold the program number, while 18
// and 19 are kept. The output flag has the same place as on D71 but the opposite sense, hence
// InvertedFlag; swapping the two kinds would reverse the check box.
std::vector<BoundField> TfmD73Ch::RecordFields() const
{
    std::vector<BoundField> fields = CommonFields();
    fields.push_back(HexNumber(16, 2, edtProgram_number).Unpadded());
    fields.push_back(Keep(18, 2));
    fields.push_back(InvertedFlag(108, chkIp_out_enable, 4));
    return fields;
}

}  // namespace vek
