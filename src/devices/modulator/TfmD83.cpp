/*
 * Builds and runs the tabbed settings page of an ISDB-T modulator whose settings travel as one
 * block. BuildControls creates the widgets, BindBlock ties them to byte offsets, and the Get and
 * Set of the base class carry the block both ways. FollowShownBlock then brings the segment total,
 * interleave texts and enabled groups into line with it. Alarms and bit rates come apart from the
 * block: RefreshStatus polls for them and ShowPolledStatus shows the replies. Code that can run
 * before the widgets exist, such as LoadCaptions and OnAddressChanged, checks for them first.
 */
#include "devices/modulator/TfmD83.h"

#include "core/DeviceLink.h"
#include "core/IsdbTReplies.h"
#include "devices/modulator/IsdbPidPassPage.h"
#include "devices/modulator/IsdbProgramLayerPage.h"
#include "frames/PollExchange.h"
#include "frames/SideValues.h"
#include "platform/Colors.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/EditHelpers.h"
#include "widgets/LineChart.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TYesNoShape.h"
#include "widgets/dialogs/DialogParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

namespace vek {

namespace {

// With the stride below, A starts at byte 36, B at 44 and C at 52, so the three records end just
// before byte 60, where the RF frequency field begins.
constexpr int kD83LayerRecord = 36;  // layer A; B and C follow every 8 bytes
constexpr std::size_t kD83LayerStride = 8;
// Top bit of the output power word: when set, the low 15 bits hold a reading; when clear,
// ShowPower prints a text instead of a number.
constexpr std::uint16_t kD83PowerControl = 0x8000;
constexpr std::uint32_t kD83AlarmOn = bgr::Red;
constexpr std::uint32_t kD83AlarmOff = bgr::Green;
// The four rate tables share one index: the whole input first, then layers A, B and C. PlotRates
// takes its rates in the same order, so a reordering has to be made in all of them together.
constexpr std::uint32_t kD83RateColours[] = {0x0000FF, 0x00FF00, 0x00FFFF, 0xFF00FF};
constexpr const char* kD83RateTexts[] = {"Input All:", "Layer A:", "Layer B:", "Layer C:"};
constexpr const char* kD83RateEdits[] = {"edtRate_InputAll", "edtRate_A", "edtRate_B", "edtRate_C"};

// Ties one bit of the alarm word to its lamp. The bit is also the index into alarmLamps, while the
// place on screen follows the order of the table.
struct D83Lamp {
    int bit;
    const char* name;
    const char* caption;
};
// Bits 9 to 14 have no entry, so their slots in alarmLamps hold no widget and loops over that
// array test each pointer.
constexpr D83Lamp kD83Lamps[] = {
    {0, "shaPLL_Unlock", "PLL Unlock"},   {1, "shaRF_Unlock", "RF Unlock"},
    {2, "shaTS_Lose", "TS Lose"},         {3, "shpTsOverflow", "TS overflow"},
    {4, "shaTsUnderflow", "TS Underflow"}, {5, "shaIIP_Lose", "IIP Lose"},
    {6, "shaSYNC_Lose", "SYNC Lose"},     {7, "shaPPS_Lose", "PPS Lose"},
    {8, "shaInternalError", "Encrypt Error"}, {15, "shaTemperature_Alarm", "Temperature Alarm"},
};

// Describes how the block is fetched and sent. Get and Set differ only in the last header byte, 3
// against 4. WriteUnit relies on rereadAfterSet: after a sent Set it refreshes the page from the
// block that was read back.
BlockExchange D83Exchange()
{
    return {.getRequest = {0x47, kIsdbTType, 0x03},
            .setHeader = {0x47, kIsdbTType, 0x04},
            .blockSize = TfmD83::kBlockSize,
            .order = ByteOrder::LittleEndian,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::Frame,
            .getTimeoutMs = 1000,
            .setTimeoutMs = 1000,
            .rereadAfterSet = true};
}

// Low byte first: the bytes 0x34 0x12 give 0x1234. The span must hold at least two bytes, which
// the two-byte fields in BindBlock provide.
std::uint16_t D83Word(std::span<const std::uint8_t> b) { return static_cast<std::uint16_t>(b[0] | b[1] << 8); }

// Shown after a Get, never built: the field goes back as read.
BoundField D83ShownOnly(std::size_t offset, std::size_t width, ShowBytes show)
{
    return Coded(offset, width, std::move(show), [](std::span<std::uint8_t>) {});
}

// Makes list entries whose value equals their text, with both ends included: 0 to 12 gives 13
// entries. A first above last gives an empty list.
std::vector<ValueText> D83Numbers(int first, int last)
{
    std::vector<ValueText> out;
    for (int n = first; n <= last; ++n)
        out.emplace_back(n, QString::number(n));
    return out;
}

void D83Paint(QWidget* control, const QPalette& palette)
{
    // The palette alone is not enough for a widget that leaves its background to its parent; the
    // automatic fill makes the Window colour visible.
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

}  // namespace

TfmD83::TfmD83(QWidget* owner)
    : TfmBlockFrame(owner, kTreeKind, kWireType, D83Exchange())
{
    setObjectName(QStringLiteral("fmD83"));
    // The widgets are made in a callback that the base class runs, so methods called from outside
    // cannot assume they exist; see the AfterContent and ContentBuilt checks further down.
    BuildContent([this] { BuildControls(); });
}

// The order matters. The page builders create the widgets and fill the layer rows, BindBlock then
// takes those pointers, and the enable groups and signal connections come last.
void TfmD83::BuildControls()
{
    PageControl1 = Named(new QTabWidget, "PageControl1");
    layerPage = new IsdbProgramLayerPage(*this);
    pidPassPage = new IsdbPidPassPage(*this);
    // Tab positions are used as numbers in the currentChanged handler below (0 Params, 1 Layer, 4
    // Monitor), so inserting or moving a tab means changing that handler too.
    PageControl1->addTab(BuildParamsPage(), QStringLiteral("Params"));
    PageControl1->addTab(layerPage, QStringLiteral("Layer"));
    PageControl1->addTab(pidPassPage, QStringLiteral("Transparent Transmit Pass"));
    PageControl1->addTab(BuildSfnPage(), QStringLiteral("SFN setting"));
    PageControl1->addTab(BuildMonitorPage(), QStringLiteral("Monitor"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    BindBlock();

    // These widgets are usable only in network mode 0; cbchNetModeChange switches them as one
    // group. Some belong to the two sub-pages, so those pages must already have built them.
    layerControls_.insert(layerControls_.end(), {layerPage->GroupBox1, layerPage->rgSiTableLayerSelect,
                                                 layerPage->btnGetPrgInf, layerPage->btnParse, pidPassPage->btnAdd,
                                                 pidPassPage->btnModif, pidPassPage->btnClear, pidPassPage->btnDel,
                                                 pidPassPage->btn_tt_get, pidPassPage->btn_tt_set,
                                                 pidPassPage->edtOldPid, pidPassPage->edtNewPid, chkchDeMuxEnable});
    for (const LayerRow& row : layers)
        layerControls_.insert(layerControls_.end(),
                              {row.interleave, row.partial, row.modulation, row.codeRate, row.segments, row.label});

    // Connected after the tabs are added, because QTabWidget announces a current page as soon as
    // it gets its first tab, and that would start a Get while the page is still being built.
    ConnectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            tabParamsShow();
        else if (page == 1)
            tabLayerShow();
        else if (page == 4)
            TabMonitorShow();
    });
    ConnectGuarded(cbchTransMode, &QComboBox::currentIndexChanged, this, [this] { cbchTransModeChange(); });
    ConnectGuarded(cbchNetMode, &QComboBox::currentIndexChanged, this, [this] { cbchNetModeChange(); });
    for (const LayerRow& row : layers)
        ConnectGuarded(row.segments, &QComboBox::currentIndexChanged, this, [this] { cbSeNumberChange(); });
    ConnectExit(edtnsSFNBroadcastAddr, [this] { edtnsSFNBroadcastAddrExit(); });
    // The SFN page has its own buttons but no exchange of its own: its fields are bytes 84 to 107
    // of the same block, so either pair of buttons reads or sends the settings of both pages.
    ConnectGuarded(btnGetSfn, &QPushButton::clicked, this, &TfmD83::btnGetClick);
    ConnectGuarded(btnSetSfn, &QPushButton::clicked, this, &TfmD83::btnSetClick);
    ConnectGuarded(btnNonLinear, &QPushButton::clicked, this, &TfmD83::btnNonLinearClick);
    ConnectGuarded(Button2, &QPushButton::clicked, this, &TfmD83::Button2Click);
    Blocks().AddSetButton(btnSetSfn);
}

QWidget* TfmD83::BuildParamsPage()
{
    auto* page = Named(new QWidget, "tabParams");
    cbchNetMode = Named(new QComboBox, "cbchNetMode");
    cbchTSInputPort = Named(new QComboBox, "cbchTSInputPort");
    cbchEXTCLKSel = Named(new QComboBox, "cbchEXTCLKSel");
    cbchTransMode = Named(new QComboBox, "cbchTransMode");
    cbchGuardInter = Named(new QComboBox, "cbchGuardInter");
    cbchTransBW = Named(new QComboBox, "cbchTransBW");
    edtnsSFNSIPInfor = Named(new QLineEdit, "edtnsSFNSIPInfor");
    edtnsSFNBroadcastAddr = Named(new QLineEdit, "edtnsSFNBroadcastAddr");
    edtnSFNADelayTime = Named(new QLineEdit, "edtnSFNADelayTime");
    edtnSFNFreqOffset = Named(new QLineEdit, "edtnSFNFreqOffset");
    edtnsSFNOuputPower = Named(new QLineEdit, "edtnsSFNOuputPower");
    edtnSFNManualOffset = Named(new QLineEdit, "edtnSFNManualOffset");
    edtnRFFreq = Named(new QLineEdit, "edtnRFFreq");
    edtchRFATT = Named(new QLineEdit, "edtchRFATT");
    edtnIFFreq = Named(new QLineEdit, "edtnIFFreq");
    edtnIFATT = Named(new QLineEdit, "edtnIFATT");
    edtnRF_Freq2 = Named(new QLineEdit, "edtnRF_Freq2");
    edtnRF_ATT2 = Named(new QLineEdit, "edtnRF_ATT2");
    edtnRF_LevelOffset = Named(new QLineEdit, "edtnRF_LevelOffset");
    editSegNumberTotal = Named(new QLineEdit, "editSegNumberTotal");
    // Holds a computed sum, which cbSeNumberChange writes; it has no field in the block.
    editSegNumberTotal->setEnabled(false);
    chkchDeMuxEnable = Named(new QCheckBox, "chkchDeMuxEnable");
    chkchModuOn = Named(new QCheckBox, "chkchModuOn");
    chkchSpecInvert = Named(new QCheckBox, "chkchSpecInvert");
    chkchLinearDPD = Named(new QCheckBox, "chkchLinearDPD");
    chkchNonLinearDPD = Named(new QCheckBox, "chkchNonLinearDPD");
    chkchInsertNIT = Named(new QCheckBox, "chkchInsertNIT");
    btnNonLinear = Named(new QPushButton, "btnNonLinear");
    Button2 = Named(new QPushButton, "Button2");
    // The unit's own readings: shown, never sent.
    edtnsSFNSIPInfor->setReadOnly(true);
    edtnsSFNOuputPower->setReadOnly(true);

    auto* grid = new QGridLayout;
    auto label = [](const char* name) { return Named(new QLabel, name); };
    auto* addrPrefix = Named(new QLabel(QStringLiteral("0x")), "nsSFNBroadcastAddr0x");
    auto* addrRow = new QHBoxLayout;
    addrRow->addWidget(addrPrefix);
    addrRow->addWidget(edtnsSFNBroadcastAddr);
    // Each row gives the label's object name, its caption, and either a control or a ready-made
    // layout. Where the caption is null, LoadCaptions finds the label by that object name and sets
    // the text, so the names must agree in both places.
    const std::tuple<const char*, const char*, QWidget*, QLayout*> rows[] = {
        {"lblchNetMode", "Running State", cbchNetMode, nullptr},
        {"lblchTSInputPort", "TSInputPort", cbchTSInputPort, nullptr},
        {"lblchEXTCLKSel", nullptr, cbchEXTCLKSel, nullptr},
        {"lblchTransMode", nullptr, cbchTransMode, nullptr},
        {"lblchGuardInter", nullptr, cbchGuardInter, nullptr},
        {"lblchTransBW", "Trans Band Width", cbchTransBW, nullptr},
        {"lblnsSFNSIPInfor", nullptr, edtnsSFNSIPInfor, nullptr},
        {"lblnsSFNBroadcastAddr", nullptr, nullptr, addrRow},
        {"lblnSFNADelayTime", nullptr, edtnSFNADelayTime, nullptr},
        {"lblnSFNFreqOffset", nullptr, edtnSFNFreqOffset, nullptr},
        {"lblnsSFNOuputPower", nullptr, edtnsSFNOuputPower, nullptr},
        {"lblnSFNManualOffset", nullptr, edtnSFNManualOffset, nullptr},
        {"lblnRF_Freq2", "RF Freq (30MHz ~  999.999 999Mhz)", edtnRF_Freq2, nullptr},
        {"lblnRF_ATT2", "RF Level (-16.0db ~ +3.0db)", edtnRF_ATT2, nullptr},
        {"lblnRF_LevelOffset", "RF Level Offset (+2.0 db ~ -2.0 db )", edtnRF_LevelOffset, nullptr},
        {"lblnRFFreq", nullptr, edtnRFFreq, nullptr},
        {"lblchRFATT", nullptr, edtchRFATT, nullptr},
        {"lblnIFFreq", nullptr, edtnIFFreq, nullptr},
        {"lblnIFATT", nullptr, edtnIFATT, nullptr},
    };
    int r = 0;
    for (const auto& [name, text, control, sub] : rows) {
        QLabel* l = label(name);
        if (text)
            l->setText(QString::fromUtf8(text));
        // Two label and field pairs share a grid row. Entry 5, for example, lands in row 2 with
        // its label in column 2 and its field in column 3.
        grid->addWidget(l, r / 2, (r % 2) * 2);
        if (control)
            grid->addWidget(control, r / 2, (r % 2) * 2 + 1);
        else
            grid->addLayout(sub, r / 2, (r % 2) * 2 + 1);
        const std::string_view n = name;
        // Labels join the enable groups by name, so that they grey out with their fields. Renaming
        // a label or adding a row can therefore change which network modes enable it.
        if (n == "lblchTransMode" || n == "lblchGuardInter")
            modeControls_.push_back(l);
        // The match is case-sensitive: "lblns" catches the SIP information, broadcast address and
        // output power labels, "lblnSFN" the delay and the two offsets. The RF and IF labels match
        // neither.
        if (n.starts_with("lblns") || n.starts_with("lblnSFN"))
            sfnControls_.push_back(l);
        if (n == "lblnRFFreq" || n == "lblchRFATT" || n == "lblnIFFreq" || n == "lblnIFATT") {
            // Carried as read or as typed by code; the operator sets the level below.
            l->hide();
            // Hidden fields stay bound in BindBlock, so their bytes still have a widget behind
            // them. A row hidden here needs a control, since one with only a layout has a null
            // pointer in its place.
            control->hide();
        }
        ++r;
    }
    // The fields join the groups that their labels entered in the loop above. The "0x" label is
    // added by hand because it sits inside a nested layout and has no row of its own.
    modeControls_.insert(modeControls_.end(), {cbchTransMode, cbchGuardInter});
    sfnControls_.insert(sfnControls_.end(), {edtnSFNADelayTime, edtnSFNFreqOffset, edtnSFNManualOffset,
                                             edtnsSFNBroadcastAddr, edtnsSFNOuputPower, edtnsSFNSIPInfor, addrPrefix});

    // The layer table: a header row of column captions, then rows A, B, C.
    auto* table = new QGridLayout;
    // Column order on screen: segments, interleave, modulation, code rate, partial reception. The
    // addWidget calls below must follow it. The byte order within a layer record is different and
    // is set in BindBlock.
    const std::pair<const char*, const char*> heads[] = {
        {"lblchSegNumber", "Seg Number"}, {"lblInterLen", "Inter Len"},           {"lblchCarriMod", "Carri Mod"},
        {"lblchConCodRate", "Con Cod Rate"}, {"lblchPartialReception", "Partial Reception"},
    };
    for (int c = 0; c < static_cast<int>(std::size(heads)); ++c)
        table->addWidget(Named(new QLabel(QString::fromLatin1(heads[c].second)), heads[c].first), 0, c + 1);
    static constexpr const char* kRowNames[] = {"lblLayerA", "lblLayerB", "lblLayerC"};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        LayerRow& row = layers[i];
        const int y = static_cast<int>(i) + 1;
        row.label = Named(new QLabel(QStringLiteral("Layer %1").arg(QChar('A' + static_cast<int>(i)))), kRowNames[i]);
        row.segments = new QComboBox;
        row.interleave = new QComboBox;
        row.modulation = new QComboBox;
        row.codeRate = new QComboBox;
        row.partial = new QCheckBox;
        const QString suffix = QChar('A' + static_cast<int>(i));
        row.segments->setObjectName(QStringLiteral("cbSeNumber") + suffix);
        row.interleave->setObjectName(QStringLiteral("cbInterLen") + suffix);
        row.modulation->setObjectName(QStringLiteral("cbCarriMod") + suffix);
        row.codeRate->setObjectName(QStringLiteral("cbConCodRate") + suffix);
        row.partial->setObjectName(QStringLiteral("chkPartialReception") + suffix);
        table->addWidget(row.label, y, 0);
        table->addWidget(row.segments, y, 1);
        table->addWidget(row.interleave, y, 2);
        table->addWidget(row.modulation, y, 3);
        table->addWidget(row.codeRate, y, 4);
        table->addWidget(row.partial, y, 5);
        if (i > 0) {
            // Only layer A carries partial reception; B's and C's bytes go back as read.
            row.partial->setEnabled(false);
            // Hiding is what keeps the box out of reach for good: the boxes of all three layers
            // are in layerControls_, so network mode 0 or a new address enables them again.
            row.partial->hide();
        }
    }
    auto* lblP = Named(new QLabel(QStringLiteral("P")), "lblP");
    table->addWidget(lblP, 1, 6);
    auto* total = new QHBoxLayout;
    total->addWidget(chkchDeMuxEnable);
    total->addStretch(1);
    total->addWidget(editSegNumberTotal);

