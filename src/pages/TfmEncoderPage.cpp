/*
 * Shows one encoder parameter block on a video, an audio and a system sheet and sends it back on
 * confirm. Most controls are bound to offsets in the block and are written when it is built, but
 * the PIDs and the output rate take another path: their handlers write into the kept block through
 * PutWord while the operator types. PidRefusal therefore has to pass before a confirm or a save.
 * Each action first calls FollowSelectedUnit, and ApplyEnabling runs after a new block is shown,
 * because the block decides which controls are usable.
 */
#include "pages/TfmEncoderPage.h"

#include "core/AtomicFile.h"
#include "core/EncoderBlocks.h"
#include "core/EncoderDefaults.h"
#include "frames/BuiltLooks.h"
#include "frames/CodedRows.h"
#include "frames/RadioPairFlag.h"
#include "frames/SetPressCheck.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

constexpr std::uint8_t kEncoderRead = 0x05;
// A settings file larger than this is no settings file.
constexpr std::size_t kMaxEncoderFileSize = 1 << 20;
// Goes out as byte 0 of the block itself, through a Constant row, which is why the exchange in
// BindBlock has an empty setHeader.
constexpr std::uint8_t kEncoderConfirm = 0x06;
constexpr int kEncoderReadMs = 100;
// The floor is also what an empty or too small entry stores; see OutputRateTyped.
constexpr int kEncoderRateMin = 1000;
constexpr int kEncoderRateMax = 15000;
// Both ends are allowed: in the hexadecimal the edits use, 20 to 1FFD.
constexpr std::uint32_t kEncoderPidMin = 32;
constexpr std::uint32_t kEncoderPidMax = 8189;
// A four-byte word at 53 to 56; the kept byte follows directly at 57.
constexpr std::size_t kEncoderRateAt = 53;
constexpr std::size_t kEncoderKeptByte = 57;

struct EncoderPidSpec {
    const char* name;  // the caption before the edit
    const char* edit;
    const char* label;
    const char* caption;      // the label before the PID is first set
    const char* defaultText;  // hexadecimal
    std::size_t at;
    std::uint32_t fallback;
};
// Indexed by PidRole, so the order must match that enumeration. defaultText and fallback are the
// same number in two forms, as "21" and 33: RefillEmptyPids puts in the text while PidToCarry uses
// the number, so change both together.
constexpr EncoderPidSpec kEncoderPids[] = {
    {"PMT PID", "Edit11", "Label43", "32", "20", 1, 32},
    {"Video PID", "Edit12", "Label45", "33", "21", 5, 33},
    {"Audio PID", "Edit13", "Label46", "34", "22", 9, 34},
    {"PCR PID", "Edit14", "Label47", "32", "23", 13, 35},
};

struct EncoderPictureSpec {
    const char* bar;
    const char* edit;
    const char* caption;
};
// The position here sets three things: the block byte (59 plus the index), the hue exception at
// index 3, and the group in ApplyEnabling, where the first four bars serve CVBS and S-Video and
// the last four YPbPr. Reordering the rows changes all of them.
constexpr EncoderPictureSpec kEncoderPictures[] = {
    {"ScrollBar1", "Edit1", "Video Brightness"}, {"ScrollBar2", "Edit2", "Video Contrast"},
    {"ScrollBar3", "Edit3", "Video Saturation"}, {"ScrollBar4", "Edit4", "Video Hue"},
    {"ScrollBar5", "Edit5", "Y Contrast"},       {"ScrollBar6", "Edit6", "Pb Saturation"},
    {"ScrollBar7", "Edit7", "Pr Saturation"},    {"ScrollBar8", "Edit8", "Y Brightness"},
};
constexpr std::size_t kEncoderHue = 3;
constexpr std::size_t kEncoderPictureAt = 59;

// Low byte first: 88 13 00 00 gives 0x1388, which is 5000. The caller must supply at least four
// bytes. Each byte is widened before the shift, since a byte promoted to int and shifted by 24
// could run into the sign bit.
std::uint32_t EncoderWord(std::span<const std::uint8_t> bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// The group must already have a layout, as EncoderGroup gives it. Radio buttons with the same
// parent exclude each other in Qt, so each choice needs a group of its own.
QRadioButton* EncoderRadio(QWidget* group, const char* name, const char* text)
{
    auto* button = Named(new QRadioButton(QString::fromUtf8(text), group), name);
    group->layout()->addWidget(button);
    return button;
}

// Created without a parent: the layout it is added to hands it to the sheet, which then owns it.
QGroupBox* EncoderGroup(const char* title, QLayout* into)
{
    auto* group = new QGroupBox(QString::fromUtf8(title));
    group->setLayout(new QHBoxLayout);
    into->addWidget(group);
    return group;
}

// A track bar with its position labels under it.
QSlider* EncoderTrackBar(const char* name, const char* title, std::initializer_list<const char*> labels, QLayout* into)
{
    auto* group = new QGroupBox(QString::fromUtf8(title));
    auto* column = new QVBoxLayout(group);
    auto* bar = Named(new QSlider(Qt::Horizontal), name);
    // Positions run from 0 to one less than the number of labels, so five labels give 0 to 4. A
    // position is only the label's index; the block's code for it is set in BindBlock.
    bar->setRange(0, int(labels.size()) - 1);
    bar->setPageStep(1);
    column->addWidget(bar);
    auto* row = new QHBoxLayout;
    for (const char* label : labels)
        row->addWidget(new QLabel(QString::fromUtf8(label)));
    column->addLayout(row);
    into->addWidget(group);
    return bar;
}

bool EncoderDigitKey(QChar c) { return c.isDigit() || IsEditKey(c); }

}  // namespace

