/*
 * Builds the three-tab settings page of one encoder channel and ties its controls to bytes of a
 * block that holds four channels. The constructor picks the channel's control names, creates the
 * controls tab by tab, lays them out, connects the handlers and shows start values. Fields()
 * returns bindings that fill the controls from the block and write them back; a PID that fails its
 * check throws ConvertError during the write. Labels and enabled states that depend on other
 * controls are set by the edit handlers, and by AfterShow() after values are set in code.
 */
#include "pages/Enc4in1ChannelSheet.h"

#include "frames/CodedRows.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace vek {

namespace {

// The names of one channel's controls; the channels differ only in these.
struct Enc4in1ChannelNames {
    const char* pages;
    const char* standard[3];  // Auto, PAL, NTSC
    const char* broadcast[2]; // Video, Broadcast
    const char* bars[4];      // brightness, contrast, saturation, hue
    const char* barEdits[4];
    const char* resolution;
    const char* controlMode;
    const char* gopGroup;
    const char* gop[4];
    const char* esMode;
    const char* layer[2];
    const char* sampling[3];
    // In button order from 32 to 384 Kbps, the order kEnc4in1Rate32, kEnc4in1Rate256 and
    // kEnc4in1Rate384 count in.
    const char* rates[6];
    const char* outputBar;
    const char* outputEdit;
    const char* pidEdits[4];  // PMT, video, audio, PCR
    const char* pidLabels[4];
    const char* sdt[2];
    const char* provider;
    const char* name;
    const char* programNumber;
};

// Row channel - 1 serves a channel. Names within a group go to its buttons by index, so their
// order must match the item lists in the constructor.
constexpr Enc4in1ChannelNames kEnc4in1Channels[4] = {
    {"PageControl2", {"RadioButton41", "RadioButton42", "RadioButton43"}, {"RadioButton44", "RadioButton45"},
     {"ScrollBar11", "ScrollBar12", "ScrollBar13", "ScrollBar14"}, {"Edit22", "Edit23", "Edit24", "Edit25"},
     "TrackBar3", "rg4In1Ch1EncoderBitrateCtrlMode", "gb4In1Gop", {"rb4In1I", "rb4In1IP", "rb4In1IBP", "rb4In1IBBP"},
     "TrackBar4", {"RadioButton73", "RadioButton74"}, {"RadioButton75", "RadioButton76", "RadioButton77"},
     {"rb4In1Ch1_32Kbps", "rb4In1Ch1_64Kbps", "rb4In1Ch1_96Kbps", "rb4In1Ch1_128Kbps", "rb4In1Ch1_256Kbps",
      "rb4In1Ch1_384Kbps"},
     "ScrollBar139", "Edit187", {"Edit188", "Edit184", "Edit185", "Edit186"},
     {"Label562", "Label563", "Label564", "Label565"}, {"RadioButton321", "RadioButton322"}, "Edit182", "Edit183",
     "edtCh1Program_Number"},
    {"PageControl3", {"RadioButton46", "RadioButton47", "RadioButton48"}, {"RadioButton49", "RadioButton50"},
     {"ScrollBar15", "ScrollBar16", "ScrollBar17", "ScrollBar18"}, {"Edit26", "Edit27", "Edit28", "Edit29"},
     "TrackBar5", "rg4In1Ch2EncoderBitrateCtrlMode", "gb4In1Ch2Gop",
     {"rb4In1Ch2I", "rb4In1Ch2IP", "rb4In1Ch2IBP", "rb4In1Ch2IBBP"}, "TrackBar6", {"RadioButton133", "RadioButton134"},
     {"RadioButton135", "RadioButton136", "RadioButton137"},
     {"rb4In1Ch2_32Kbps", "rb4In1Ch2_64Kbps", "rb4In1Ch2_96Kbps", "rb4In1Ch2_128Kbps", "rb4In1Ch2_256Kbps",
      "rb4In1Ch2_384bps"},
     "ScrollBar165", "Edit221", {"Edit222", "Edit218", "Edit219", "Edit220"},
     {"Label665", "Label666", "Label667", "Label668"}, {"RadioButton381", "RadioButton382"}, "Edit216", "Edit217",
     "edtCh2Program_Number"},
    {"PageControl4", {"RadioButton51", "RadioButton52", "RadioButton53"}, {"RadioButton54", "RadioButton55"},
     {"ScrollBar19", "ScrollBar20", "ScrollBar21", "ScrollBar22"}, {"Edit30", "Edit31", "Edit32", "Edit33"},
     "TrackBar7", "rg4In1Ch3EncoderBitrateCtrlMode", "gb4In1Ch3Gop",
     {"rb4In1Ch3I", "rb4In1Ch3IP", "rb4In1Ch3IBP", "rb4In1Ch3IBBP"}, "TrackBar8", {"RadioButton193", "RadioButton194"},
     {"RadioButton195", "RadioButton196", "RadioButton197"},
     {"rb4In1Ch3_32Kbps", "rb4In1Ch3_64Kbps", "rb4In1Ch3_96Kbps", "rb4In1Ch3_128Kbps", "rb4In1Ch3_256Kbps",
      "rb4In1Ch3_384Kbps"},
     "ScrollBar191", "Edit255", {"Edit256", "Edit252", "Edit253", "Edit254"},
     {"Label768", "Label769", "Label770", "Label771"}, {"RadioButton441", "RadioButton442"}, "Edit250", "Edit251",
     "edtCh3Program_Number"},
    {"PageControl5", {"RadioButton56", "RadioButton57", "RadioButton58"}, {"RadioButton59", "RadioButton60"},
     {"ScrollBar23", "ScrollBar24", "ScrollBar25", "ScrollBar26"}, {"Edit34", "Edit35", "Edit36", "Edit37"},
     "TrackBar9", "rg4In1Ch4EncoderBitrateCtrlMode", "gb4In1Ch4Gop",
     {"rb4In1Ch4I", "rb4In1Ch4IP", "rb4In1Ch4IBP", "rb4In1Ch4IBBP"}, "TrackBar10", {"RadioButton253", "RadioButton254"},
     {"RadioButton255", "RadioButton256", "RadioButton257"},
     {"rb4In1Ch4_32Kbps", "rb4In1Ch4_64Kbps", "rb4In1Ch4_96Kbps", "rb4In1Ch4_128Kbps", "rb4In1Ch4_256Kbps",
      "rb4In1Ch4_384Kbps"},
     "ScrollBar217", "Edit289", {"Edit290", "Edit286", "Edit287", "Edit288"},
     {"Label871", "Label872", "Label873", "Label874"}, {"RadioButton501", "RadioButton502"}, "Edit284", "Edit285",
     "edtCh4Program_Number"},
};

// Record offsets, and the general fields' offsets counted from block byte 1.
constexpr std::size_t kEnc4in1PidAt[4] = {0, 4, 8, 12};
// Two bytes per channel: channel 4 has 398 and 399, just before the control modes.
constexpr std::size_t kEnc4in1ProgramNumberAt = 392;  // block 393
// One byte per channel, 400 to 403; the GOP bytes follow in the same way from 404 to 407.
constexpr std::size_t kEnc4in1ControlModeAt = 400;    // block 401
constexpr std::size_t kEnc4in1GopAt = 404;            // block 405
// The PID edits and error texts use hex, where this is 20, the common maximum is 1FFD and the
// audio maximum is 1FFE.
constexpr int kEnc4in1PidMin = 32;
constexpr int kEnc4in1PidMax = 8189;
constexpr int kEnc4in1AudioPidMax = 8190;
// The three rate constants are button indexes in audioBitrate, not rates: button 4 has the item
// value 256.
constexpr int kEnc4in1Rate32 = 0;
constexpr int kEnc4in1Rate256 = 4;
constexpr int kEnc4in1Rate384 = 5;
// Slider position of esMode, the last of its four captions.
constexpr int kEnc4in1Mono = 3;

// Names each button of a group as its form does.
void NameEnc4in1Buttons(RadioGroup* group, std::initializer_list<const char*> names)
{
    // The group must be filled first, as the names go to existing buttons by index.
    int i = 0;
    for (const char* name : names)
        group->button(i++)->setObjectName(QString::fromLatin1(name));
}

// Each item pairs the value kept in the block with its caption, so {2, "PAL"} shows PAL and is
// stored as 2.
RadioGroup* NewEnc4in1Group(QWidget* parent, const QString& name, const QString& title,
                            std::initializer_list<ValueText> items)
{
    auto* group = new RadioGroup(title, parent);
    group->setObjectName(name);
    FillRadioGroup(group, items);
    return group;
}

QSlider* NewEnc4in1TrackBar(QWidget* parent, const char* name, int max)
{
    auto* bar = NewNamed<QSlider>(parent, name);
    bar->setOrientation(Qt::Horizontal);
    bar->setRange(0, max);
    // Each position is a separate choice, so a page step moves by one; Qt's default of 10 would
    // jump from end to end.
    bar->setPageStep(1);
    bar->setTickPosition(QSlider::TicksBelow);
    return bar;
}

// A bar fills its panel, which has no height of its own: held to its edit's
// line, the grid's spare height does not stretch the edit.
void KeepBarToOneLine(TExtrScrollBar& bar) { bar.parentWidget()->setFixedHeight(bar.Edit()->sizeHint().height()); }

// Empty text, a character that is not a hex digit and a number too large for int all give nullopt;
// "1FFD" gives 8189.
std::optional<int> Enc4in1HexNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 16);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

