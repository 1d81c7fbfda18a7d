/*
 * Builds one encoder channel's settings as three tabs and describes, in RecordFields, where each
 * control's value sits in the channel's 100-byte record. The constructor creates the controls, the
 * three build methods lay them out, and BindExitLimits attaches the range checks. LoadCaptions
 * must follow before the page is usable, because the tabs have no titles and the lists no items
 * until then. Nothing here talks to the unit; the rows returned by RecordFields point at this
 * page's controls, so the page must outlive them.
 */
#include "devices/encoder/TfmNew4In1ChParam.h"

#include "core/MessageCatalog.h"
#include "frames/RadioPairFlag.h"
#include "platform/CatalogText.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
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

// Sets the record's tail: the two names fill 57 to 77 and 78 to 98, leaving byte 99 for the gain.
// Another width would make these rows overlap or leave a gap.
constexpr std::size_t kNew4In1NameWidth = 21;
// 8191, the largest value a 13-bit transport stream PID can hold.
constexpr int kNew4In1MaxPid = 0x1FFF;

const TextValue kNew4In1FieldModes[] = {{"Auto", 0}, {"NTSC", 1}, {"PAL", 2}};
// The codes jump from 2 to 5, so the value and not the list position has to be stored.
const TextValue kNew4In1Resolutions[] = {{"D1", 0}, {"HD1", 1}, {"SIF", 2}, {"2/3D1", 5}, {"3/4D1", 6}};
const TextValue kNew4In1AspectRatios[] = {{"4:3", 0}, {"16:9", 1}};
const TextValue kNew4In1AudioBitrates[] = {{"32", 32},   {"64", 64},   {"96", 96},   {"128", 128}, {"160", 160},
                                           {"192", 192}, {"224", 224}, {"256", 256}, {"320", 320}, {"384", 384}};
const TextValue kNew4In1SamplingFreqs[] = {{"48K", 48000}, {"44.1K", 44100}, {"32K", 32000}};
const TextValue kNew4In1Layers[] = {{"Layer1", 3}, {"Layer2", 2}};
// Same order as the two mode bits of an MPEG audio header, 00 for stereo up to 11 for single
// channel.
const TextValue kNew4In1EsModes[] = {{"Stereo", 0}, {"Joint Stereo", 1}, {"Dual Channel", 2}, {"Single Channel", 3}};

// Makes the holder for a scroll bar. It has no layout of its own, so the minimum size reserves the
// space, and no parent until a form layout takes it.
QWidget* New4In1Panel(const char* name)
{
    auto* panel = Named(new QWidget, name);
    panel->setMinimumSize(260, 24);
    return panel;
}

}  // namespace