// The order of the steps matters. The sheets set their start values before any handler is
// connected, so these do not count as operator input. BindBlock comes before WireHandlers because
// the handlers reach params_ through PutWord, and a signal arriving earlier would find a null
// pointer. ApplyEnabling runs before the as-built state is recorded, so that the record holds the
// enabling that fits the start values.
TfmEncoderPage::TfmEncoderPage(QWidget* owner) : TMainPage(owner)
{
    PageControl7 = Named(new QTabWidget(this), "PageControl7");
    auto* video = Named(new QWidget, "TabSheet28");
    auto* audio = Named(new QWidget, "TabSheet29");
    auto* system = Named(new QWidget, "TabSheet30");
    PageControl7->addTab(video, QStringLiteral("Video Parameters"));
    PageControl7->addTab(audio, QStringLiteral("Audio Parameters"));
    PageControl7->addTab(system, QStringLiteral("System Parameters"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl7);
    BuildVideoSheet(video);
    BuildAudioSheet(audio);
    BuildSystemSheet(system);
    BindBlock();
    WireHandlers();
    ApplyEnabling();
    // What the video input, the ES mode and SDT enable, as a page that heard
    // from no unit: another unit's page starts from there, not from the last one's.
    std::vector<QWidget*> ruled(pictureBars.begin(), pictureBars.end());
    // These are exactly the controls ApplyEnabling switches. One added there belongs in this list
    // too, or it would keep the enabling of the previously shown unit.
    ruled.insert(ruled.end(), {RadioButton19, RadioButton20, Edit9, Edit10});
    layoutAsBuilt_ = ShowAsBuiltForAnotherUnit(unit_.Views(), {.layout = ruled});
}

TfmEncoderPage::~TfmEncoderPage() = default;

void TfmEncoderPage::BuildVideoSheet(QWidget* sheet)
{
    auto* column = new QVBoxLayout(sheet);
    auto* choices = new QHBoxLayout;
    column->addLayout(choices);
    QGroupBox* input = EncoderGroup("Video Input Mode", choices);
    RadioButton1 = EncoderRadio(input, "RadioButton1", "CVBS");
    RadioButton2 = EncoderRadio(input, "RadioButton2", "S-Video");
    RadioButton3 = EncoderRadio(input, "RadioButton3", "YPbPr");
    QGroupBox* standard = EncoderGroup("Video File Mode", choices);
    RadioButton4 = EncoderRadio(standard, "RadioButton4", "Auto");
    RadioButton6 = EncoderRadio(standard, "RadioButton6", "NTSC");
    RadioButton5 = EncoderRadio(standard, "RadioButton5", "PAL");
    QGroupBox* broadcast = EncoderGroup("Broadcast", choices);
    RadioButton7 = EncoderRadio(broadcast, "RadioButton7", "Video");
    RadioButton8 = EncoderRadio(broadcast, "RadioButton8", "Broadcast");
    QGroupBox* gop = EncoderGroup("GOP Structure", choices);
    RadioButton12 = EncoderRadio(gop, "RadioButton12", "I");
    RadioButton13 = EncoderRadio(gop, "RadioButton13", "IP");
    RadioButton14 = EncoderRadio(gop, "RadioButton14", "IBP");
    RadioButton15 = EncoderRadio(gop, "RadioButton15", "IBBP");
    // The label order is tied to the code list in BindBlock: positions 0 to 4 stand for codes 0,
    // 1, 2, 5 and 6, so "2/3D1" at position 3 is sent as 5.
    TrackBar1 = EncoderTrackBar("TrackBar1", "Video Resolution", {"D1", "HD1", "SIF", "2/3D1", "3/4D1"}, column);

    auto* bars = new QGridLayout;
    column->addLayout(bars);
    for (std::size_t i = 0; i < pictureBars.size(); ++i) {
        const EncoderPictureSpec& spec = kEncoderPictures[i];
        auto* panel = new QWidget;
        panel->setMinimumHeight(24);
        const bool hue = i == kEncoderHue;
        // Hue is the only signed bar, centred on 0; the other seven cover a full byte. Its sign
        // also needs its own row in BindBlock and its own key filter.
        pictureBars[i] = TExtrScrollBar::CreateIn(panel, spec.bar, hue ? -128 : 0, hue ? 127 : 255);
        pictureBars[i]->Edit()->setObjectName(QString::fromLatin1(spec.edit));
        bars->addWidget(new QLabel(QString::fromLatin1(spec.caption)), int(i), 0);
        bars->addWidget(panel, int(i), 1);
    }
    auto* ratePanel = new QWidget;
    ratePanel->setMinimumHeight(24);
    ScrollBar9 = TExtrScrollBar::CreateIn(ratePanel, "ScrollBar9", kEncoderRateMin, kEncoderRateMax);
    // The edit belongs to the bar. Edit16 is just a second pointer to it, so typing there and
    // moving the bar act on the same value.
    Edit16 = ScrollBar9->Edit();
    Edit16->setObjectName(QStringLiteral("Edit16"));
    const int rateRow = int(pictureBars.size());
    bars->addWidget(new QLabel(QStringLiteral("Output Bitrate")), rateRow, 0);
    bars->addWidget(ratePanel, rateRow, 1);
    bars->addWidget(new QLabel(QStringLiteral("Kbps")), rateRow, 2);
    rgEncoderBitrateCtrlMode = Named(new RadioGroup(QStringLiteral("Bitrate Ctrl Mode"), nullptr),
                                     "rgEncoderBitrateCtrlMode");
    FillRadioGroup(rgEncoderBitrateCtrlMode, {{0, "CBR"}, {1, "VBR"}});
    column->addWidget(rgEncoderBitrateCtrlMode);
    column->addStretch(1);

    // The form's start values.
    RadioButton1->setChecked(true);
    RadioButton4->setChecked(true);
    RadioButton7->setChecked(true);
    RadioButton12->setChecked(true);
    ScrollBar9->SetPosition(kEncoderRateMin);
}

void TfmEncoderPage::BuildAudioSheet(QWidget* sheet)
{
    auto* column = new QVBoxLayout(sheet);
    // "MoNo" has to stay at position 3, the value ApplyEnabling tests before it disables the two
    // higher bitrates.
    TrackBar2 = EncoderTrackBar("TrackBar2", "Audio ES Mode", {"Stereo", "Enchanced Stereo", "Dual Audio Channel", "MoNo"},
                                column);
    QGroupBox* sampling = EncoderGroup("Audio SamplingFreq", column);
    RadioButton11 = EncoderRadio(sampling, "RadioButton11", "44.1KHz");
    RadioButton16 = EncoderRadio(sampling, "RadioButton16", "32KHz");
    RadioButton17 = EncoderRadio(sampling, "RadioButton17", "48KHz");
    QGroupBox* rate = EncoderGroup("Audio BitRate", column);
    RadioButton18 = EncoderRadio(rate, "RadioButton18", "128Kbps");
    RadioButton19 = EncoderRadio(rate, "RadioButton19", "256Kbps");
    RadioButton20 = EncoderRadio(rate, "RadioButton20", "384Kbps");
    QGroupBox* layer = EncoderGroup("Audio Layer", column);
    RadioButton9 = EncoderRadio(layer, "RadioButton9", "Layer1");
    RadioButton10 = EncoderRadio(layer, "RadioButton10", "Layer2");
    QGroupBox* interface = EncoderGroup("Audio Interface", column);
    RadioButton31 = EncoderRadio(interface, "RadioButton31", "Balance");
    RadioButton32 = EncoderRadio(interface, "RadioButton32", "UnBalance");
    column->addStretch(1);

    RadioButton11->setChecked(true);
    RadioButton18->setChecked(true);
    RadioButton9->setChecked(true);
    RadioButton32->setChecked(true);
}

void TfmEncoderPage::BuildSystemSheet(QWidget* sheet)
{
    auto* column = new QVBoxLayout(sheet);
    auto* pids = new QGridLayout;
    column->addLayout(pids);
    // Edits, labels and specs share one index, which is also the PidRole the handlers receive.
    for (std::size_t i = 0; i < pidEdits.size(); ++i) {
        const EncoderPidSpec& spec = kEncoderPids[i];
        pidEdits[i] = NamedEdit(nullptr, spec.edit, 4, QString::fromLatin1(spec.defaultText));
        pidLabels[i] = NamedLabel(nullptr, spec.label, QString::fromLatin1(spec.caption));
        // Filters keys only. Whether the text is a usable PID is decided later by PidToCarry and
        // PidRefusal.
        InstallKeyFilter(pidEdits[i], IsHexKey);
        pids->addWidget(new QLabel(QString::fromLatin1(spec.name)), int(i), 0);
        pids->addWidget(pidEdits[i], int(i), 1);
        pids->addWidget(pidLabels[i], int(i), 2);
    }
    QGroupBox* sdt = EncoderGroup("Add Program Name", column);
    RadioButton21 = EncoderRadio(sdt, "RadioButton21", "Enable SDT");
    RadioButton22 = EncoderRadio(sdt, "RadioButton22", "Disable SDT");
    auto* texts = new QGridLayout;
    column->addLayout(texts);
    Edit9 = NamedEdit(nullptr, "Edit9", 20);
    Edit10 = NamedEdit(nullptr, "Edit10", 20);
    texts->addWidget(new QLabel(QStringLiteral("Program Provider")), 0, 0);
    texts->addWidget(Edit9, 0, 1);
    texts->addWidget(new QLabel(QStringLiteral("ProgramName")), 1, 0);
    texts->addWidget(Edit10, 1, 1);
    column->addStretch(1);

    RadioButton21->setChecked(true);
}

// Lays out the whole block as rows of offset, width and control. Rows marked ShowOnly display
// their field but do not write it on a build; the edit handlers have already put those values into
// the kept block.
void TfmEncoderPage::BindBlock()
{
    params_ = std::make_unique<BlockBinding>(
        unit_, BlockExchange{.getRequest = {kEncoderRead}, .setHeader = {}, .blockSize = kEncoderParamBlockSize,
                             .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame,
                             .getTimeoutMs = kEncoderReadMs, .setReply = BlockExchange::SetReply::None,
                             .placeReply = [](ReplyBytes reply, std::span<std::uint8_t> out) {
                                 // The reply is first copied into a local block, so a refused one
                                 // returns false with the output untouched.
                                 EncoderParamBlock block{};
                                 if (!CopyEncoderReply(reply, block))
                                     return false;
                                 std::ranges::copy(block, out.begin());
                                 return true;
                             }});
    // The command byte is a row like the others, so each build writes it. SaveEncoderFile then
    // replaces it in the file.
    std::vector<BoundField> rows{Constant(0, 1, kEncoderConfirm)};
    // The four PIDs show as one row: their rules run on the operator's
    // changes, never on the unit's values.
    static_assert(kEncoderPids[kPcrPid].at == kEncoderPids[kPmtPid].at + 4 * kPcrPid);
    // One row covers 16 bytes, 1 to 16, with the four words back to back. The assertion above ties
    // the last offset to the first: 13 is 1 + 4 × 3.
    rows.push_back(Coded(kEncoderPids[kPmtPid].at, 4 * pidEdits.size(),
                         [this](std::span<const std::uint8_t> field) { ShowPids(field); }, {})
                       .ShowOnly()
                       .Unknown([this] { ShowPidsUnknown(); }));
    // Offsets 17 to 52 are nine four-byte words, then comes the rate, and from 57 on the codes
    // take single bytes. Keep marks places that no control on the page shows. The two texts start
    // 21 bytes apart, at 68 and 89, leaving one byte beside the 20 for characters. A new row must
    // not overlap its neighbours.
    rows.insert(rows.end(), {
        RadioCodes(17, 4, {{RadioButton4, 0}, {RadioButton6, 1}, {RadioButton5, 2}}),
        PositionCode(21, 4, TrackBar2, {0, 1, 2, 3}),
        RadioCodes(25, 4, {{RadioButton12, 0}, {RadioButton13, 1}, {RadioButton14, 2}, {RadioButton15, 3}}),
        Keep(29, 4),
        RadioCodes(33, 4, {{RadioButton7, 1}, {RadioButton8, 0}}).OrElse(RadioButton8),
        RadioCodes(37, 4, {{RadioButton11, 44100}, {RadioButton16, 32000}, {RadioButton17, 48000}}),
        RadioCodes(41, 4, {{RadioButton18, 128}, {RadioButton19, 256}, {RadioButton20, 384}}),
        RadioCodes(45, 4, {{RadioButton9, 3}, {RadioButton10, 2}}).OrElse(RadioButton10),
        PositionCode(49, 4, TrackBar1, {0, 1, 2, 5, 6}),
        // The bar shows the rate; its handler keeps the field. A rate the bar
        // cannot hold shows "unknown" and the block keeps the unit's word.
        Coded(kEncoderRateAt, 4,
              [this](std::span<const std::uint8_t> field) {
                  // Compared as unsigned before the conversion to int: a word such as FFFFFFFF
                  // would otherwise turn into a negative rate and pass the upper limit.
                  const std::uint32_t rate = EncoderWord(field);
                  ShowValue(ScrollBar9, rate <= std::uint32_t(kEncoderRateMax) ? std::optional<int>(int(rate))
                                                                                : std::nullopt);
              },
              {})
            .ShowOnly()
            .Unknown([this] { ShowValue(ScrollBar9, std::nullopt); }),
        Constant(kEncoderKeptByte, 1, 0),
        RadioCodes(58, 1, {{RadioButton1, 0x0C}, {RadioButton2, 0x44}, {RadioButton3, 0x96}}),
    });
    for (std::size_t i = 0; i < pictureBars.size(); ++i) {
        // Bytes 59 to 66, one for each bar. Hue falls on 62 and is the one stored with a sign.
        const std::size_t at = kEncoderPictureAt + i;
        rows.push_back(i == kEncoderHue ? SignMagnitude(at, pictureBars[i]) : Bar(at, 1, pictureBars[i]));
    }
    rows.insert(rows.end(), {
        RadioPairFlag(67, RadioButton21, RadioButton22),
        CountedText(68, 20, Edit9),
        CountedText(89, 20, Edit10),
        RadioCodes(110, 1, {{RadioButton31, 0}, {RadioButton32, 1}}).OrElse(RadioButton31),
        // 0 CBR, 1 VBR; any other mode shows unknown and goes back as read.
        ListIndex(111, rgEncoderBitrateCtrlMode),
        Keep(112, 1),
    });
    params_->SetFields(std::move(rows));
}

// textChanged also fires when the page itself sets a text, unlike textEdited. Code that shows a
// value without wanting its handler to run has to block the edit's signals, as ShowPids and
// HueTyped do.
void TfmEncoderPage::WireHandlers()
{
    for (std::size_t i = 0; i < pidEdits.size(); ++i)
        ConnectGuarded(pidEdits[i], &QLineEdit::textChanged, this, [this, i] { PidChanged(PidRole(i)); });
    for (std::size_t i = 0; i < pictureBars.size(); ++i) {
        if (i == kEncoderHue)
            InstallKeyFilter(pictureBars[i]->Edit(), [](QChar c) { return EncoderDigitKey(c) || c == QLatin1Char('-'); });
        else
            InstallKeyFilter(pictureBars[i]->Edit(), EncoderDigitKey);
    }
    ConnectGuarded(pictureBars[kEncoderHue]->Edit(), &QLineEdit::textChanged, this, [this] { HueTyped(); });
    InstallKeyFilter(Edit16, EncoderDigitKey);
    // Writes the bar's position straight into the kept block, because the rate's row does not
    // write on a build. Before a block has been read PutWord has no bytes to write to and does
    // nothing.
    ConnectGuarded(ScrollBar9, &TExtrScrollBar::changed, this,
                   [this] { PutWord(kEncoderRateAt, std::uint32_t(ScrollBar9->GetPosition())); });
    ConnectGuarded(Edit16, &QLineEdit::textChanged, this, [this] { OutputRateTyped(); });
    // toggled fires on both checking and unchecking, and also when a block being shown changes the
    // button, so watching RadioButton21 covers both SDT states.
    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3, RadioButton21})
        ConnectGuarded(button, &QRadioButton::toggled, this, [this] { ApplyEnabling(); });
    // clicked comes from the operator, not from setChecked. A block with SDT disabled therefore
    // keeps its names when it is shown; only pressing the button empties them.
    ConnectGuarded(RadioButton22, &QRadioButton::clicked, this, [this] {
        Edit9->clear();
        Edit10->clear();
        ApplyEnabling();
    });
    ConnectGuarded(TrackBar2, &QSlider::valueChanged, this, [this] { ApplyEnabling(); });
}