// Binds little-endian bytes to a radio group by item value, not by button index. A value that no
// item has leaves the group without a selection, and a write without a selection leaves the bytes
// alone, so an unknown code is not replaced by a guess.
BoundField Enc4in1Choice(std::size_t offset, RadioGroup* group, std::size_t width)
{
    return Coded(
        offset, width,
        [group](std::span<const std::uint8_t> b) {
            std::int64_t value = 0;
            // Runs from the last byte to the first, as the lowest byte is stored first: 44 AC 00
            // 00 gives hex AC44, which is 44100 and selects 44.1KHz. Testing before the decrement
            // lets the unsigned index reach 0 without wrapping.
            for (std::size_t i = b.size(); i-- > 0;)
                value = value << 8 | b[i];
            int index = -1;
            for (int i = 0; i < group->count(); ++i)
                if (group->itemValue(i) == value)
                    index = i;
            // Signals are held back so that a value read from the block does not run the handlers
            // meant for a user's choice.
            const QSignalBlocker quiet(group);
            group->setItemIndex(index);
        },
        [group](std::span<std::uint8_t> b) {
            if (group->itemIndex() < 0)
                return;
            // The lowest byte goes out first: 48000 is hex BB80 and becomes 80 BB 00 00.
            auto value = static_cast<std::uint32_t>(group->itemValue(group->itemIndex()));
            for (std::uint8_t& byte : b) {
                byte = static_cast<std::uint8_t>(value);
                value >>= 8;
            }
        })
        .Unknown([group] {
            // With no selection, a later write skips this field until a choice is made.
            const QSignalBlocker quiet(group);
            group->setItemIndex(-1);
        });
}

