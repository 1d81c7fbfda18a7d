/*
 * Edits the settings of one encoder channel and describes how its two records map onto the
 * controls. LoadCaptions fills the lists and sets defaults; ChannelFields and AdjustFields then
 * return rows that show record bytes in the controls and build the bytes back from them. The
 * source standard and the encoding standard decide which frame rates, picture sizes and aspect
 * ratios are offered, so RebuildDependentLists has to run after those two are selected and before
 * the dependent values are shown. User clicks take the same path through the small handlers. A
 * list value without an item is kept as no selection, so that building leaves its byte unchanged.
 */
#include "devices/mux/TfmEnParams.h"

#include "core/BlockLayout.h"
#include "core/MessageCatalog.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/Guard.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace vek {

namespace {

// 152 steps of 125 kbit/s end at 152 * 125 = 19000, which is also the default, so the default is
// the last item. Changing one of these three numbers can leave the default without an item.
constexpr int kEnParamsBitrateSteps = 152;
constexpr int kEnParamsBitrateStep = 125;
constexpr int kEnParamsDefaultBitrate = 19000;
// NtscSource compares with this value, so the NTSC entries of the table below must stay together
// at 1 to 3. PAL_M with value 4 already gets the PAL lists.
constexpr int kEnParamsLastNtscStandard = 3;

const TextValue kEnParamsSources[] = {{"NTSC_M", 1}, {"NTSC_M_J", 2}, {"NTSC_4_43", 3}, {"PAL_M", 4},
                                      {"PAL_B", 5},  {"PAL_D", 6},    {"PAL_G", 7},     {"PAL_H", 8},
                                      {"PAL_I", 9},  {"PAL_N", 10},   {"PAL_60", 11},   {"PAL_NC", 12}};
const TextValue kEnParamsEncStandards[] = {{"MPEG2", 0}, {"MPEG4", 1}};
// Items appear in table order, but the record holds the number. CBR is item 0 with value 1, so
// code has to compare values and not indexes.
const TextValue kEnParamsBitrateModes[] = {{"CBR", 1}, {"VBR", 0}};
// EnableMpeg4Choices finds the AAC MPEG4 button by its value 16.
const TextValue kEnParamsAudioFormats[] = {{"MP2", 2}, {"AC3", 4}, {"AAC MPEG2", 8}, {"AAC MPEG4", 16}};
const TextValue kEnParamsProfiles[] = {{"SP1", 0}, {"SP2", 1}, {"ASP", 2}};
const TextValue kEnParamsSharpness[] = {{"Close", 0}, {"Smoothness", 1}, {"General", 2}, {"Sharpness", 3}};
const TextValue kEnParamsBPictures[] = {{"GOP_0_B", 1}, {"GOP_1_B", 2}, {"GOP_2_B", 3}, {"GOP_3_B", 4}};
const TextValue kEnParamsSampleRates[] = {{"32KHz", 7}, {"44.1KHz", 8}, {"48KHz", 9}};
// LoadCaptions looks up its default by the exact text "80kps", so the spelling here and there must
// agree.
const TextValue kEnParamsAudioBitrates[] = {
    {"32kps", 0},   {"48kps", 1},   {"56kps", 2},   {"64kps", 3},   {"80kps", 4},   {"96kps", 5},   {"112kps", 6},
    {"128kps", 7},  {"160kps", 8},  {"192kps", 9},  {"224kps", 10}, {"256kps", 11}, {"320kps", 12}, {"384kps", 13}};
// The two aspect tables give the same number different meanings: 3 is 16:9 here and 10:11 in the
// MPEG4 table.
const TextValue kEnParamsAspectMpeg2[] = {{"1:1", 1}, {"4:3", 2}, {"16:9", 3}, {"2.21:1", 4}};
const TextValue kEnParamsAspectMpeg4[] = {{"1:1", 1}, {"12:11", 2}, {"10:11", 3}, {"16:11", 4}, {"40:33", 5}};

struct EnParamsSize {
    int width;
    int height;
};
// The last entry is the default for PAL sources, so a size appended here becomes the new default.
const EnParamsSize kEnParamsPalSizes[] = {{176, 144}, {176, 288}, {320, 288}, {352, 288},
                                          {640, 576}, {704, 576}, {720, 576}};
// The first entry is the default for NTSC sources, so the order matters at this end of the table.
const EnParamsSize kEnParamsNtscSizes[] = {{176, 120}, {176, 240}, {320, 240}, {352, 240},
                                           {352, 480}, {544, 480}, {720, 480}};

// The rate in kbit/s as the lists show it: kbit/s below 1 Mbit/s, else the
// shortest Mbit/s ("1.125", "19").
QString EnParamsBitrateText(int kbps)
{
    // 875 becomes "875" with the Kbps unit; 1000 is the first rate shown in Mbps.
    if (kbps < 1000)
        return QString::number(kbps) + QStringLiteral("\tKbps");
    QString text = QString::fromStdString(FormatScaled(kbps, 3));
    // The decimal point stops the loop, so only decimals are cut: "10.000" becomes "10." and keeps
    // the zero of the 10. "1.500" ends as "1.5".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // A whole number of Mbit/s is left with a bare point, as in "19.", which goes too.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text + QStringLiteral("\tMbps");
}

std::vector<ValueText> EnParamsBitrates()
{
    std::vector<ValueText> rates;
    // Counting from 1 leaves out a rate of 0, so the list starts at 125 kbit/s.
    for (int i = 1; i <= kEnParamsBitrateSteps; ++i)
        rates.emplace_back(kEnParamsBitrateStep * i, EnParamsBitrateText(kEnParamsBitrateStep * i));
    return rates;
}

void EnParamsFillSizes(QComboBox* list, std::span<const EnParamsSize> sizes, std::size_t selected)
{
    std::vector<ValueText> items;
    // One item value carries both dimensions, the height in the upper 16 bits and the width in the
    // lower: 720*576 is 576 * 65536 + 720 = 37749456. The width must stay below 65536 or it would
    // spill into the height.
    for (const EnParamsSize& s : sizes)
        items.emplace_back(s.height * 65536 + s.width, QStringLiteral("%1*%2").arg(s.width).arg(s.height));
    FillCombo(list, items);
    ValueItems(list).selectQuietly(static_cast<int>(selected));
}

// A preset's item by its value; a value no item has selects the first.
void EnParamsSelect(ValueItems list, int value) { list.selectQuietly(IndexOfValue(list, value)); }

int EnParamsSelected(QComboBox* list) { return ItemValue(list); }
int EnParamsSelected(RadioGroup* group)
{
    // -1 stands for no button selected. EnParamsListByte relies on it to leave the byte alone, and
    // Mpeg4 and ApplyBitrateMode match it to neither of their values.
    const int index = group->itemIndex();
    return index < 0 ? -1 : group->itemValue(index);
}

void EnParamsFillRadios(RadioGroup* group, std::span<const TextValue> table, const char* defaultText)
{
    FillStrings(group, table, FillSelection::First);
    // The default is found by its text in the same table, so reordering the table does not change
    // which item is preselected.
    EnParamsSelect(group, FindValueByName(QString::fromLatin1(defaultText), table));
}

QWidget* EnParamsPanel(const char* name)
{
    // The panel has no parent here; it gets one when BuildLayout puts its row into the layout of
    // the video tab.
    auto* panel = Named(new QWidget, name);
    panel->setMinimumSize(260, 24);
    return panel;
}

// The unit's value: a value no item has selects none, shows unknown and
// goes back as read.
void EnParamsShow(QComboBox* list, int value) { ShowValue(list, value); }
void EnParamsShow(RadioGroup* group, int value) { ValueItems(group).selectQuietly(FindIndexOfValue(group, value)); }

// A one-byte list field shown and built through the given control.
template <typename List>
BoundField EnParamsListByte(std::size_t offset, List* list, std::function<void()> afterShow)
{
    // The first function shows the byte, the second builds it. afterShow runs once the new value
    // is selected, because the callbacks passed in ChannelFields read that selection; nullptr
    // means there is nothing to do afterwards.
    return Coded(
        offset, 1,
        [list, afterShow](std::span<const std::uint8_t> bytes) {
            EnParamsShow(list, bytes[0]);
            if (afterShow)
                afterShow();
        },
        [list](std::span<std::uint8_t> bytes) {
            // Without a selection the byte is not written, so a value this list does not know
            // survives a round trip through the page.
            const int value = EnParamsSelected(list);
            if (value >= 0)
                bytes[0] = static_cast<std::uint8_t>(value);
        });
}

}  // namespace