// Works from the present state of the controls and changes no values, so it can be run at any time
// and repeated freely. Calling it after a block is shown keeps the enabling in step with that
// block.
void TfmEncoderPage::ApplyEnabling()
{
    const bool ypbpr = RadioButton3->isChecked();
    for (std::size_t i = 0; i < pictureBars.size(); ++i)
        pictureBars[i]->setEnabled(i < 4 ? !ypbpr : ypbpr);
    // Mono takes only the lowest audio bitrate; a rate already chosen stays chosen.
    const bool mono = TrackBar2->value() == 3;
    RadioButton19->setEnabled(!mono);
    RadioButton20->setEnabled(!mono);
    const bool sdt = RadioButton21->isChecked();
    Edit9->setEnabled(sdt);
    Edit10->setEnabled(sdt);
}

// Changes the kept block in place, low byte first: 5000 at 53 becomes 88 13 00 00. Before a read
// the block is empty and the size test turns the call into nothing, so typing on a page without a
// block leaves no trace for a later confirm.
void TfmEncoderPage::PutWord(std::size_t at, std::uint32_t value)
{
    std::span<std::uint8_t> block = params_->LastRead();
    if (block.size() < at + 4)
        return;
    for (std::size_t i = 0; i < 4; ++i)
        block[at + i] = std::uint8_t(value >> (8 * i));
}

