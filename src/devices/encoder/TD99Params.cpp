/*
 * Builds the three-tab page for one encoder channel and describes how its controls map onto the
 * channel record. The constructor makes the widgets and lays them out without texts; LoadCaptions
 * then adds the captions and fills the lists. RecordFields hands the frame one row per stretch of
 * the record, and the frame does the reading and writing through those rows. The lists need their
 * items before a record is shown, since a value is displayed by finding its item.
 */
#include "devices/encoder/TD99Params.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/EditHelpers.h"
#include "widgets/TIPEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// In this and the following tables the number beside a text is the value kept in the record, so a
// text can be reworded freely but its number has to stay. Here 0 to 3 are the PAL variants and 4
// to 6 the NTSC ones.
const TextValue kD99Sources[] = {{"PAL-BGHID", 0}, {"PAL-CN", 1}, {"PAL-M", 2},     {"PAL-60", 3},
                                 {"NTSC", 4},      {"NTSC-M", 5}, {"NTSC-4.43", 6}};
// Each picture size takes two values, the even one for 50I and the odd one after it for 59.94I:
// 352*288 is 2 at 50I and 3 at 59.94I.
const TextValue kD99Resolutions[] = {{"720*576 50I", 0},  {"720*480 59.94I", 1}, {"352*288 50I", 2},
                                     {"352*288 59.94I", 3}, {"320*240 50I", 4},    {"320*240 59.94I", 5},
                                     {"320*180 50I", 6},  {"320*180 59.94I", 7}, {"176*144 50I", 8},
                                     {"176*144 59.94I", 9}, {"160*120 50I", 10},   {"160*120 59.94I", 11},
                                     {"160*90 50I", 12},  {"160*90 59.94I", 13}};
// The steps between rates are uneven, so the value is a position in this table and cannot be
// worked out from the rate: 4 stands for 160Kbps, 9 for 384Kbps.
const TextValue kD99AudioBitrates[] = {{"64Kbps", 0},  {"96Kbps", 1},  {"112Kbps", 2}, {"128Kbps", 3},
                                       {"160Kbps", 4}, {"192Kbps", 5}, {"224Kbps", 6}, {"256Kbps", 7},
                                       {"320Kbps", 8}, {"384Kbps", 9}};
const TextValue kD99EncStandards[] = {{"MPEG2", 0}, {"MPEG4", 1}, {"H.264", 2}};
const TextValue kD99BitrateModes[] = {{"CBR", 0}, {"VBR", 1}};
const TextValue kD99SampleRates[] = {{"48000Hz", 0}, {"44100Hz", 1}, {"32000Hz", 2}};
const TextValue kD99AudioFormats[] = {
    {"MPEG-1 LayerII", 0}, {"CE-AC3", 1}, {"PE-AC3", 2}, {"LC-AAC", 3}, {"HE-AAC", 4}};
const TextValue kD99Aspects[] = {{"4:3", 0}, {"16:9", 1}};