    auto* checks = new QHBoxLayout;
    for (QCheckBox* box : {chkchModuOn, chkchSpecInvert, chkchLinearDPD, chkchNonLinearDPD, chkchInsertNIT})
        checks->addWidget(box);
    checks->addStretch(1);

    auto* lampBox = Named(new QGroupBox, "gbAlarms");
    auto* lampGrid = new QGridLayout(lampBox);
    int k = 0;
    for (const D83Lamp& lamp : kD83Lamps) {
        auto* shape = Named(new TYesNoShape, lamp.name);
        // Stored by bit but placed by running count, five lamps to a row. Temperature Alarm is the
        // tenth lamp, so it sits in row 1 at columns 8 and 9, yet its slot is 15.
        alarmLamps[static_cast<std::size_t>(lamp.bit)] = shape;
        lampGrid->addWidget(shape, k / 5, (k % 5) * 2);
        lampGrid->addWidget(new QLabel(QString::fromLatin1(lamp.caption)), k / 5, (k % 5) * 2 + 1);
        ++k;
    }

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addLayout(table);
    layout->addLayout(total);
    layout->addLayout(checks);
    layout->addWidget(lampBox);
    layout->addLayout(ButtonRow({btnGet, btnSet, btnNonLinear, Button2}));
    layout->addStretch(1);
    return page;
}

QWidget* TfmD83::BuildSfnPage()
{
    auto* page = Named(new QWidget, "tabSfn");
    edtSFN_nEquID = Named(new QLineEdit, "edtSFN_nEquID");
    edtSFN_nIIPPID = Named(new QLineEdit, "edtSFN_nIIPPID");
    edtSFN_nMaxDelay = Named(new QLineEdit, "edtSFN_nMaxDelay");
    edtSFN_nTimeOffset = Named(new QLineEdit, "edtSFN_nTimeOffset");
    edtSFN_nTSDelay = Named(new QLineEdit, "edtSFN_nTSDelay");
    edtSFN_nLocalDelayOffset = Named(new QLineEdit, "edtSFN_nLocalDelayOffset");
    chkSFN_chStaticDelayFlag = Named(new QCheckBox(QStringLiteral("Static Delay Flag")), "chkSFN_chStaticDelayFlag");
    chkSFN_chTimePlarity = Named(new QCheckBox(QStringLiteral("Time Plarity")), "chkSFN_chTimePlarity");
    btnGetSfn = Named(new QPushButton, "btnGetSfn");
    btnSetSfn = Named(new QPushButton, "btnSetSfn");

    auto* grid = new QGridLayout;
    const std::tuple<const char*, QLineEdit*, const char*> rows[] = {
        {"Equipment ID", edtSFN_nEquID, "0 ~ 0xFFF"},          {"IIP PID", edtSFN_nIIPPID, "0 ~ 0x1FFF"},
        {"Max Delay", edtSFN_nMaxDelay, "0 ~ 0xFFFFFF"},        {"Time Offset", edtSFN_nTimeOffset, "0 ~ 0xFFFFFF"},
        {"TS Delay", edtSFN_nTSDelay, "0 ~ 0xFFFFFF"},          {"Local Delay Offset", edtSFN_nLocalDelayOffset, "- 500 ~ + 500 ms"},
    };
    int r = 0;
    for (const auto& [caption, edit, hint] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption)), r, 0);
        grid->addWidget(edit, r, 1);
        // The disabled fields are still bound in BindBlock, so a Get fills them like the others.
        grid->addWidget(new QLabel(QString::fromLatin1(hint)), r, 2);
        // The unit decides these; the operator sets the equipment ID and the local offset.
        if (edit != edtSFN_nEquID && edit != edtSFN_nLocalDelayOffset)
            edit->setEnabled(false);
        ++r;
    }
    chkSFN_chStaticDelayFlag->setEnabled(false);
    chkSFN_chTimePlarity->setEnabled(false);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(chkSFN_chStaticDelayFlag);
    layout->addWidget(chkSFN_chTimePlarity);
    layout->addLayout(ButtonRow({btnGetSfn, btnSetSfn}));
    layout->addStretch(1);
    return page;
}