void TfmEncoderPage::ShowPids(std::span<const std::uint8_t> field)
{
    // Whole, as the unit gave them; the kept block holds the unit's words,
    // and while an edit holds its PID's text the field goes back as read.
    for (std::size_t i = 0; i < pidEdits.size(); ++i) {
        // Without the blocker, showing a PID would run PidChanged, which could write to the block
        // and refill other edits halfway through the loop.
        const QSignalBlocker quiet(pidEdits[i]);
        // A word of 33 shows as "21".
        ShowWholeText(pidEdits[i], QString::number(EncoderWord(field.subspan(4 * i, 4)), 16).toUpper());
        // Keeps the edit's own text beside the full word. PidToCarry returns that word for as long
        // as the text is unchanged, even when it lies outside the range an operator may type.
        shownPids_[i] = ShownPid{pidEdits[i]->text(), EncoderWord(field.subspan(4 * i, 4))};
        // Needed here because the blocked signal would otherwise have updated the label.
        ShowPidLabel(PidRole(i));
    }
}

// The remembered text is cleared along with the display, so that nothing left in an edit can pass
// as the unit's value.
void TfmEncoderPage::ShowPidsUnknown()
{
    for (std::size_t i = 0; i < pidEdits.size(); ++i) {
        shownPids_[i].reset();
        ShowValue(pidEdits[i], std::nullopt);
        pidLabels[i]->clear();
    }
}