// Host for one picture scroll bar. The minimum size keeps its form row at least 260 by 24 pixels.
QWidget* D99Panel(const char* name)
{
    auto* panel = Named(new QWidget, name);
    panel->setMinimumSize(260, 24);
    return panel;
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order written here.
// Each panel must therefore stay declared before the scroll bar or address editor that CreateIn
// puts into it, or an unset pointer would be passed. Most widgets start without a parent and get
// one when BuildLayout adds them to a tab's layout.
TD99Params::TD99Params(QWidget* parent)
    : QWidget(parent),
      pgcParams(Named(new QTabWidget(this), "pgcParams")),
      tabVideo(Named(new QWidget, "tabVideo")),
      tabAudio(Named(new QWidget, "tabAudio")),
      tabSystem(Named(new QWidget, "tabSystem")),
      lblSRC_TV_STANDARD(Named(new QLabel, "lblSRC_TV_STANDARD")),
      cbSRC_TV_STANDARD(Named(new QComboBox, "cbSRC_TV_STANDARD")),
      chkAuto(Named(new QCheckBox, "chkAuto")),
      rgVID_ENC_STANDARD(Named(new RadioGroup, "rgVID_ENC_STANDARD")),
      rgVID_BITRATE_MODE(Named(new RadioGroup, "rgVID_BITRATE_MODE")),
      lblResolutionXX(Named(new QLabel, "lblResolutionXX")),
      cbResolutionXX(Named(new QComboBox, "cbResolutionXX")),
      lblVID_ASPECT_RATIO(Named(new QLabel, "lblVID_ASPECT_RATIO")),
      cbVID_ASPECT_RATIO(Named(new QComboBox, "cbVID_ASPECT_RATIO")),
      lblVideo_bitrate(Named(new QLabel, "lblVideo_bitrate")),
      edtVideo_bitrate(Named(new QLineEdit, "edtVideo_bitrate")),
      lblMax_video_bitrate(Named(new QLabel, "lblMax_video_bitrate")),
      edtMax_video_bitrate(Named(new QLineEdit, "edtMax_video_bitrate")),
      lblMin_video_bitrate(Named(new QLabel, "lblMin_video_bitrate")),
      edtMin_video_bitrate(Named(new QLineEdit, "edtMin_video_bitrate")),
      pnlVideoBrightness(D99Panel("pnlVideoBrightness")),
      pnlVideoContrast(D99Panel("pnlVideoContrast")),
      pnlVideoSaturation(D99Panel("pnlVideoSaturation")),
      pnlVideoHue(D99Panel("pnlVideoHue")),
      lblVideoBrightness(Named(new QLabel, "lblVideoBrightness")),
      lblVideoContrast(Named(new QLabel, "lblVideoContrast")),
      lblVideoSaturation(Named(new QLabel, "lblVideoSaturation")),
      lblVideoHue(Named(new QLabel, "lblVideoHue")),
      scbVideoBrightness(TExtrScrollBar::CreateIn(pnlVideoBrightness, "scbVideoBrightness", 0, 255)),
      scbVideoContrast(TExtrScrollBar::CreateIn(pnlVideoContrast, "scbVideoContrast", 0, 255)),
      scbVideoSaturation(TExtrScrollBar::CreateIn(pnlVideoSaturation, "scbVideoSaturation", 0, 255)),
      // The field is a signed byte: 128 does not fit it, and -128 must show as itself.
      scbVideoHue(TExtrScrollBar::CreateIn(pnlVideoHue, "scbVideoHue", -128, 127)),
      rgAUDIO_BITRATE(Named(new RadioGroup, "rgAUDIO_BITRATE")),
      rgOUTPUT_AUDIO_SAMPLE_RATE(Named(new RadioGroup, "rgOUTPUT_AUDIO_SAMPLE_RATE")),
      rgAUDIO_FORMAT(Named(new RadioGroup, "rgAUDIO_FORMAT")),
      lblAudio_delay(Named(new QLabel, "lblAudio_delay")),
      edtAudio_delay(Named(new QLineEdit, "edtAudio_delay")),
      lblProgram_number(Named(new QLabel, "lblProgram_number")),
      edtProgram_number(Named(new QLineEdit, "edtProgram_number")),
      lblPmt_pid(Named(new QLabel, "lblPmt_pid")),
      edtPmt_pid(Named(new QLineEdit, "edtPmt_pid")),
      lblOUT_VIDEO_PID(Named(new QLabel, "lblOUT_VIDEO_PID")),
      edtOUT_VIDEO_PID(Named(new QLineEdit, "edtOUT_VIDEO_PID")),
      lblOUT_PCR_PID(Named(new QLabel, "lblOUT_PCR_PID")),
      edtOUT_PCR_PID(Named(new QLineEdit, "edtOUT_PCR_PID")),
      lblOUT_AUDIO_PID(Named(new QLabel, "lblOUT_AUDIO_PID")),
      edtOUT_AUDIO_PID(Named(new QLineEdit, "edtOUT_AUDIO_PID")),
      lblIp_out_address(Named(new QLabel, "lblIp_out_address")),
      pnlIp_out_address(Named(new QWidget, "pnlIp_out_address")),
      ipOutAddress(TIPEdit::CreateIn(pnlIp_out_address)),
      lblIp_out_port(Named(new QLabel, "lblIp_out_port")),
      edtIp_out_port(Named(new QLineEdit, "edtIp_out_port")),
      chkip_out_enable(Named(new QCheckBox, "chkip_out_enable"))
{
    setObjectName(QStringLiteral("TD99Params"));
    GetPortCheckTarget().Attach(edtIp_out_port);
    pnlIp_out_address->setMinimumSize(160, 24);
    // The ten bitrates stand in two rows of five.
    rgAUDIO_BITRATE->setColumns(5);
    // Comes last because it places widgets that all have to exist by then.
    BuildLayout();
}

// Installs one form layout per tab. Adding a widget to a layout already set on a tab page makes
// that page its parent, which from then on deletes it; the tab pages themselves go to pgcParams
// with addTab.
void TD99Params::BuildLayout()
{
    auto* video = new QFormLayout(tabVideo);
    // The source list takes all the spare width (stretch 1) and the check box keeps its natural
    // size beside it.
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(cbSRC_TV_STANDARD, 1);
    sourceRow->addWidget(chkAuto);
    // The form takes over the nested row layout, and the two widgets in it become children of
    // tabVideo.
    video->addRow(lblSRC_TV_STANDARD, sourceRow);
    video->addRow(rgVID_ENC_STANDARD);
    video->addRow(rgVID_BITRATE_MODE);
    video->addRow(lblResolutionXX, cbResolutionXX);
    video->addRow(lblVID_ASPECT_RATIO, cbVID_ASPECT_RATIO);
    video->addRow(lblVideo_bitrate, edtVideo_bitrate);
    video->addRow(lblMax_video_bitrate, edtMax_video_bitrate);
    video->addRow(lblMin_video_bitrate, edtMin_video_bitrate);
    video->addRow(lblVideoBrightness, pnlVideoBrightness);
    video->addRow(lblVideoContrast, pnlVideoContrast);
    video->addRow(lblVideoSaturation, pnlVideoSaturation);
    video->addRow(lblVideoHue, pnlVideoHue);

    auto* audio = new QFormLayout(tabAudio);
    // The radio groups are added without a label and span both columns, as they carry their own
    // title.
    audio->addRow(rgAUDIO_BITRATE);
    audio->addRow(rgOUTPUT_AUDIO_SAMPLE_RATE);
    audio->addRow(rgAUDIO_FORMAT);
    audio->addRow(lblAudio_delay, edtAudio_delay);

    auto* system = new QFormLayout(tabSystem);
    system->addRow(lblProgram_number, edtProgram_number);
    system->addRow(lblPmt_pid, edtPmt_pid);
    system->addRow(lblOUT_VIDEO_PID, edtOUT_VIDEO_PID);
    system->addRow(lblOUT_AUDIO_PID, edtOUT_AUDIO_PID);
    system->addRow(lblOUT_PCR_PID, edtOUT_PCR_PID);
    system->addRow(lblIp_out_address, pnlIp_out_address);
    system->addRow(lblIp_out_port, edtIp_out_port);
    system->addRow(chkip_out_enable);

    // The titles are empty until LoadCaptions sets them, so the texts are kept in one place and
    // can be loaded again.
    pgcParams->addTab(tabVideo, QString());
    pgcParams->addTab(tabAudio, QString());
    pgcParams->addTab(tabSystem, QString());
    auto* layout = new QVBoxLayout(this);
    // No margin of its own, so the page fills the frame's channel tab to its edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcParams);
}

// Can be called again to reload the texts. Every call also refills the lists and puts them on
// their first item, so a record already on display has to be shown again afterwards.
void TD99Params::LoadCaptions()
{
    pgcParams->setCurrentIndex(0);
    // Tabs are found through their page widget, so the titles stay right if the order of the
    // addTab calls changes.
    pgcParams->setTabText(pgcParams->indexOf(tabVideo), CatalogText(MsgId::VideoParameters));
    pgcParams->setTabText(pgcParams->indexOf(tabAudio), CatalogText(MsgId::AudioParameters));
    pgcParams->setTabText(pgcParams->indexOf(tabSystem), CatalogText(MsgId::SystemParameters));
    lblSRC_TV_STANDARD->setText(CatalogText(MsgId::VideoStandard));
    chkAuto->setText(CatalogText(MsgId::Auto));
    rgVID_BITRATE_MODE->setTitle(CatalogText(MsgId::BitrateMode));
    rgVID_ENC_STANDARD->setTitle(CatalogText(MsgId::EncStandard));
    lblMax_video_bitrate->setText(CatalogText(MsgId::MaxVideoBitrate) + QStringLiteral("(Kbps)"));
    // Literal captions such as this one read the same in every language; those from CatalogText
    // come from the message catalog.
    lblMin_video_bitrate->setText(QStringLiteral("Min Video Bitrate(Kbps)"));
    lblVideo_bitrate->setText(QStringLiteral("Video bitrate(Kbps)"));
    lblResolutionXX->setText(CatalogText(MsgId::DisplayWidth));
    lblVID_ASPECT_RATIO->setText(CatalogText(MsgId::AspectRatio));
    lblVideoBrightness->setText(CatalogText(MsgId::Brightness));
    lblVideoContrast->setText(CatalogText(MsgId::Contrast));
    lblVideoSaturation->setText(CatalogText(MsgId::Saturation));
    lblVideoHue->setText(CatalogText(MsgId::Hue));
    rgAUDIO_BITRATE->setTitle(CatalogText(MsgId::AudioBitrate));
    rgAUDIO_FORMAT->setTitle(CatalogText(MsgId::AudioFormat));
    rgOUTPUT_AUDIO_SAMPLE_RATE->setTitle(CatalogText(MsgId::SampleFrequency));
    lblAudio_delay->setText(QStringLiteral("Audio delay(ms)"));
    // The 0x stands in the caption because the PID fields are bound as hexadecimal numbers in
    // RecordFields; the program number and the port are decimal and have none.
    lblOUT_VIDEO_PID->setText(QStringLiteral("Video PID:0x"));
    lblOUT_AUDIO_PID->setText(QStringLiteral("Audio PID:0x"));
    lblOUT_PCR_PID->setText(QStringLiteral("PCR PID:0x"));
    lblPmt_pid->setText(QStringLiteral("PMT PID(0x)"));
    lblProgram_number->setText(QStringLiteral("Program Number"));
    lblIp_out_address->setText(QStringLiteral("Out Ip Address"));
    lblIp_out_port->setText(CatalogText(MsgId::Port));
    chkip_out_enable->setText(CatalogText(MsgId::OutputEnable));

    // The texts and values go in together from the tables above, which lets ListValue match a
    // record byte to an item. Selecting the first item is just a starting state and says nothing
    // about the unit.
    FillStrings(cbSRC_TV_STANDARD, kD99Sources, FillSelection::First);
    FillStrings(rgVID_ENC_STANDARD, kD99EncStandards, FillSelection::First);
    FillStrings(rgVID_BITRATE_MODE, kD99BitrateModes, FillSelection::First);
    FillStrings(rgAUDIO_FORMAT, kD99AudioFormats, FillSelection::First);
    FillStrings(rgOUTPUT_AUDIO_SAMPLE_RATE, kD99SampleRates, FillSelection::First);
    FillStrings(rgAUDIO_BITRATE, kD99AudioBitrates, FillSelection::First);
    FillStrings(cbResolutionXX, kD99Resolutions, FillSelection::First);
    FillStrings(cbVID_ASPECT_RATIO, kD99Aspects, FillSelection::First);
}

// Offsets are relative to the start of one record, and the caller shifts them per channel: the
// port at 86 of the third channel is byte 2 * 116 + 86 = 318 of the block. The rows point at this
// page's widgets, so they must not be used after the page is gone.
std::vector<BoundField> TD99Params::RecordFields() const
{
    // The rows follow one another without a gap or overlap and end at 93 + 23 = 116, the record
    // size. A new field has to be cut out of a Keep row: one byte at 60 would leave Keep(61, 15).
    // Bytes 21 to 51, 55, 60 to 75 and 93 to 115 have no control and pass through as read. Hue,
    // the bitrates and the audio delay are signed. The address is marked Big, unlike the other
    // numbers.
    return {
        ListValue(0, cbSRC_TV_STANDARD),
        Bar(1, 1, scbVideoBrightness),
        Bar(2, 1, scbVideoContrast),
        Bar(3, 1, scbVideoSaturation),
        Bar(4, 1, scbVideoHue).Signed(),
        ListValue(5, cbVID_ASPECT_RATIO),
        ListValue(6, rgVID_ENC_STANDARD),
        ListValue(7, cbResolutionXX),
        Integer(8, 4, edtVideo_bitrate).Signed(),
        Integer(12, 4, edtMax_video_bitrate).Signed(),
        Integer(16, 4, edtMin_video_bitrate).Signed(),
        ListValue(20, rgVID_BITRATE_MODE),
        Keep(21, 31),
        ListValue(52, rgAUDIO_BITRATE),
        ListValue(53, rgOUTPUT_AUDIO_SAMPLE_RATE),
        ListValue(54, rgAUDIO_FORMAT),
        Keep(55, 1),
        Integer(56, 4, edtAudio_delay).Signed(),
        Keep(60, 16),
        Integer(76, 2, edtProgram_number),
        HexNumber(78, 2, edtPmt_pid).Unpadded(),
        HexNumber(80, 2, edtOUT_VIDEO_PID),
        HexNumber(82, 2, edtOUT_PCR_PID),
        HexNumber(84, 2, edtOUT_AUDIO_PID),
        Integer(86, 2, edtIp_out_port),
        Ipv4(88, ipOutAddress).Big(),
        NonZeroFlag(92, chkip_out_enable),
        Keep(93, 23),
    };
}

}  // namespace vek