// Members are initialised in the order the header declares them, so the four panels must stay
// declared ahead of the scroll bars created inside them. Most controls start without a parent and
// receive one through the layouts, which makes BuildLayout a necessary part of construction.
TfmEnParams::TfmEnParams(QWidget* parent)
    : QWidget(parent),
      pgcParams(Named(new QTabWidget(this), "pgcParams")),
      tabVideo(Named(new QWidget, "tabVideo")),
      tabAudio(Named(new QWidget, "tabAudio")),
      tabSystem(Named(new QWidget, "tabSystem")),
      cbSRC_TV_STANDARD(Named(new QComboBox, "cbSRC_TV_STANDARD")),
      lblSRC_TV_STANDARD(Named(new QLabel, "lblSRC_TV_STANDARD")),
      chkAuto(Named(new QCheckBox, "chkAuto")),
      rgVID_ENC_STANDARD(Named(new RadioGroup, "rgVID_ENC_STANDARD")),
      rgMP4_PROFILE(Named(new RadioGroup, "rgMP4_PROFILE")),
      rgVID_BITRATE_MODE(Named(new RadioGroup, "rgVID_BITRATE_MODE")),
      rgVIDEO_SHARPNESS(Named(new RadioGroup, "rgVIDEO_SHARPNESS")),
      rgGOP_B_PICTURE_NUM(Named(new RadioGroup, "rgGOP_B_PICTURE_NUM")),
      cbVID_BITRATE(Named(new QComboBox, "cbVID_BITRATE")),
      lblVID_BITRATE(Named(new QLabel, "lblVID_BITRATE")),
      cbVID_MAX_BITRATE(Named(new QComboBox, "cbVID_MAX_BITRATE")),
      lblVID_MAX_BITRATE(Named(new QLabel, "lblVID_MAX_BITRATE")),
      cbVID_DIS_WIDTH(Named(new QComboBox, "cbVID_DIS_WIDTH")),
      lblVID_DIS_WIDTH(Named(new QLabel, "lblVID_DIS_WIDTH")),
      cbVID_FRAME_RATE(Named(new QComboBox, "cbVID_FRAME_RATE")),
      lblVID_FRAME_RATE(Named(new QLabel, "lblVID_FRAME_RATE")),
      cbVID_ASPECT_RATIO(Named(new QComboBox, "cbVID_ASPECT_RATIO")),
      lblVID_ASPECT_RATIO(Named(new QLabel, "lblVID_ASPECT_RATIO")),
      pnlVideoBrightness(EnParamsPanel("pnlVideoBrightness")),
      pnlVideoContrast(EnParamsPanel("pnlVideoContrast")),
      pnlVideoSaturation(EnParamsPanel("pnlVideoSaturation")),
      pnlVideoHue(EnParamsPanel("pnlVideoHue")),
      lblVideoBrightness(Named(new QLabel, "lblVideoBrightness")),
      lblVideoContrast(Named(new QLabel, "lblVideoContrast")),
      lblVideoSaturation(Named(new QLabel, "lblVideoSaturation")),
      lblVideoHue(Named(new QLabel, "lblVideoHue")),
      scbVideoBrightness(TExtrScrollBar::CreateIn(pnlVideoBrightness, "scbVideoBrightness", 0, 255)),
      scbVideoContrast(TExtrScrollBar::CreateIn(pnlVideoContrast, "scbVideoContrast", 0, 255)),
      scbVideoSaturation(TExtrScrollBar::CreateIn(pnlVideoSaturation, "scbVideoSaturation", 0, 255)),
      // -128 as well: the unit gives back a 128 sent as -128, and a Confirm must not change it.
      scbVideoHue(TExtrScrollBar::CreateIn(pnlVideoHue, "scbVideoHue", -128, 128)),
      rgAUDIO_BITRATE(Named(new RadioGroup, "rgAUDIO_BITRATE")),
      rgAUDIO_FORMAT(Named(new RadioGroup, "rgAUDIO_FORMAT")),
      rgOUTPUT_AUDIO_SAMPLE_RATE(Named(new RadioGroup, "rgOUTPUT_AUDIO_SAMPLE_RATE")),
      edtOUT_AUDIO_PID(Named(new QLineEdit, "edtOUT_AUDIO_PID")),
      edtOUT_VIDEO_PID(Named(new QLineEdit, "edtOUT_VIDEO_PID")),
      edtOUT_PCR_PID(Named(new QLineEdit, "edtOUT_PCR_PID")),
      lblOUT_AUDIO_PID(Named(new QLabel, "lblOUT_AUDIO_PID")),
      lblOUT_VIDEO_PID(Named(new QLabel, "lblOUT_VIDEO_PID")),
      lblOUT_PCR_PID(Named(new QLabel, "lblOUT_PCR_PID")),
      gbProvider(Named(new QGroupBox, "gbProvider")),
      lblProvider(Named(new QLabel, "lblProvider")),
      edtProvider(Named(new QLineEdit, "edtProvider")),
      lblProgramName(Named(new QLabel, "lblProgramName")),
      edtProgramName(Named(new QLineEdit, "edtProgramName")),
      rgProgramNameInsert(Named(new RadioGroup, "rgProgramNameInsert"))
{
    setObjectName(QStringLiteral("TfmEnParams"));
    // The record holds 20 characters; a longer name would lose its end unseen.
    edtProvider->setMaxLength(static_cast<int>(kProviderLength));
    rgAUDIO_BITRATE->setColumns(4);
    BuildLayout();
    // QComboBox::activated fires on a user's choice and not on a selection made by code, so
    // showing a record does not trigger a rebuild from here. The rebuild then comes from the
    // encoding standard's row in ChannelFields.
    connect(cbSRC_TV_STANDARD, &QComboBox::activated, this, Guarded([this](int) { cbSRC_TV_STANDARDChange(); }));
    connect(rgVID_ENC_STANDARD, &RadioGroup::clicked, this, Guarded([this] { rgVID_ENC_STANDARDClick(); }));
    connect(rgMP4_PROFILE, &RadioGroup::clicked, this, Guarded([this] { rgMP4_PROFILEClick(); }));
    connect(rgVID_BITRATE_MODE, &RadioGroup::clicked, this, Guarded([this] { rgVID_BITRATE_MODEClick(); }));
}