// The channel must be 1 to 4, since it picks the row of names. The multiplexing group belongs to
// the caller and must not be null: ShowStartValues() sets it to its first item before the
// constructor ends.
Enc4in1ChannelSheet::Enc4in1ChannelSheet(int channel, RadioGroup* multiplexing, QWidget* parent)
    : QWidget(parent), channel_(channel), multiplexing_(multiplexing)
{
    const Enc4in1ChannelNames& n = kEnc4in1Channels[channel - 1];
    pages = NewNamed<QTabWidget>(this, n.pages);
    auto* video = new QWidget(pages);
    auto* audio = new QWidget(pages);
    auto* system = new QWidget(pages);
    pages->addTab(video, QStringLiteral("Video Parameters"));
    pages->addTab(audio, QStringLiteral("Audio Paramete"));
    pages->addTab(system, QStringLiteral("System Parameters"));
    (new QVBoxLayout(this))->addWidget(pages);

    const QString suffix = QStringLiteral("Ch%1").arg(channel);
    // Values do not follow button order here: PAL is button 1 but stored as 2, NTSC is button 2
    // but stored as 1.
    videoStandard = NewEnc4in1Group(video, "gb4In1" + suffix + "VideoFileMode", QStringLiteral("Video File Mode"),
                                    {{0, "Auto"}, {2, "PAL"}, {1, "NTSC"}});
    NameEnc4in1Buttons(videoStandard, {n.standard[0], n.standard[1], n.standard[2]});
    broadcast = NewEnc4in1Group(video, "gb4In1" + suffix + "Broadcast", QStringLiteral("Broadcast"),
                                {{1, "Video"}, {0, "Broadcast"}});
    NameEnc4in1Buttons(broadcast, {n.broadcast[0], n.broadcast[1]});
    controlMode = NewEnc4in1Group(video, n.controlMode, QStringLiteral("Bitrate"), {{0, "CBR"}, {1, "VBR"}});
    controlMode->button(0)->setObjectName(QString::fromLatin1(n.controlMode) + "CBR");
    controlMode->button(1)->setObjectName(QString::fromLatin1(n.controlMode) + "VBR");
    gop = NewEnc4in1Group(video, n.gopGroup, QStringLiteral("GOP"), {{0, "I"}, {1, "IP"}, {2, "IBP"}, {3, "IBBP"}});
    NameEnc4in1Buttons(gop, {n.gop[0], n.gop[1], n.gop[2], n.gop[3]});
    // Pointers to the members let one loop create the four bars in the order of n.bars and
    // n.barEdits. Index 3 is the hue, the one bar whose range goes below zero.
    TExtrScrollBar** pictureBars[4] = {&brightness, &contrast, &saturation, &hue};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QWidget(video);
        *pictureBars[i] = TExtrScrollBar::CreateIn(panel, n.bars[i], i == 3 ? -128 : 0, i == 3 ? 127 : 255);
        (*pictureBars[i])->Edit()->setObjectName(QString::fromLatin1(n.barEdits[i]));
        KeepBarToOneLine(**pictureBars[i]);
    }
    const QByteArray labelName = "lbl4In1" + suffix.toLatin1() + "VideoResolution";
    resolutionLabel = NamedLabel(video, labelName.constData(), QStringLiteral("Video Resolution"));
    // Five positions, 0 to 4, matching the captions below. Fields() pairs them with the codes 0,
    // 1, 2, 5 and 6, so 2/3D1 at position 3 is code 5.
    resolution = NewEnc4in1TrackBar(video, n.resolution, 4);
    const char* resolutionTexts[5] = {"D1", "HD1", "SIF", "2/3D1", "3/4D1"};
    for (int i = 0; i < 5; ++i)
        resolutionValues[std::size_t(i)] = new QLabel(QString::fromLatin1(resolutionTexts[i]), video);
    // The page builders reach the controls through the members, so each is called after the
    // controls of its tab exist.
    BuildVideoPage(video);

    esMode = NewEnc4in1TrackBar(audio, n.esMode, 3);
    // The stored values run against the layer numbers: Layer1 is 3 and Layer2 is 2.
    layer = NewEnc4in1Group(audio, "gb4In1" + suffix + "AudioLayer", QStringLiteral("Audio Layer"),
                            {{3, "Layer1"}, {2, "Layer2"}});
    NameEnc4in1Buttons(layer, {n.layer[0], n.layer[1]});
    // The item values are the frequencies in Hz, stored as they are.
    sampling = NewEnc4in1Group(audio, "gb4In1" + suffix + "SamplingFreq", QStringLiteral("Audio SamplingFreq"),
                               {{44100, "44.1KHz"}, {32000, "32KHz"}, {48000, "48KHz"}});
    NameEnc4in1Buttons(sampling, {n.sampling[0], n.sampling[1], n.sampling[2]});
    // EnableAudioBitrates() finds the 32, 256 and 384 buttons by index, so a changed order here
    // needs the kEnc4in1Rate constants changed too.
    audioBitrate = NewEnc4in1Group(audio, "gb4In1" + suffix + "AudioBitRate", QStringLiteral("Audio BitRate"),
                                   {{32, "32K bps"}, {64, "64K bps"}, {96, "96K bps"}, {128, "128Kbps"},
                                    {256, "256Kbps"}, {384, "384Kbps"}});
    NameEnc4in1Buttons(audioBitrate, {n.rates[0], n.rates[1], n.rates[2], n.rates[3], n.rates[4], n.rates[5]});
    BuildAudioPage(audio);

    auto* outputPanel = new QWidget(system);
    outputBitrate = TExtrScrollBar::CreateIn(outputPanel, n.outputBar, 1, 15000);
    outputBitrate->Edit()->setObjectName(QString::fromLatin1(n.outputEdit));
    KeepBarToOneLine(*outputBitrate);
    for (int i = 0; i < 4; ++i) {
        pidEdits[std::size_t(i)] = NamedEdit(system, n.pidEdits[i], 4);
        pidLabels[std::size_t(i)] = NamedLabel(system, n.pidLabels[i]);
    }
    // Index and value are opposite here: Enable SDT is button 0 with value 1. Handlers therefore
    // test the item value, not the index.
    sdt = NewEnc4in1Group(system, "gb4In1" + suffix + "Sdt", QStringLiteral("Add Program Name"),
                          {{1, "Enable SDT"}, {0, "Disable SDT"}});
    NameEnc4in1Buttons(sdt, {n.sdt[0], n.sdt[1]});
    provider = NamedEdit(system, n.provider, 20);
    name = NamedEdit(system, n.name, 20);
    programNumber = NamedEdit(system, n.programNumber);
    BuildSystemPage(system);

    const auto hexKeys = [](QChar c) { return IsEditKey(c) || QStringLiteral("0123456789abcdefABCDEF").contains(c); };
    for (int i = 0; i < 4; ++i) {
        InstallKeyFilter(pidEdits[std::size_t(i)], hexKeys);
        // textEdited comes from the user's typing but not from setText(), so values filled in by
        // code do not reach PidEdited().
        connect(pidEdits[std::size_t(i)], &QLineEdit::textEdited, this,
                Guarded([this, i](const QString&) { PidEdited(Pid(i)); }));
    }
    // The picture and bitrate edits take digits, the hue also its sign.
    const auto digitKeys = [](QChar c) { return c.isDigit() || IsEditKey(c); };
    for (TExtrScrollBar* bar : {brightness, contrast, saturation, outputBitrate})
        InstallKeyFilter(bar->Edit(), digitKeys);
    InstallKeyFilter(hue->Edit(), [digitKeys](QChar c) { return digitKeys(c) || c == QLatin1Char('-'); });
    connect(sdt, &RadioGroup::clicked, this, Guarded([this] { SdtChosen(); }));
    // valueChanged also comes when code moves the slider, so the rate buttons follow a fill that
    // changes the mode.
    connect(esMode, &QSlider::valueChanged, this, Guarded([this](int) { EnableAudioBitrates(); }));
    // Comes last because it sets controls on all three tabs.
    ShowStartValues();
}