// Shows the hexadecimal text in decimal: "21" gives 33. Text that does not parse leaves the label
// unchanged, and so does a PMT PID out of range, such as "1F" (31); the other three labels show
// any number that parses.
void TfmEncoderPage::ShowPidLabel(PidRole role)
{
    QLabel* label = pidLabels[role];
    const QString text = pidEdits[role]->text();
    if (text.isEmpty()) {
        label->clear();
        return;
    }
    bool ok = false;
    const std::uint32_t pid = text.toUInt(&ok, 16);
    // The PMT label shows only a PID the field takes.
    if (ok && (role != kPmtPid || (pid >= kEncoderPidMin && pid <= kEncoderPidMax)))
        label->setText(QString::number(pid));
}

// Compares text, not number: "021" typed over "21" is treated as a new entry and has to meet the
// range.
bool TfmEncoderPage::PidShownAsRead(PidRole role) const
{
    const std::optional<ShownPid>& shown = shownPids_[role];
    return shown && pidEdits[role]->text() == shown->text;
}

// Returns the message for the first objection, or nothing when the PIDs may go out. The range is
// checked edit by edit, then whether video and audio share a PID. Values still shown as read pass
// both checks, so a unit's unusual PID does not block changes to other settings.
std::optional<QString> TfmEncoderPage::PidRefusal() const
{
    for (std::size_t i = 0; i < pidEdits.size(); ++i) {
        const QString text = pidEdits[i]->text();
        // An empty edit is no error: PidToCarry puts the default in its place.
        if (PidShownAsRead(PidRole(i)) || text.isEmpty())
            continue;
        bool ok = false;
        const std::uint32_t pid = text.toUInt(&ok, 16);
        // "1F" (31) and "1FFE" (8190) are refused, "20" and "1FFD" pass.
        if (!ok || pid < kEncoderPidMin || pid > kEncoderPidMax)
            return CatalogFormat(MsgId::FmtPidNotInRange, QLatin1String(kEncoderPids[i].name), text,
                                 QString::number(kEncoderPidMin, 16).toUpper(),
                                 QString::number(kEncoderPidMax, 16).toUpper());
    }
    if (PidShownAsRead(kVideoPid) && PidShownAsRead(kAudioPid))
        return std::nullopt;
    // Compares what would be carried, not the texts. With the video edit empty, which means 33,
    // and "21" typed for audio, both come to 33 and are refused. After the loop above both edits
    // are known to yield a value.
    const std::optional<std::uint32_t> video = PidToCarry(kVideoPid);
    if (video && video == PidToCarry(kAudioPid))
        return CatalogFormat(MsgId::FmtPidsShared, QLatin1String(kEncoderPids[kVideoPid].name),
                             QLatin1String(kEncoderPids[kAudioPid].name), QString::number(*video, 16).toUpper());
    return std::nullopt;
}