void TfmEnParams::BuildLayout()
{
    auto* videoRows = new QFormLayout;
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(cbSRC_TV_STANDARD, 1);
    sourceRow->addWidget(chkAuto);
    videoRows->addRow(lblSRC_TV_STANDARD, sourceRow);
    videoRows->addRow(lblVID_BITRATE, cbVID_BITRATE);
    videoRows->addRow(lblVID_MAX_BITRATE, cbVID_MAX_BITRATE);
    videoRows->addRow(lblVID_DIS_WIDTH, cbVID_DIS_WIDTH);
    videoRows->addRow(lblVID_FRAME_RATE, cbVID_FRAME_RATE);
    videoRows->addRow(lblVID_ASPECT_RATIO, cbVID_ASPECT_RATIO);
    videoRows->addRow(lblVideoBrightness, pnlVideoBrightness);
    videoRows->addRow(lblVideoContrast, pnlVideoContrast);
    videoRows->addRow(lblVideoSaturation, pnlVideoSaturation);
    videoRows->addRow(lblVideoHue, pnlVideoHue);
    auto* radios = new QHBoxLayout;
    // The video tab places its radio groups side by side above the form rows, while the audio tab
    // stacks its groups.
    for (RadioGroup* group : {rgVID_ENC_STANDARD, rgMP4_PROFILE, rgVID_BITRATE_MODE, rgVIDEO_SHARPNESS,
                              rgGOP_B_PICTURE_NUM})
        radios->addWidget(group);
    auto* video = new QVBoxLayout(tabVideo);
    video->addLayout(radios);
    video->addLayout(videoRows);
    video->addStretch(1);

    auto* audio = new QVBoxLayout(tabAudio);
    for (RadioGroup* group : {rgAUDIO_BITRATE, rgAUDIO_FORMAT, rgOUTPUT_AUDIO_SAMPLE_RATE})
        audio->addWidget(group);
    audio->addStretch(1);

    auto* system = new QFormLayout(tabSystem);
    system->addRow(lblOUT_VIDEO_PID, edtOUT_VIDEO_PID);
    system->addRow(lblOUT_AUDIO_PID, edtOUT_AUDIO_PID);
    system->addRow(lblOUT_PCR_PID, edtOUT_PCR_PID);
    system->addRow(lblProgramName, edtProgramName);
    system->addRow(rgProgramNameInsert);
    auto* provider = new QFormLayout(gbProvider);
    provider->addRow(lblProvider, edtProvider);
    system->addRow(gbProvider);

    // Tabs are added without text, which LoadCaptions supplies. They have to be added before the
    // system tab is hidden, because indexOf finds only pages already in the tab widget.
    pgcParams->addTab(tabVideo, QString());
    pgcParams->addTab(tabAudio, QString());
    pgcParams->addTab(tabSystem, QString());
    // The PIDs and the provider travel with the block as read.
    pgcParams->setTabVisible(pgcParams->indexOf(tabSystem), false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcParams);
}