void Enc4in1ChannelSheet::BuildVideoPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->addWidget(videoStandard, 0, 0);
    grid->addWidget(broadcast, 0, 1);
    grid->addWidget(controlMode, 0, 2);
    grid->addWidget(gop, 0, 3);
    const char* pictureTexts[4] = {"Video Brightness", "Video Contrast", "Video Saturation", "Video Hue"};
    TExtrScrollBar* bars[4] = {brightness, contrast, saturation, hue};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(pictureTexts[i]), page), i + 1, 0);
        // The grid takes the panel rather than the bar, since the panel is what the constructor
        // fixed to one line's height.
        grid->addWidget(bars[i]->parentWidget(), i + 1, 1, 1, 3);
    }
    grid->addWidget(resolutionLabel, 5, 0);
    grid->addWidget(resolution, 5, 1, 1, 3);
    auto* values = new QHBoxLayout;
    for (QLabel* label : resolutionValues)
        values->addWidget(label);
    // The captions share the slider's columns, so they spread out beneath its positions.
    grid->addLayout(values, 6, 1, 1, 3);
}

void Enc4in1ChannelSheet::BuildAudioPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Audio ES Mode"), page), 0, 0);
    grid->addWidget(esMode, 0, 1, 1, 2);
    auto* ends = new QHBoxLayout;
    // Captions follow the slider positions 0 to 3; the last must stay the mono one, which
    // kEnc4in1Mono names by position.
    for (const char* text : {"Stereo", "Enchanced Stereo", "Dual Audio Channel", "MoNo"})
        ends->addWidget(new QLabel(QString::fromLatin1(text), page));
    grid->addLayout(ends, 1, 1, 1, 2);
    grid->addWidget(layer, 2, 0);
    grid->addWidget(sampling, 2, 1);
    grid->addWidget(audioBitrate, 2, 2);
}