QWidget* TfmD83::BuildMonitorPage()
{
    auto* page = Named(new QWidget, "TabMonitor");
    Chart1 = Named(new TChartView, "Chart1");
    Chart1->setTitle(QStringLiteral("Monitor"));
    Chart1->leftAxis()->setTitleText(QStringLiteral("Mbps"));
    // The scale is fixed, so a layer's curve keeps its height on screen when the other rates
    // change. PlotRates supplies values in whole Mbit/s to match.
    Chart1->leftAxis()->setRange(0, 40);
    Chart1->bottomAxis()->setTitleText(QStringLiteral("Seconds"));
    auto* edits = new QHBoxLayout;
    for (std::size_t i = 0; i < series.size(); ++i) {
        // Curve and text field take the same colour from the table, which ties a number below the
        // chart to its line.
        series[i] = new ChartSeries(Chart1);
        series[i]->setName(QStringLiteral("Series%1").arg(i + 1));
        series[i]->setColor(BgrColor(kD83RateColours[i]));
        Chart1->addSeries(series[i]);
        rateEdits[i] = Named(new QLineEdit, kD83RateEdits[i]);
        rateEdits[i]->setReadOnly(true);
        QPalette palette = rateEdits[i]->palette();
        palette.setColor(QPalette::Text, BgrColor(kD83RateColours[i]));
        rateEdits[i]->setPalette(palette);
        edits->addWidget(rateEdits[i]);
    }
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Chart1, 1);
    layout->addLayout(edits);
    return page;
}