// The order matters: the standards are filled and preselected first, because RebuildDependentLists
// reads them, and the two controls are disabled last. Calling this again puts the lists back to
// their defaults, so a record has to be shown after it and not before.
void TfmEnParams::LoadCaptions()
{
    pgcParams->setTabText(pgcParams->indexOf(tabVideo), CatalogText(MsgId::VideoParameters));
    pgcParams->setTabText(pgcParams->indexOf(tabAudio), CatalogText(MsgId::AudioParameters));
    pgcParams->setTabText(pgcParams->indexOf(tabSystem), CatalogText(MsgId::SystemParameters));
    rgVID_BITRATE_MODE->setTitle(CatalogText(MsgId::BitrateMode));
    rgVIDEO_SHARPNESS->setTitle(CatalogText(MsgId::VideoSharpness));
    rgVID_ENC_STANDARD->setTitle(CatalogText(MsgId::EncStandard));
    rgMP4_PROFILE->setTitle(CatalogText(MsgId::Mpeg4FileFormat));
    lblSRC_TV_STANDARD->setText(CatalogText(MsgId::VideoStandard));
    lblVID_MAX_BITRATE->setText(CatalogText(MsgId::MaxVideoBitrate));
    lblVID_FRAME_RATE->setText(CatalogText(MsgId::FrameRate));
    lblVID_BITRATE->setText(CatalogText(MsgId::Bitrate));
    lblVID_DIS_WIDTH->setText(CatalogText(MsgId::DisplayWidth));
    lblVID_ASPECT_RATIO->setText(CatalogText(MsgId::AspectRatio));
    rgGOP_B_PICTURE_NUM->setTitle(CatalogText(MsgId::BFrameInGop));
    lblVideoBrightness->setText(CatalogText(MsgId::Brightness));
    lblVideoContrast->setText(CatalogText(MsgId::Contrast));
    lblVideoSaturation->setText(CatalogText(MsgId::Saturation));
    lblVideoHue->setText(CatalogText(MsgId::Hue));
    rgAUDIO_BITRATE->setTitle(CatalogText(MsgId::AudioBitrate));
    rgAUDIO_FORMAT->setTitle(CatalogText(MsgId::AudioFormat));
    rgOUTPUT_AUDIO_SAMPLE_RATE->setTitle(CatalogText(MsgId::SampleFrequency));
    lblProgramName->setText(CatalogText(MsgId::ProgramName));
    lblProvider->setText(CatalogText(MsgId::ProviderName));
    // This group is filled from the catalog instead of a fixed table, since its item texts are
    // translated; Insert has the value 1 and Not insert 0.
    FillRadioGroup(rgProgramNameInsert, {{1, CatalogText(MsgId::Insert)}, {0, CatalogText(MsgId::NotInsert)}});
    chkAuto->setText(QStringLiteral("Auto"));
    gbProvider->setTitle(QStringLiteral("Add Program Name"));
    lblOUT_VIDEO_PID->setText(QStringLiteral("Video PID(0x)"));
    lblOUT_AUDIO_PID->setText(QStringLiteral("Audio PID(0x)"));
    lblOUT_PCR_PID->setText(QStringLiteral("PCR PID(0x)"));

    FillStrings(cbSRC_TV_STANDARD, kEnParamsSources, FillSelection::First);
    // PAL_B has the value 5 and the encoding default is MPEG2, so the rebuild below offers 25 and
    // 50 fps and preselects 720*576.
    EnParamsSelect(cbSRC_TV_STANDARD, FindValueByName(QStringLiteral("PAL_B"), kEnParamsSources));
    EnParamsFillRadios(rgVID_ENC_STANDARD, kEnParamsEncStandards, "MPEG2");
    EnParamsFillRadios(rgVID_BITRATE_MODE, kEnParamsBitrateModes, "CBR");
    EnParamsFillRadios(rgAUDIO_FORMAT, kEnParamsAudioFormats, "MP2");
    EnParamsFillRadios(rgMP4_PROFILE, kEnParamsProfiles, "ASP");
    EnParamsFillRadios(rgVIDEO_SHARPNESS, kEnParamsSharpness, "Close");
    EnParamsFillRadios(rgGOP_B_PICTURE_NUM, kEnParamsBPictures, "GOP_3_B");
    EnParamsFillRadios(rgOUTPUT_AUDIO_SAMPLE_RATE, kEnParamsSampleRates, "32KHz");
    EnParamsFillRadios(rgAUDIO_BITRATE, kEnParamsAudioBitrates, "80kps");
    const std::vector<ValueText> rates = EnParamsBitrates();
    // Both lists share the same rates, so a maximum can be picked for each bitrate offered.
    for (QComboBox* list : {cbVID_BITRATE, cbVID_MAX_BITRATE}) {
        FillCombo(list, rates);
        EnParamsSelect(list, kEnParamsDefaultBitrate);
    }
    RebuildDependentLists();
    // Matches the CBR default chosen above; ApplyBitrateMode enables the list once VBR is
    // selected.
    cbVID_MAX_BITRATE->setEnabled(false);
    // This must follow RebuildDependentLists, which enables the profile each time it runs.
    rgMP4_PROFILE->setEnabled(false);
}