void Enc4in1ChannelSheet::BuildSystemPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Output Bitrate"), page), 0, 0);
    grid->addWidget(outputBitrate->parentWidget(), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Kbps"), page), 0, 3);
    // The order is that of Pid, whose values index pidEdits and pidLabels. The captions end in 0x,
    // so the edits hold bare hex digits.
    const char* pidTexts[4] = {"PMT PID:0x", "Video PID:0x", "Audio PID:0x", "PCR PID:0x"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(pidTexts[i]), page), i + 1, 0);
        grid->addWidget(pidEdits[std::size_t(i)], i + 1, 1);
        grid->addWidget(pidLabels[std::size_t(i)], i + 1, 2);
    }
    grid->addWidget(sdt, 5, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Program Provider"), page), 6, 0);
    grid->addWidget(provider, 6, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Prgoram Name"), page), 7, 0);
    grid->addWidget(name, 7, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Program Number:0x"), page), 8, 0);
    grid->addWidget(programNumber, 8, 1);
}

// An empty edit stands for the channel's default PID; nullopt means that the text is not a hex
// number.
std::optional<int> Enc4in1ChannelSheet::PidOfText(Pid pid) const
{
    const QString text = pidEdits[pid]->text();
    return text.isEmpty() ? std::optional<int>(DefaultPid(channel_, pid)) : Enc4in1HexNumber(text);
}

QString Enc4in1ChannelSheet::PidName(Pid pid) const
{
    // Indexed by Pid; for channel 2 and Audio the result is "CH2 Audio PID", used in the error
    // texts.
    static const char* const names[] = {"PMT PID", "Video PID", "Audio PID", "PCR PID"};
    return QStringLiteral("CH%1 %2").arg(channel_).arg(QLatin1String(names[pid]));
}

// Gives the PID to write, or throws ConvertError naming the field and the bad value. The range
// check comes first, so the value is known to exist when the video and audio PIDs are compared. If
// the other edit holds no hex number, its nullopt equals no PID, and that edit is reported by its
// own check instead. An empty edit takes part with its default PID.
int Enc4in1ChannelSheet::PidOfEdit(Pid pid) const
{
    const std::optional<int> value = PidOfText(pid);
    // Audio may go one higher than the others, up to 8190.
    const int max = pid == Audio ? kEnc4in1AudioPidMax : kEnc4in1PidMax;
    if (!value || *value < kEnc4in1PidMin || *value > max)
        throw ConvertError(CatalogFormat(MsgId::FmtPidNotInRange, PidName(pid), pidEdits[pid]->text(),
                                         QString::number(kEnc4in1PidMin, 16).toUpper(),
                                         QString::number(max, 16).toUpper()));
    // The video and audio PIDs of one channel must differ.
    if ((pid == Video || pid == Audio) && value == PidOfText(pid == Video ? Audio : Video))
        throw ConvertError(CatalogFormat(MsgId::FmtPidsShared, PidName(Video), PidName(Audio),
                                         QString::number(*value, 16).toUpper()));
    return *value;
}

BoundField Enc4in1ChannelSheet::PidField(std::size_t offset, Pid pid) const
{
    QLineEdit* edit = pidEdits[pid];
    // The text the unit's PID showed: while the edit holds it, the field goes
    // back as read, a PID the edit would not take included.
    auto asShown = std::make_shared<std::optional<QString>>();
    // The three lambdas share one remembered text through the shared pointer; a plain captured
    // copy would not pass what the read stored on to the write. Once the field is unknown that
    // text is dropped, and the next write checks the edit and stores its PID.
    return Coded(
        offset, 4,
        [edit, asShown](std::span<const std::uint8_t> b) {
            // The top byte is made unsigned before the shift, because a byte of 128 or more moved
            // up 24 bits does not fit in an int.
            const unsigned value = b[0] | b[1] << 8 | b[2] << 16 | unsigned(b[3]) << 24;
            ShowWholeText(edit, QString::number(value, 16).toUpper());
            *asShown = edit->text();
        },
        [this, edit, pid, asShown](std::span<std::uint8_t> b) {
            // PidOfEdit() would throw for a PID such as 1FFF that came from the unit. Equal video
            // and audio PIDs also pass while both are untouched; once one is edited, its check
            // compares it with the other.
            if (*asShown && edit->text() == **asShown)
                return;
            // The check runs before the first byte is stored, so a refused PID leaves these four
            // bytes unchanged.
            const int value = PidOfEdit(pid);
            for (std::size_t i = 0; i < 4; ++i)
                b[i] = static_cast<std::uint8_t>(value >> (8 * i));
        })
        .Unknown([asShown] { asShown->reset(); });
}

// The bindings keep pointers to the controls, and the PID ones to the sheet itself, so they must
// not be used after the sheet is gone.
std::vector<BoundField> Enc4in1ChannelSheet::Fields() const
{
    // Offsets here count from the start of one channel's record. The two texts start 21 bytes
    // apart, at 54 and 75, one byte more than their 20 characters.
    std::vector<BoundField> record{
        PidField(kEnc4in1PidAt[Pmt], Pmt),
        PidField(kEnc4in1PidAt[Video], Video),
        PidField(kEnc4in1PidAt[Audio], Audio),
        PidField(kEnc4in1PidAt[Pcr], Pcr),
        Enc4in1Choice(16, videoStandard, 4),
        PositionCode(20, 4, esMode, {0, 1, 2, 3}),
        Enc4in1Choice(24, broadcast, 4),
        Enc4in1Choice(28, sampling, 4),
        Enc4in1Choice(32, audioBitrate, 4),
        Enc4in1Choice(36, layer, 4),
        PositionCode(40, 4, resolution, {0, 1, 2, 5, 6}),
        Bar(44, 4, outputBitrate),
        Bar(48, 1, brightness),
        Bar(49, 1, contrast),
        Bar(50, 1, saturation),
        SignMagnitude(51, hue),
        Enc4in1Choice(52, multiplexing_),
        Enc4in1Choice(53, sdt),
        CountedText(54, 20, provider),
        CountedText(75, 20, name),
    };
    // Moves the record's fields to this channel's place: channel 1 by nothing, channel 3 by two
    // records.
    std::vector<BoundField> fields = Shifted(std::move(record), kRecordSize * std::size_t(channel_ - 1));
    const std::size_t n = std::size_t(channel_ - 1);
    // The program number, control mode and GOP lie outside the records, in arrays indexed by
    // channel, so they are added after the shift.
    fields.push_back(HexNumber(kEnc4in1ProgramNumberAt + 2 * n, 2, programNumber).Unpadded());
    fields.push_back(ListIndex(kEnc4in1ControlModeAt + n, controlMode));
    fields.push_back(Enc4in1Choice(kEnc4in1GopAt + n, gop));
    return fields;
}

// Shows in decimal what the edit holds in hex: 1FFD appears as 8189.
void Enc4in1ChannelSheet::ShowPidLabel(Pid pid)
{
    const QString text = pidEdits[pid]->text();
    QLabel* label = pidLabels[pid];
    if (text.isEmpty()) {
        label->clear();
        return;
    }
    // Text that is not hex keeps the last number on the label; an empty edit, handled above,
    // clears it.
    const std::optional<int> typed = Enc4in1HexNumber(text);
    if (!typed)
        return;
    // The PMT label shows only a PID the field takes.
    if (pid == Pmt && (*typed < kEnc4in1PidMin || *typed > kEnc4in1PidMax))
        return;
    label->setText(QString::number(*typed));
}

// Typing one PID fills the others that are empty or "0" with the channel's defaults. The edit
// being typed in is passed over, so the user can empty it without having it filled again at once.
void Enc4in1ChannelSheet::PidEdited(Pid pid)
{
    ShowPidLabel(pid);
    if (refilling_)
        return;
    refilling_ = true;
    // Counts through the Pid values, which must stay consecutive from Pmt to Pcr.
    for (int other = Pmt; other <= Pcr; ++other) {
        QLineEdit* edit = pidEdits[std::size_t(other)];
        if (other == pid || !(edit->text().isEmpty() || edit->text() == QLatin1String("0")))
            continue;
        edit->setText(QString::number(DefaultPid(channel_, Pid(other)), 16));
        // The label is refreshed by hand, since setText() does not raise textEdited.
        ShowPidLabel(Pid(other));
    }
    refilling_ = false;
}

// Runs on a click, so it may discard text: choosing Disable SDT empties the provider and program
// name as well as disabling them. AfterShow() sets the same enabled states but keeps the texts.
void Enc4in1ChannelSheet::SdtChosen()
{
    const bool enabled = sdt->itemValue(sdt->itemIndex()) == 1 && sdt->itemIndex() >= 0;
    // With no button selected the edits are disabled but keep their text.
    if (!enabled && sdt->itemIndex() >= 0) {
        provider->clear();
        name->clear();
    }
    provider->setEnabled(enabled);
    name->setEnabled(enabled);
}

// Mono offers 32 to 128 Kbps, the other modes 64 to 384 Kbps. This changes which buttons can be
// clicked; it does not move the selection.
void Enc4in1ChannelSheet::EnableAudioBitrates()
{
    const bool mono = esMode->value() == kEnc4in1Mono;
    audioBitrate->button(kEnc4in1Rate32)->setEnabled(mono);
    audioBitrate->button(kEnc4in1Rate256)->setEnabled(!mono);
    audioBitrate->button(kEnc4in1Rate384)->setEnabled(!mono);
}

// Brings the PID labels and enabled states in line with values set by code, which the click and
// typing handlers do not see.
void Enc4in1ChannelSheet::AfterShow()
{
    for (int pid = Pmt; pid <= Pcr; ++pid)
        ShowPidLabel(Pid(pid));
    // No selection, as after an unknown code, counts as enabled here, so the texts stay editable;
    // the value 0 alone disables them.
    const bool enabled = sdt->itemIndex() < 0 || sdt->itemValue(sdt->itemIndex()) != 0;
    provider->setEnabled(enabled);
    name->setEnabled(enabled);
    EnableAudioBitrates();
}

void Enc4in1ChannelSheet::ShowStartValues()
{
    multiplexing_->setItemIndex(0);
    outputBitrate->SetPosition(6000);
    brightness->SetPosition(88);
    contrast->SetPosition(145);
    saturation->SetPosition(137);
    hue->SetPosition(0);
    // Index 0 is Enable SDT, so AfterShow() leaves the provider and name edits enabled though they
    // start empty.
    sdt->setItemIndex(0);
    provider->clear();
    name->clear();
    audioBitrate->setItemIndex(3);  // 128Kbps
    sampling->setItemIndex(0);      // 44.1KHz
    layer->setItemIndex(0);         // Layer1
    videoStandard->setItemIndex(0); // Auto
    broadcast->setItemIndex(0);     // Video
    esMode->setValue(0);
    resolution->setValue(0);
    refilling_ = true;
    // Defaults are written as hex, the form PidOfText() reads back.
    for (int pid = Pmt; pid <= Pcr; ++pid)
        pidEdits[std::size_t(pid)]->setText(QString::number(DefaultPid(channel_, Pid(pid)), 16));
    refilling_ = false;
    // Needed even though the slider has a handler: setValue(0) on a slider already at 0 raises no
    // signal, and setText() does not update the PID labels.
    AfterShow();
}

// Hides the controls without unbinding them: Fields() still includes both, so their values go on
// being read from the block and written back.
void Enc4in1ChannelSheet::HideResolutionAndControlMode()
{
    resolutionLabel->hide();
    resolution->hide();
    for (QLabel* label : resolutionValues)
        label->hide();
    controlMode->hide();
}

}  // namespace vek