// Members are initialised in the order the header declares them, not in the order written here.
// Each panel must therefore stay declared before the bar created in it, or CreateIn would be
// handed an uninitialised pointer. Apart from the tab control, the tabs, labels and edits start
// without a parent and get one when the layouts and tabs take them.
TfmNew4In1ChParam::TfmNew4In1ChParam(QWidget* parent)
    : QWidget(parent),
      pgcParam(Named(new QTabWidget(this), "pgcParam")),
      tabVideo(Named(new QWidget, "tabVideo")),
      tabAudio(Named(new QWidget, "tabAudio")),
      tabSystem(Named(new QWidget, "tabSystem")),
      cbVideoFieldMode(Named(new QComboBox, "cbVideoFieldMode")),
      cbResolution(Named(new QComboBox, "cbResolution")),
      pnlVideoBrightness(New4In1Panel("pnlVideoBrightness")),
      pnlVideoContrast(New4In1Panel("pnlVideoContrast")),
      pnlVideoSaturation(New4In1Panel("pnlVideoSaturation")),
      pnlVideoHue(New4In1Panel("pnlVideoHue")),
      scbVideoBrightness(TExtrScrollBar::CreateIn(pnlVideoBrightness, "scbVideoBrightness", 0, 255)),
      scbVideoContrast(TExtrScrollBar::CreateIn(pnlVideoContrast, "scbVideoContrast", 0, 255)),
      scbVideoSaturation(TExtrScrollBar::CreateIn(pnlVideoSaturation, "scbVideoSaturation", 0, 255)),
      // -128 has no sign-and-magnitude byte of its own: the bar stops at -127.
      scbVideoHue(TExtrScrollBar::CreateIn(pnlVideoHue, "scbVideoHue", -127, 127)),
      rbCBR(Named(new QRadioButton(QStringLiteral("CBR")), "rbCBR")),
      rbVBR(Named(new QRadioButton(QStringLiteral("VBR")), "rbVBR")),
      chkBroadcast(Named(new QCheckBox, "chkBroadcast")),
      cbAspect_ratio(Named(new QComboBox, "cbAspect_ratio")),
      lblVideoFieldMode(NamedLabel(nullptr, "lblVideoFieldMode")),
      lblResolution(NamedLabel(nullptr, "lblResolution")),
      lblVideoBrightness(NamedLabel(nullptr, "lblVideoBrightness")),
      lblVideoContrast(NamedLabel(nullptr, "lblVideoContrast")),
      lblVideoSaturation(NamedLabel(nullptr, "lblVideoSaturation")),
      lblVideoHue(NamedLabel(nullptr, "lblVideoHue")),
      lblBitrateCtrlMode(NamedLabel(nullptr, "lblBitrateCtrlMode")),
      lblAspect_ratio(NamedLabel(nullptr, "lblAspect_ratio", "Aspect ratio")),
      cbAudioBitRate(Named(new QComboBox, "cbAudioBitRate")),
      cbAudioSamplingFreq(Named(new QComboBox, "cbAudioSamplingFreq")),
      cbAudioLayer(Named(new QComboBox, "cbAudioLayer")),
      cbAudioESMode(Named(new QComboBox, "cbAudioESMode")),
      pnlAudio_gain(New4In1Panel("pnlAudio_gain")),
      scbAudio_gain(TExtrScrollBar::CreateIn(pnlAudio_gain, "scbAudio_gain", -11, 11)),
      lblAudio_gain(NamedLabel(nullptr, "lblAudio_gain")),
      lblAudioBitRate(NamedLabel(nullptr, "lblAudioBitRate")),
      lblAudioSamplingFreq(NamedLabel(nullptr, "lblAudioSamplingFreq")),
      lblAudioLayer(NamedLabel(nullptr, "lblAudioLayer")),
      lblAudioESMode(NamedLabel(nullptr, "lblAudioESMode")),
      edtSystemBitRate(Named(new QLineEdit, "edtSystemBitRate")),
      edtVideoPID(Named(new QLineEdit, "edtVideoPID")),
      edtAudioPID(Named(new QLineEdit, "edtAudioPID")),
      edtPMTPID(Named(new QLineEdit, "edtPMTPID")),
      edtPCRPID(Named(new QLineEdit, "edtPCRPID")),
      edtprovider_name(Named(new QLineEdit, "edtprovider_name")),
      edtprogram_name(Named(new QLineEdit, "edtprogram_name")),
      chkMuxer(Named(new QCheckBox, "chkMuxer")),
      lblSystemBitRate(NamedLabel(nullptr, "lblSystemBitRate")),
      lblVideoPID(NamedLabel(nullptr, "lblVideoPID")),
      lblAudioPID(NamedLabel(nullptr, "lblAudioPID")),
      lblPMTPID(NamedLabel(nullptr, "lblPMTPID")),
      lblPCRPID(NamedLabel(nullptr, "lblPCRPID")),
      lblprovider_name(NamedLabel(nullptr, "lblprovider_name")),
      lblprogram_name(NamedLabel(nullptr, "lblprogram_name"))
{
    setObjectName(QStringLiteral("fmNew4In1ChParam"));
    // Gives the pair a definite state before any record has been read.
    rbCBR->setChecked(true);
    // The audio gain is the unit's, not the operator's.
    pnlAudio_gain->setVisible(false);
    // Hiding both halves explicitly lasts when the form adopts them later. The bar keeps its row
    // at byte 99 of the record, so the gain still passes through it on a read and a write.
    lblAudio_gain->setVisible(false);
    BuildVideoTab();
    BuildAudioTab();
    BuildSystemTab();
    // LoadCaptions titles these tabs by index 0, 1 and 2, so a change of order here needs the same
    // change there.
    pgcParam->addTab(tabVideo, QString());
    pgcParam->addTab(tabAudio, QString());
    pgcParam->addTab(tabSystem, QString());
    (new QVBoxLayout(this))->addWidget(pgcParam);
    BindExitLimits();
}