// True for the values 1 to 3. NTSC_4_43 is 3 and passes, PAL_M is 4 and does not; a value outside
// the range is treated as PAL.
bool TfmEnParams::NtscSource() const
{
    const int source = ItemValue(cbSRC_TV_STANDARD);
    return source >= 1 && source <= kEnParamsLastNtscStandard;
}

// Compares with the MPEG4 value of the standards table. With nothing selected the value is -1, so
// the MPEG2 lists are used.
bool TfmEnParams::Mpeg4() const { return EnParamsSelected(rgVID_ENC_STANDARD) == 1; }

// Refills the frame rates, sizes and aspect ratios from the two selected standards. The previous
// choices in these three lists are replaced by defaults, so a caller that wants to keep values has
// to select them again afterwards.
void TfmEnParams::RebuildDependentLists()
{
    std::vector<ValueText> rates;
    if (NtscSource()) {
        rates.emplace_back(30, "30fps");
        // MPEG4 adds to the 30 fps entry, and the sort below brings the list into the order 10,
        // 15, 30, 60.
        if (Mpeg4())
            for (int fps : {10, 15, 60})
                rates.emplace_back(fps, QStringLiteral("%1fps").arg(fps));
        EnParamsFillSizes(cbVID_DIS_WIDTH, kEnParamsNtscSizes, 0);
    } else {
        rates.emplace_back(25, "25fps");
        if (Mpeg4()) {
            // The leading space is needed because the list is sorted as text: a space sorts ahead
            // of digits, giving 8, 12, 25. Without it "8fps" would come after "25fps".
            rates.emplace_back(8, " 8fps");
            rates.emplace_back(12, "12fps");
        } else {
            rates.emplace_back(50, "50fps");
        }
        // The index is the table length less one, 7 - 1 = 6, which is 720*576.
        EnParamsFillSizes(cbVID_DIS_WIDTH, kEnParamsPalSizes, std::size(kEnParamsPalSizes) - 1);
    }
    // A sorted list: " 8fps" comes first.
    std::sort(rates.begin(), rates.end(), [](const ValueText& a, const ValueText& b) { return a.text < b.text; });
    FillCombo(cbVID_FRAME_RATE, rates);

    // Enabled for either encoding standard, also when a record is being shown.
    rgMP4_PROFILE->setEnabled(true);
    // The aspect byte can be read only against the table of the current standard, so this list
    // must be in place before the byte is shown. A 2 selects 12:11 for MPEG4 and 4:3 for MPEG2.
    if (Mpeg4())
        FillStrings(cbVID_ASPECT_RATIO, kEnParamsAspectMpeg4, FillSelection::First);
    else
        FillStrings(cbVID_ASPECT_RATIO, kEnParamsAspectMpeg2, FillSelection::First);
}