// Settles what an edit stands for, in this order: the unit's own word while its text is unchanged,
// the default when empty, the typed number when in range, otherwise nothing. The unit's word must
// come first, or a PID read outside the range would be rejected although nobody touched it.
std::optional<std::uint32_t> TfmEncoderPage::PidToCarry(PidRole role) const
{
    const EncoderPidSpec& spec = kEncoderPids[role];
    const QString text = pidEdits[role]->text();
    if (const std::optional<ShownPid>& shown = shownPids_[role]; shown && text == shown->text)
        return shown->pid;
    if (text.isEmpty())
        return spec.fallback;
    bool ok = false;
    const std::uint32_t pid = text.toUInt(&ok, 16);
    // Text that is no PID the field takes leaves the field's value as it is:
    // Confirm and Save refuse it by name.
    if (!ok || pid < kEncoderPidMin || pid > kEncoderPidMax)
        return std::nullopt;
    return pid;
}

// Without a block the answer is 0, so the size must not be taken for granted by callers.
std::uint32_t TfmEncoderPage::CarriedWord(std::size_t at) const
{
    const std::span<std::uint8_t> block = params_->LastRead();
    return block.size() < at + 4 ? 0 : EncoderWord(block.subspan(at, 4));
}

// Writes both words even when just one edit changed. Say the block holds video 33 and audio 34:
// typing "22" (34) for video clashes and nothing is written; when audio then becomes "23" (35),
// both 34 and 35 go in. Writing only the changed one would lose the video PID that was held back.
void TfmEncoderPage::CarryVideoAndAudio()
{
    const std::size_t videoAt = kEncoderPids[kVideoPid].at;
    const std::size_t audioAt = kEncoderPids[kAudioPid].at;
    const std::uint32_t video = PidToCarry(kVideoPid).value_or(CarriedWord(videoAt));
    const std::uint32_t audio = PidToCarry(kAudioPid).value_or(CarriedWord(audioAt));
    // Video and audio never share a PID: judged on what the block will carry,
    // both fields keep their values until the edits part.
    if (video == audio)
        return;
    PutWord(videoAt, video);
    PutWord(audioAt, audio);
}