// Maps the bytes of the block to widgets. Fields and Keep entries together cover all 128 bytes
// without gap or overlap, and the layer records, added in the loop, fill bytes 36 to 59. The last
// argument of Scaled is the number of decimals: with 4, a shown 1.5 ms is 15000 in the block; with
// 1 and Signed, -16.0 dB is -160. The widgets must exist before this runs, since their pointers
// are stored in the fields.
void TfmD83::BindBlock()
{
    // The 128-byte block; multi-byte fields little-endian.
    std::vector<BoundField> fields = {
        D83ShownOnly(0, 2, [this](auto b) { ShowAlarms(D83Word(b)); }),
        ListValue(2, cbchTSInputPort).NoneWrites(255),
        ListValue(3, cbchNetMode).NoneWrites(255),
        Integer(4, 2, edtnsSFNSIPInfor).ShowOnly(),
        HexNumber(6, 2, edtnsSFNBroadcastAddr).Unpadded(),
        Scaled(8, 4, edtnSFNADelayTime, 4),  // ms, in 0.0001 ms
        Integer(12, 4, edtnSFNFreqOffset).Signed(),
        D83ShownOnly(16, 2, [this](auto b) { ShowPower(D83Word(b)); })
            .Unknown([this] { ShowValue(edtnsSFNOuputPower, std::nullopt); }),
        Keep(18, 2),
        Scaled(20, 4, edtnSFNManualOffset, 4).Signed(),
        Keep(24, 4),
        ListValue(28, cbchEXTCLKSel).NoneWrites(255),
        ListValue(29, cbchTransMode).NoneWrites(255),
        ListValue(30, cbchGuardInter).NoneWrites(255),
        Keep(31, 4),
        Flag(35, chkchDeMuxEnable),
        Scaled(60, 4, edtnRFFreq, 6),  // MHz, in Hz
        Scaled(64, 1, edtchRFATT, 1),  // dB, in 0.1 dB
        Keep(65, 3),
        Scaled(68, 4, edtnIFFreq, 6),
        Scaled(72, 4, edtnIFATT, 1),
        Flag(76, chkchModuOn),
        Flag(77, chkchSpecInvert),
        Flag(78, chkchLinearDPD),
        Flag(79, chkchNonLinearDPD),
        Flag(80, chkchInsertNIT),
        Keep(81, 3),
        HexNumber(84, 2, edtSFN_nEquID).Unpadded(),
        HexNumber(86, 2, edtSFN_nIIPPID).Unpadded(),
        Scaled(88, 4, edtSFN_nMaxDelay, 5),  // ms, in 0.00001 ms
        Flag(92, chkSFN_chStaticDelayFlag),
        Flag(93, chkSFN_chTimePlarity),
        Keep(94, 2),
        Scaled(96, 4, edtSFN_nTimeOffset, 5),
        Scaled(100, 4, edtSFN_nTSDelay, 5),
        Scaled(104, 4, edtSFN_nLocalDelayOffset, 5).Signed(),
        Scaled(108, 4, edtnRF_Freq2, 6),
        Scaled(112, 4, edtnRF_ATT2, 1).Signed(),
        Keep(116, 4),
        ListValue(120, cbchTransBW).NoneWrites(255),
        Keep(121, 3),
        Scaled(124, 4, edtnRF_LevelOffset, 1).Signed(),
    };
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const LayerRow& row = layers[i];
        // One layer record, placed at its layer's offset.
        std::vector<BoundField> record = {
            Flag(0, row.partial),
            ListValue(1, row.interleave).NoneWrites(255),
            ListValue(2, row.modulation).NoneWrites(255),
            ListValue(3, row.codeRate).NoneWrites(255),
            ListValue(4, row.segments).NoneWrites(255),
            Keep(5, 3),
        };
        // The record uses offsets relative to its own start, and Shifted moves it into place.
        // Layer B's segment count, for instance, is at 36 + 8 + 4 = byte 48.
        for (BoundField& f : Shifted(std::move(record), kD83LayerRecord + kD83LayerStride * i))
            fields.push_back(std::move(f));
    }
    Block().SetFields(std::move(fields));
}