// Decides by the selected mode: VBR has the value 0 and enables the maximum, while CBR or no
// selection disables it. It serves both the user's click and the row of byte 29, so a mode loaded
// from a record has the same effect as a chosen one.
void TfmEnParams::ApplyBitrateMode()
{
    // CBR has no maximum.
    cbVID_MAX_BITRATE->setEnabled(EnParamsSelected(rgVID_BITRATE_MODE) == 0);
}

void TfmEnParams::rgVID_BITRATE_MODEClick() { ApplyBitrateMode(); }

// Only enables controls and never disables them. LoadCaptions disables the profile, so this call
// has to come after it to last.
void TfmEnParams::EnableMpeg4Choices(int /*version*/)
{
    rgVID_ENC_STANDARD->setEnabled(true);
    rgMP4_PROFILE->setEnabled(true);
    // The lookup yields no button if the group has no item of this value, for example before
    // LoadCaptions has filled it.
    if (QAbstractButton* aac = RadioButtonOfValue(rgAUDIO_FORMAT, 16))
        aac->setEnabled(true);
}

// The returned rows hold pointers to the controls, and some capture this page, so they must not be
// used after the page is gone. Offsets count from the start of the channel record, and together
// the rows cover bytes 0 to 32 of its 36.
std::vector<BoundField> TfmEnParams::ChannelFields()
{
    // The row order is the order of showing and not of the offsets. Source byte 28 comes first,
    // then byte 25, whose callback rebuilds the lists from both, and only then the rows that
    // select in them. With 28 = 1 and 25 = 1 the lists become NTSC and MPEG4, and a 2 in byte 26
    // then selects 12:11. If the rebuild ran later, it would replace the size, frame rate and
    // aspect just shown with defaults.
    return {
        EnParamsListByte(28, cbSRC_TV_STANDARD, nullptr),
        EnParamsListByte(25, rgVID_ENC_STANDARD, [this] { RebuildDependentLists(); }),
        ListValue(23, rgAUDIO_BITRATE),
        ListValue(32, rgAUDIO_FORMAT),
        ListValue(24, rgGOP_B_PICTURE_NUM),
        ListValue(27, rgMP4_PROFILE),
        HexNumber(16, 2, edtOUT_AUDIO_PID),
        HexNumber(20, 2, edtOUT_PCR_PID),
        HexNumber(18, 2, edtOUT_VIDEO_PID),
        ListValue(31, rgOUTPUT_AUDIO_SAMPLE_RATE),
        ListValue(26, cbVID_ASPECT_RATIO),
        ListValue(0, cbVID_BITRATE, 4),
        EnParamsListByte(29, rgVID_BITRATE_MODE, [this] { ApplyBitrateMode(); }),
        ListPair(4, 8, 4, cbVID_DIS_WIDTH),
        ListValue(30, cbVID_FRAME_RATE),
        ListValue(12, cbVID_MAX_BITRATE, 4),
        ListValue(22, rgVIDEO_SHARPNESS),
    };
}

// The four picture values take bytes 0 to 3 and the provider name the next 20, which fills the
// record exactly: 4 + 20 = 24. As with ChannelFields, the rows refer to this page and must not
// outlive it.
std::vector<BoundField> TfmEnParams::AdjustFields()
{
    return {
        Text(4, kProviderLength, edtProvider).FullWidth(),
        Bar(0, 1, scbVideoBrightness),
        Bar(1, 1, scbVideoContrast),
        Bar(2, 1, scbVideoSaturation),
        // Stored as the low 8 bits of the position: 128 goes out as 0x80 and reads back -128.
        Coded(
            3, 1,
            [this](std::span<const std::uint8_t> bytes) {
                // The signed cast restores negative hues: 0xF6 is read as -10, where the plain
                // byte would give 246, beyond the bar's range.
                scbVideoHue->SetPosition(static_cast<std::int8_t>(bytes[0]));
            },
            [this](std::span<std::uint8_t> bytes) {
                if (!scbVideoHue->IsUnknown())  // unknown: as read
                    bytes[0] = static_cast<std::uint8_t>(scbVideoHue->GetPosition() & 0xFF);
            })
            .Unknown([this] { scbVideoHue->SetUnknown(); }),
    };
}

}  // namespace vek