// An unusable entry stops here, before the label, the block and the other edits are touched. Video
// and audio go through their joint check; PMT and PCR are written directly.
void TfmEncoderPage::PidChanged(PidRole role)
{
    const std::optional<std::uint32_t> taken = PidToCarry(role);
    if (!taken)
        return;
    ShowPidLabel(role);
    if (role == kVideoPid || role == kAudioPid)
        CarryVideoAndAudio();
    else
        PutWord(kEncoderPids[role].at, *taken);
    RefillEmptyPids(role);
}

// Gives the other edits their default if they are empty or "0", while the edit just changed is
// left alone so that the operator can clear it and type anew. The setText calls PidChanged for the
// refilled edit, which stores its default in the block; the defaults are neither empty nor "0", so
// this comes to an end.
void TfmEncoderPage::RefillEmptyPids(PidRole changed)
{
    for (std::size_t i = 0; i < pidEdits.size(); ++i) {
        const QString text = pidEdits[i]->text();
        if (PidRole(i) != changed && (text.isEmpty() || text == QLatin1String("0")))
            pidEdits[i]->setText(QString::fromLatin1(kEncoderPids[i].defaultText));
    }
}

// Handles each change of the text, including the half-typed ones. On the way to 5000, "5", "50"
// and "500" store 1000 and leave the bar still, and "5000" moves it. An empty edit moves the bar
// to 1000, and text that is no number changes nothing.
void TfmEncoderPage::OutputRateTyped()
{
    if (settingRate_)
        return;
    // SetPosition below may change the edit's text and so call this handler again; the flag makes
    // that inner call return at once.
    settingRate_ = true;
    const QString text = Edit16->text();
    bool ok = false;
    const int rate = text.toInt(&ok);
    if (text.isEmpty()) {
        ScrollBar9->SetPosition(kEncoderRateMin);
        PutWord(kEncoderRateAt, kEncoderRateMin);
    } else if (ok && rate < kEncoderRateMin) {
        // Stored at the floor; the bar and the text stay until the edit is left.
        PutWord(kEncoderRateAt, kEncoderRateMin);
    } else if (ok) {
        ScrollBar9->SetPosition(rate);
        // Takes the position back from the bar, so the block agrees with what the bar settled on,
        // not with the typed number.
        PutWord(kEncoderRateAt, std::uint32_t(ScrollBar9->GetPosition()));
    }
    settingRate_ = false;
}

// "-5" passes, with its sign at index 0; "5-" and "--5" do not. A refused text is replaced by the
// bar's current position.
void TfmEncoderPage::HueTyped()
{
    QLineEdit* edit = pictureBars[kEncoderHue]->Edit();
    const QString text = edit->text();
    // A minus sign only leads the number.
    if (text.count(QLatin1Char('-')) > 1 || text.lastIndexOf(QLatin1Char('-')) > 0) {
        {
            // Keeps the correction from calling this handler again. The inner braces end the block
            // before the message, so the edit signals normally while the message is up.
            const QSignalBlocker quiet(edit);
            edit->setText(QString::number(pictureBars[kEncoderHue]->GetPosition()));
        }
        ShowMessage(CatalogText(MsgId::IllegalInputZh), this);
    }
}

// Comes first in each action that reads, sends, saves or loads, since params_ works on the unit
// set here.
void TfmEncoderPage::FollowSelectedUnit()
{
    const SelectedNode unit = Host().SelectedUnit();
    unit_.Set(unit.ip, unit.port);
}

// The path is not used: saving and loading ask for theirs in a dialog.
void TfmEncoderPage::RunHook(PageHook hook, const QString& /*path*/)
{
    switch (hook) {
    case PageHook::ShowEncoderFirstPage: PageControl7->setCurrentIndex(0); break;
    case PageHook::PressRefresh: Refresh(); break;
    case PageHook::PressConfirm: Confirm(); break;
    case PageHook::SetEncoderDefaults: SetEncoderDefaults(); break;
    case PageHook::SaveEncoderFile: SaveEncoderFile(); break;
    case PageHook::LoadEncoderFile: LoadEncoderFile(); break;
    default: break;
    }
}

void TfmEncoderPage::Refresh()
{
    FollowSelectedUnit();
    // No reply: the page and the block stay as they were.
    if (params_->Get())
        ApplyEnabling();
}

// The PIDs are checked before anything is sent, and a refusal leaves the unit as it is. Only
// NotRead gets a message afterwards, as the encoder does not answer a confirm.
void TfmEncoderPage::Confirm()
{
    FollowSelectedUnit();
    // The block keeps its value for a PID the field refuses: the unit never
    // gets a PID other than the one typed.
    if (const std::optional<QString> refusal = PidRefusal()) {
        ShowMessage(*refusal, this);
        return;
    }
    if (params_->Set() == BlockBinding::SetResult::NotRead)
        TellNotRead(CatalogText(MsgId::ParamsNotReadPressRefresh), this);
}