void TfmNew4In1ChParam::BuildVideoTab()
{
    auto* modes = Named(new QWidget, "Panel1");
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    // Putting both buttons on one parent is what makes them exclusive: Qt lets only one
    // auto-exclusive radio button among siblings be checked.
    modeRow->addWidget(rbCBR);
    modeRow->addWidget(rbVBR);
    auto* form = new QFormLayout(tabVideo);
    form->addRow(lblVideoFieldMode, cbVideoFieldMode);
    form->addRow(lblResolution, cbResolution);
    form->addRow(lblVideoBrightness, pnlVideoBrightness);
    form->addRow(lblVideoContrast, pnlVideoContrast);
    form->addRow(lblVideoSaturation, pnlVideoSaturation);
    form->addRow(lblVideoHue, pnlVideoHue);
    form->addRow(lblBitrateCtrlMode, modes);
    form->addRow(lblAspect_ratio, cbAspect_ratio);
    // A row given a single widget spans both columns; the check box carries its own text.
    form->addRow(chkBroadcast);
}

void TfmNew4In1ChParam::BuildAudioTab()
{
    auto* form = new QFormLayout(tabAudio);
    form->addRow(lblAudioBitRate, cbAudioBitRate);
    form->addRow(lblAudioSamplingFreq, cbAudioSamplingFreq);
    form->addRow(lblAudioLayer, cbAudioLayer);
    form->addRow(lblAudioESMode, cbAudioESMode);
    // The row is added although both its parts are hidden, which gives the label and the panel a
    // parent that will delete them.
    form->addRow(lblAudio_gain, pnlAudio_gain);
}

void TfmNew4In1ChParam::BuildSystemTab()
{
    auto* form = new QFormLayout(tabSystem);
    form->addRow(lblSystemBitRate, edtSystemBitRate);
    form->addRow(lblVideoPID, edtVideoPID);
    form->addRow(lblAudioPID, edtAudioPID);
    form->addRow(lblPMTPID, edtPMTPID);
    form->addRow(lblPCRPID, edtPCRPID);
    form->addRow(lblprovider_name, edtprovider_name);
    form->addRow(lblprogram_name, edtprogram_name);
    form->addRow(chkMuxer);
}

// The checks run when an edit is left, so a value put there by code is not limited until the
// operator visits that edit. The lambdas copy the edit pointers, so each handler keeps its own
// edit after the loop has moved on.
void TfmNew4In1ChParam::BindExitLimits()
{
    QLineEdit* rate = edtSystemBitRate;
    // An entry of 500 becomes 1000 and one of 12000 becomes 10000.
    ConnectExit(rate, [rate] { ClampEditFloat(rate, 1000, 10000, 1); });
    // PIDs are typed in hexadecimal, so 3FFF is cut to 1FFF.
    for (QLineEdit* pid : {edtVideoPID, edtAudioPID, edtPMTPID, edtPCRPID})
        ConnectExit(pid, [pid] { ClampEditHex(pid, 0, kNew4In1MaxPid); });
}