// Fills lists and texts, and puts the page in its starting state. If the widgets are not built
// yet, AfterContent takes the call over and nothing below runs now.
void TfmD83::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    FillCombo(cbchNetMode, {{0, "MFN TS"}, {1, "MFN BTS"}, {2, "SFN"}});
    FillCombo(cbchTSInputPort, {{0, "ASI 1"}, {1, "ASI 2"}, {2, "ASI 3"}, {3, "ASI 4"}});
    // Looks a label up by object name; a name that matches no label is passed over without effect.
    auto caption = [this](const char* name, const char* text) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name)))
            l->setText(QString::fromLatin1(text));
    };
    caption("lblnsSFNBroadcastAddr", "SFN Broadcast recv addr");
    caption("lblnSFNManualOffset", "SFN manual offset");
    caption("lblchEXTCLKSel", "REF Clock");
    FillCombo(cbchEXTCLKSel, {{0, "inter"}, {1, "exter"}, {2, "auto"}});
    caption("lblchTransMode", "transmission mode");
    // The values start at 1, not 0, so list position and value differ here. FillInterleave expects
    // the value.
    FillCombo(cbchTransMode, {{1, "2k(mode 1)"}, {2, "4k(mode 2)"}, {3, "8k(mode 3)"}});
    caption("lblchGuardInter", "guard interval");
    FillCombo(cbchGuardInter, {{0, "1/32"}, {1, "1/16"}, {2, "1/8"}, {3, "1/4"}});
    caption("lblnRFFreq", "RF Freq");
    caption("lblchRFATT", "RF ATT");
    caption("lblnIFFreq", "IF Freq");
    caption("lblnIFATT", "IF ATT");
    FillCombo(cbchTransBW, {{0, "6M"}, {1, "7M"}, {2, "8M"}});
    chkchModuOn->setText(QStringLiteral("Modu On"));
    chkchSpecInvert->setText(QStringLiteral("Spec Invert"));
    chkchLinearDPD->setText(QStringLiteral("Linear DPD"));
    chkchNonLinearDPD->setText(QStringLiteral("Non Linear DPD"));
    chkchInsertNIT->setText(QStringLiteral("Insert NIT"));
    chkchDeMuxEnable->setText(QStringLiteral("DeMux Enable"));
    // Layer A's list runs from 1 to 13, B's from 0 to 12 and C's from 0 to 11: A always offers at
    // least one segment, while B and C can be left out with 0. The sum is checked in
    // cbSeNumberChange, not by the lists.
    static constexpr int kFirstSegment[] = {1, 0, 0};
    static constexpr int kLastSegment[] = {13, 12, 11};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        FillCombo(layers[i].segments, D83Numbers(kFirstSegment[i], kLastSegment[i]));
        FillCombo(layers[i].modulation, {{0, "DQPSK"}, {1, "QPSK"}, {2, "16QAM"}, {3, "64QAM"}});
        FillCombo(layers[i].codeRate, {{0, "1/2"}, {1, "2/3"}, {2, "3/4"}, {3, "5/6"}, {4, "7/8"}});
    }
    // The interleave texts depend on the transmission mode, so the mode list has to be filled
    // before this call.
    FillInterleave(ItemValue(cbchTransMode));
    caption("lblnsSFNSIPInfor", "SFN SIP Information");
    caption("lblnSFNADelayTime", "SFN Alone Delay time");
    caption("lblnSFNFreqOffset", "SFN Freq offset");
    caption("lblnsSFNOuputPower", "SFN Ouput Power");
    layerPage->LoadCaptions();
    pidPassPage->LoadCaptions();
    {
        // Without the blocker, going back to the first tab would run tabParamsShow and start a Get
        // on a unit that is online.
        const QSignalBlocker hold(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    // Gives each curve its full set of placeholder points, which PlotRates then replaces one
    // reading at a time.
    TabMonitorShow();
    // The captions match what the click handlers open, not the object names: btnNonLinear opens
    // the linear dialog and Button2 the nonlinear one.
    btnNonLinear->setText(QStringLiteral("Linear DPD"));
    Button2->setText(QStringLiteral("NonLinear DPD"));
    LoadButtonCaptions();
    // Copied after LoadButtonCaptions, so both pairs of buttons read alike.
    btnGetSfn->setText(btnGet->text());
    btnSetSfn->setText(btnSet->text());
    cbSeNumberChange();
}

// On failure the dependent parts of the page stay as they were; they are refreshed only from a
// block that was read.
bool TfmD83::ReadUnit()
{
    if (!TfmBlockFrame::ReadUnit())
        return false;
    FollowShownBlock();
    return true;
}

BlockBinding::SetResult TfmD83::WriteUnit()
{
    const BlockBinding::SetResult result = TfmBlockFrame::WriteUnit();
    // A sent Set reads the block again.
    if (result == BlockBinding::SetResult::Sent)
        FollowShownBlock();
    return result;
}

// Calls the change handlers directly, because a combo box signals only when its index changes: a
// block with the same values as before would otherwise leave totals and enabled groups
// unrefreshed.
void TfmD83::FollowShownBlock()
{
    cbSeNumberChange();
    cbchTransModeChange();
    cbchNetModeChange();
}

// Clears the page for another unit. The clearing does not depend on the changed argument; only
// missing content skips it.
void TfmD83::OnAddressChanged(bool changed)
{
    TfmBlockFrame::OnAddressChanged(changed);
    if (!ContentBuilt())
        return;
    // Nothing of the last unit's programs or PID lists may reach this one.
    layerPage->Forget();
    pidPassPage->Forget();
    // White is a third state beside the red and green of ShowAlarms: nothing is known yet about
    // this unit.
    for (TYesNoShape* lamp : alarmLamps)
        if (lamp)
            lamp->setBrushColor(BgrColor(bgr::White));
    for (QLineEdit* rate : rateEdits)
        rate->clear();
    TabMonitorShow();
    // No network mode of the last unit's shapes the page, nor its segments,
    // nor its transmission mode the interleave lengths.
    for (const std::vector<QWidget*>* group : {&layerControls_, &sfnControls_, &modeControls_})
        for (QWidget* w : *group)
            w->setEnabled(true);
    // The groups were enabled by hand above because cbchNetModeChange leaves them alone when no
    // known mode is selected. These two calls then recompute the total and the interleave texts
    // from what the lists now hold.
    cbSeNumberChange();
    cbchTransModeChange();
}

void TfmD83::SetImageList(const TImageList* images)
{
    if (AfterContent([this, images] { SetImageList(images); }))
        return;
    layerPage->SetTreeImages(images);
}

// Paints each lamp from its own bit: 0x8001 turns PLL Unlock and Temperature Alarm red and the
// other lamps green. Called both when a block is shown and when a poll brings a newer word.
void TfmD83::ShowAlarms(std::uint16_t alarms)
{
    for (std::size_t bit = 0; bit < alarmLamps.size(); ++bit)
        if (alarmLamps[bit])
            SetLampColor(alarmLamps[bit], alarms >> bit & 1, kD83AlarmOn, kD83AlarmOff);
}

// The top bit decides between number and text: 0x8064 shows 100, while 0x0064 shows "Disable
// PowerControl" although its low bits are the same.
void TfmD83::ShowPower(std::uint16_t power)
{
    edtnsSFNOuputPower->setText(power & kD83PowerControl ? QString::number(power & 0x7FFF)
                                                         : QStringLiteral("Disable PowerControl"));
}

// Rewrites the interleave lists for a transmission mode. The stored value stays 0 to 3 and only
// its text changes: value 2 reads "8" in mode 1, "4" in mode 2 and "2" in mode 3. An unknown mode
// uses the texts of mode 1.
void TfmD83::FillInterleave(int mode)
{
    static constexpr const char* kTexts[3][4] = {{"0", "4", "8", "16"}, {"0", "2", "4", "8"}, {"0", "1", "2", "4"}};
    const std::size_t set = mode == 2 ? 1 : mode == 3 ? 2 : 0;
    for (const LayerRow& row : layers) {
        // Saved before the refill and set again after it. Position equals value in this list, so
        // the layer's setting survives a change of mode, and -1 (nothing selected) is kept as
        // well.
        const int position = row.interleave->currentIndex();
        std::vector<ValueText> items;
        for (int v = 0; v < 4; ++v)
            items.emplace_back(v, kTexts[set][v]);
        FillCombo(row.interleave, items);
        // The same item again; "unknown" stays unknown.
        const QSignalBlocker hold(row.interleave);
        row.interleave->setCurrentIndex(position);
    }
}

void TfmD83::cbchTransModeChange() { FillInterleave(ItemValue(cbchTransMode)); }

// Enables the groups that fit the network mode: 0 (MFN TS) the layer and transmission mode
// controls, 1 (MFN BTS) none of the three groups, 2 (SFN) the SFN controls only. With no known
// mode selected it returns early and the groups keep their state.
void TfmD83::cbchNetModeChange()
{
    bool layersOn = false;
    bool sfnOn = false;
    bool modeOn = false;
    switch (ItemValue(cbchNetMode)) {
    case 0: layersOn = modeOn = true; break;
    case 1: break;
    case 2: sfnOn = true; break;
    default: return;
    }
    for (QWidget* w : layerControls_)
        w->setEnabled(layersOn);
    for (QWidget* w : sfnControls_)
        w->setEnabled(sfnOn);
    for (QWidget* w : modeControls_)
        w->setEnabled(modeOn);
}

// Adds up the three segment lists and turns the sum and the lists red unless it equals
// kSegmentsTotal. The colour is only a sign; no list value is altered.
void TfmD83::cbSeNumberChange()
{
    int total = 0;
    // A list with nothing selected has empty text, which converts to 0, so it adds nothing to the
    // sum.
    for (const LayerRow& row : layers)
        total += row.segments->currentText().toInt();
    editSegNumberTotal->setText(QString::number(total));
    // Starting from the application's palette on each call is what removes the red once the sum is
    // right again.
    QPalette palette = QApplication::palette();
    if (total != kSegmentsTotal)
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
            palette.setColor(role, BgrColor(bgr::Red));
    D83Paint(editSegNumberTotal, palette);
    for (const LayerRow& row : layers)
        D83Paint(row.segments, palette);
}

// The upper limit matches the two-byte field at offset 6. It is applied on leaving the field, so
// half-typed input is left alone.
void TfmD83::edtnsSFNBroadcastAddrExit() { ClampEditHex(edtnsSFNBroadcastAddr, 0, 0xFFFF); }

// Goes through the button, so opening the tab takes the same path as a click by the operator. The
// same holds for tabLayerShow.
void TfmD83::tabParamsShow()
{
    if (IsDeviceOnline())
        btnGet->click();
}

void TfmD83::tabLayerShow()
{
    // Qt ignores click() on a disabled button. This one is in layerControls_, so in network modes
    // 1 and 2 opening the tab requests nothing.
    if (IsDeviceOnline())
        layerPage->btnGetPrgInf->click();
}

// Restarts the chart with kChartPoints placeholders at x = 0, 1, 2 and so on. It also runs
// whenever the Monitor tab is opened, so earlier readings are dropped then.
void TfmD83::TabMonitorShow()
{
    QList<QPointF> points;
    for (int x = 0; x < kChartPoints; ++x)
        points.append(QPointF(x, kNoRate));
    for (ChartSeries* s : series)
        s->replace(points);
}

// Adds one reading to each curve as a sliding window: the oldest point goes, the new one follows
// one step after the last, and the number of points stays constant. This builds on TabMonitorShow
// having filled the curves.
void TfmD83::PlotRates(const std::array<std::uint32_t, 4>& rates)
{
    const ChartSeries* first = series[0];
    // Worked out once, before the loop changes series[0], so that all four curves get the same x.
    // The first reading after a reset lands at x = kChartPoints.
    const double x = (first->count() > 0 ? first->at(first->count() - 1).x() : -1) + 1;
    for (std::size_t i = 0; i < series.size(); ++i) {
        // Integer division drops the fraction: 18,750,000 bit/s is plotted and printed as 18.
        const std::uint32_t mbps = rates[i] / 1000000;  // whole Mbit/s
        series[i]->remove(0);
        series[i]->append(x, mbps);
        rateEdits[i]->setText(QString::fromLatin1(kD83RateTexts[i]) + QString::number(mbps) + QStringLiteral("Mbps"));
    }
}

void TfmD83::RefreshStatus()
{
    if (!ContentBuilt())
        return;
    // The unit is asked off the UI thread: a silent one keeps no input.
    using Replies = std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>;
    PollAsk<Replies>(
        [alarmMs = alarmTimeoutMs, rateMs = rateTimeoutMs](const PollUnit& unit) {
            Replies replies;
            replies.first = PollExchange(unit.ip, unit.port, IsdbTRequest(kIsdbTAlarms), 1024, alarmMs);
            replies.second = PollExchange(unit.ip, unit.port, IsdbTRequest(kIsdbTRates), 1024, rateMs);
            return replies;
        },
        [this](Replies replies) { ShowPolledStatus(replies.first, replies.second); });
}

// Each reply is decoded on its own, so a failed alarm request does not hold back the rates, nor
// the other way round.
void TfmD83::ShowPolledStatus(const std::vector<std::uint8_t>& alarmReply, const std::vector<std::uint8_t>& rateReply)
{
    if (const std::optional<std::uint16_t> word = DecodeIsdbTAlarms(alarmReply)) {
        // The alarm word is also written into the first two bytes of the block last read, low byte
        // first as D83Word expects: 0x8001 is stored as 0x01, 0x80. Those bytes go back as read,
        // so they should hold the latest word. The size test covers the case where no block has
        // been read.
        const std::span<std::uint8_t> kept = Block().LastRead();
        if (kept.size() >= 2) {
            kept[0] = static_cast<std::uint8_t>(*word);
            kept[1] = static_cast<std::uint8_t>(*word >> 8);
        }
        ShowAlarms(*word);
    }
    // A tick without rates adds no reading.
    if (const auto read = DecodeIsdbTRates(rateReply))
        PlotRates(*read);
}

void TfmD83::btnNonLinearClick()
{
    // The Get comes first so that the dialog receives the current flag from the unit rather than
    // an older one.
    btnGet->click();
    const std::span<std::uint8_t> block = Block().LastRead();
    // The inversion flag goes with the dialog; without a read it is unknown.
    if (block.size() < kBlockSize)
        return;
    // Byte 77 is the field bound to chkchSpecInvert. It is taken from the block, not from the box,
    // so a tick that has not been sent does not count.
    ShowLinearDpdDlg(QString::fromStdString(GetIp()), GetPort(), kWireType, block[77], 1);
}

// This dialog takes no value from the block, so it opens without the size check that
// btnNonLinearClick makes.
void TfmD83::Button2Click()
{
    btnGet->click();
    ShowNonLinearDpdDlg(QString::fromStdString(GetIp()), GetPort(), kWireType);
}

// Returns the frame as its TfmDev base, so callers can create it without knowing the concrete
// class.
TfmDev* CreateD83Frame(QWidget* owner) { return new TfmD83(owner); }

}  // namespace vek