// The common way in for blocks that did not come from a refresh. A block the binding does not
// accept returns false and leaves the enabling alone.
bool TfmEncoderPage::TakeBlock(std::span<const std::uint8_t> block)
{
    if (!params_->Adopt(block))
        return false;
    ApplyEnabling();
    return true;
}

// Starts from the unit's own block if one is held, otherwise from zeros, and lets
// ApplyEncoderDefaults work on that copy. Adopting the result gives the confirm a block to send
// even if the unit was never read. For an offline unit the defaults are shown but not sent.
void TfmEncoderPage::SetEncoderDefaults()
{
    FollowSelectedUnit();
    EncoderParamBlock block{};
    // The size test also covers the case without a read, where the span is empty; copying only
    // equal sizes keeps within the local block.
    if (const std::span<std::uint8_t> kept = params_->LastRead(); kept.size() == block.size())
        std::ranges::copy(kept, block.begin());
    ApplyEncoderDefaults(block);
    TakeBlock(block);
    if (Host().SelectedOnline())
        Confirm();
}

void TfmEncoderPage::SaveEncoderFile()
{
    // The start block is no setting of this unit: only a read (or loaded) block is saved.
    const auto unread = [this] {
        FollowSelectedUnit();
        if (!params_->LastRead().empty())
            return false;
        ShowMessage(CatalogText(MsgId::ParamsNotReadPressRefresh), this);
        return true;
    };
    if (unread())
        return;
    const QString path = RunFileDialog({.kind = FileDialogKind::Save, .title = QStringLiteral("SaveFile"),
                                        .filter = QStringLiteral("bin (*.bin)"), .defaultSuffix = QStringLiteral("bin")},
                                       this);
    // Checked a second time because the selection may have changed while the dialog was open; the
    // block checked before it might belong to another unit.
    if (path.isEmpty() || unread())
        return;
    // A file never holds a PID other than the one typed.
    if (const std::optional<QString> refusal = PidRefusal()) {
        ShowMessage(*refusal, this);
        return;
    }
    // What the page shows, on the block as read.
    const std::span<const std::uint8_t> base = params_->LastRead();
    // Build returns a new vector, so the two bytes changed below affect the file only, not the
    // kept block.
    std::vector<std::uint8_t> file = params_->Build(base);
    file[0] = kEncoderFileMark;
    // Byte 57 is cleared only on its way to the encoder; the file keeps it (1 after the defaults).
    file[kEncoderKeptByte] = base[kEncoderKeptByte];
    if (!WriteFileReplacing(path.toStdString(), file.data(), file.size()))
        ShowMessageBox({.text = CatalogText(MsgId::FileSaveFailZh), .icon = QMessageBox::Information}, this);
}

void TfmEncoderPage::LoadEncoderFile()
{
    FollowSelectedUnit();
    const QString path = RunFileDialog({.kind = FileDialogKind::Open, .title = QStringLiteral("OpenFile"),
                                        .filter = QStringLiteral("*.bin (*.bin)"), .defaultSuffix = QStringLiteral("bin")},
                                       this);
    // Cancelled: nothing goes to the encoder.
    if (path.isEmpty())
        return;
    // A regular file only: the open of a pipe would hold the window until a
    // writer came.
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(QFile::encodeName(path).toStdString(), kMaxEncoderFileSize, bytes)) {
        ShowMessageBox({.text = CatalogText(MsgId::FileOpenFailZh), .icon = QMessageBox::Information}, this);
        return;
    }
    // Cuts off what follows the block but never lengthens: padding a short file with zeros would
    // let it pass for a whole one.
    bytes.resize(std::min(bytes.size(), kEncoderParamBlockSize));
    // A short file or one of another kind changes nothing.
    const std::optional<EncoderParamBlock> block = EncoderBlockOfFile(ReplyBytes(bytes.data(), bytes.size()));
    // The test for a block comes first, so TakeBlock is not reached for a file that was turned
    // down, and the page stays as it was.
    if (!block || !TakeBlock(*block))
        return;
    // Confirm awaits no answer: only the block read back shows that the
    // encoder took the file. Otherwise the page shows what the encoder holds.
    const auto holds = [](std::span<const std::uint8_t> sent, std::span<const std::uint8_t> readBack) {
        EncoderParamBlock wanted{};
        EncoderParamBlock held{};
        // Either size being off counts as not held; it also ensures that the copies below fill
        // both fixed-size blocks exactly.
        if (sent.size() != wanted.size() || readBack.size() != held.size())
            return false;
        std::ranges::copy(sent.first(wanted.size()), wanted.begin());
        std::ranges::copy(readBack.first(held.size()), held.begin());
        return EncoderHoldsSettings(wanted, held);
    };
    if (params_->SetAndReadBack(holds) != BlockBinding::SetResult::Sent) {
        // The controls still carry the file's values at this point, so the held block is shown
        // again and the enabling worked out anew before the message appears.
        params_->ShowLastRead();
        ApplyEnabling();
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
    }
}

}  // namespace vek