// Refills every list and selects its first item, so a call after a record has been shown loses the
// choices read from the unit. Callers should load captions first and values afterwards.
void TfmNew4In1ChParam::LoadCaptions()
{
    pgcParam->setTabText(0, QStringLiteral("Video Parameters"));
    pgcParam->setTabText(1, QStringLiteral("Audio Parameters"));
    pgcParam->setTabText(2, QStringLiteral("System Parameters"));
    pgcParam->setCurrentWidget(tabVideo);
    // Two labels are absent on purpose: lblAspect_ratio has had its text since construction, and
    // lblSystemBitRate is composed below from a catalog text.
    const std::pair<QLabel*, const char*> captions[] = {
        {lblVideoPID, "Video PID(0x)"},          {lblAudioPID, "Audio PID(0x)"},
        {lblPCRPID, "PCR PID"},                  {lblPMTPID, "PMT PID"},
        {lblVideoFieldMode, "Video Field Mode"}, {lblResolution, "Resolution"},
        {lblAudioESMode, "Audio ES Mode"},       {lblAudioSamplingFreq, "Audio Sampling Frequency"},
        {lblAudioBitRate, "Audio Bitrate"},      {lblAudioLayer, "Audio Layer  "},
        {lblVideoBrightness, "Brightness"},      {lblVideoContrast, "Contrast"},
        {lblVideoSaturation, "Saturation"},      {lblVideoHue, "Hue"},
        {lblBitrateCtrlMode, "Bitrate Mode"},    {lblprovider_name, "Provider Name"},
        {lblprogram_name, "Program Name"},       {lblAudio_gain, "Audio Gain"},
    };
    for (const auto& [label, text] : captions)
        label->setText(QString::fromLatin1(text));
    QString bitRate = CatalogText(MsgId::BitRate);
    // Trailing blanks are dropped so that the unit follows the word directly: "Bit rate  " would
    // give "Bit rate(Kbps)". An empty text ends the loop at once, since it ends with no blank.
    while (bitRate.endsWith(QLatin1Char(' ')))
        bitRate.chop(1);
    lblSystemBitRate->setText(bitRate + QStringLiteral("(Kbps)    "));
    chkBroadcast->setText(QStringLiteral("Video Multiplexing Availability"));
    chkMuxer->setText(QStringLiteral("Mux "));

    // The starting choices are Auto, Stereo, 4:3, 48K, 32, Layer1 and D1, whatever the unit holds.
    FillStrings(cbVideoFieldMode, kNew4In1FieldModes, FillSelection::First);
    FillStrings(cbAudioESMode, kNew4In1EsModes, FillSelection::First);
    FillStrings(cbAspect_ratio, kNew4In1AspectRatios, FillSelection::First);
    FillStrings(cbAudioSamplingFreq, kNew4In1SamplingFreqs, FillSelection::First);
    FillStrings(cbAudioBitRate, kNew4In1AudioBitrates, FillSelection::First);
    FillStrings(cbAudioLayer, kNew4In1Layers, FillSelection::First);
    FillStrings(cbResolution, kNew4In1Resolutions, FillSelection::First);
}

// Thirteen four-byte values fill 0 to 51, single bytes 52 to 56, the two names 57 to 98 and the
// gain 99, which accounts for all of kRecordSize. A row added or widened here must keep that sum,
// since the owner places the next channel's record right behind this one. The aspect ratio has no
// row because the owner sends it separately.
std::vector<BoundField> TfmNew4In1ChParam::RecordFields() const
{
    QRadioButton* cbr = rbCBR;
    QRadioButton* vbr = rbVBR;
    // A list with nothing selected writes -1, which over four bytes is FF FF FF FF.
    return {
        Integer(0, 4, edtSystemBitRate).Signed(),
        HexNumber(4, 4, edtVideoPID).Unpadded(),
        HexNumber(8, 4, edtAudioPID).Unpadded(),
        HexNumber(12, 4, edtPMTPID).Unpadded(),
        HexNumber(16, 4, edtPCRPID).Unpadded(),
        ListValue(20, cbAudioBitRate, 4).NoneWrites(-1),
        ListValue(24, cbAudioSamplingFreq, 4).NoneWrites(-1),
        ListValue(28, cbVideoFieldMode, 4).NoneWrites(-1),
        NonZeroFlag(32, chkBroadcast, 4),
        ListValue(36, cbResolution, 4).NoneWrites(-1),
        ListValue(40, cbAudioLayer, 4).NoneWrites(-1),
        ListValue(44, cbAudioESMode, 4).NoneWrites(-1),
        NonZeroFlag(48, chkMuxer, 4),
        // Any non-zero byte is VBR; it goes back as 1.
        RadioPairFlag(52, vbr, cbr),
        Bar(53, 1, scbVideoBrightness),
        Bar(54, 1, scbVideoContrast),
        Bar(55, 1, scbVideoSaturation),
        SignMagnitude(56, scbVideoHue),
        Text(57, kNew4In1NameWidth, edtprovider_name).FullWidth(),
        Text(78, kNew4In1NameWidth, edtprogram_name).FullWidth(),
        Bar(99, 1, scbAudio_gain).Signed(),
    };
}

}  // namespace vek
