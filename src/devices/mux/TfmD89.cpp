/*
 * Runs the settings page of a type 0x89 unit with two outputs, each with three modulation layers
 * that share thirteen segments. BuildControls makes the widgets, BindBlocks ties them to byte
 * positions in nine exchanged blocks, and the base frame's read and write move those blocks. The
 * table send speeds go apart from the blocks, through their own rows and their own Get and Set
 * buttons. Two displays are derived and must be refreshed after a read: the interleave texts
 * depend on the transmission mode, the segment total on the layer lists. A change of address drops
 * what the sub-pages last read, so that values of one unit are not taken for another's.
 */
#include "devices/mux/TfmD89.h"

#include "core/MessageCatalog.h"
#include "devices/mux/TfmD89Mul.h"
#include "devices/mux/TfmD89Nit.h"
#include "devices/mux/TfmD89DateTime.h"
#include "devices/mux/TfmD89PidPass.h"
#include "devices/mux/TfmD89Sfn.h"
#include "devices/mux/TfmLocal_time_offse_frame.h"
#include "editors/TransparentTransmitList.h"
#include "frames/SetPressCheck.h"
#include "frames/SideValues.h"
#include "platform/Colors.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/QtText.h"
#include "platform/ToolLibraries.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

constexpr std::uint8_t kD89 = 0x89;
constexpr std::size_t kD89OutputBlock = 64;
constexpr std::size_t kD89SmallBlock = 8;
// Upper limit of the speed boxes; in steps of 200 ms, 3000 is 600 seconds.
constexpr int kD89SpeedMax = 3000;
constexpr int kD89Interleaves = 4;

// These letters go into object names as well as captions, so changing one also renames the widgets
// built from it.
const char* const kD89LayerNames[TfmD89::kLayers] = {"A", "B", "C"};
// The index is also the byte offset in the tables block, so NIT is byte 2. The speeds below have
// an order of their own, where index 2 is Cat; the two lists can't share an index.
const char* const kD89TableNames[TfmD89::kTables] = {"PAT", "CAT", "NIT", "SDT", "TOT", "TDT"};
// The order of the speed values on the unit (value index 0..5).
const char* const kD89SpeedNames[6] = {"Pat", "Pmt", "Cat", "Nit", "Sdt", "Tot"};

// Interleave length texts of codes 0..3 under transmission modes 1, 2 and 3.
const char* const kD89InterleaveTexts[3][kD89Interleaves] = {
    {"0", "4", "8", "16"}, {"0", "2", "4", "8"}, {"0", "1", "2", "4"}};

// Both directions share one block size. Gets go through the frame's port in every pair; a caller
// can redirect the Set alone, as the two output blocks do.
BlockExchange D89Pair(std::vector<std::uint8_t> get, std::vector<std::uint8_t> set, std::size_t size,
                      BlockExchange::Port setPort = BlockExchange::Port::Frame)
{
    return {.getRequest = std::move(get), .setHeader = std::move(set), .blockSize = size,
            .getPort = BlockExchange::Port::Frame, .setPort = setPort};
}

// Output blocks, clock, stream ids, table layers, PMT layers; the byte order
// of the 0x09 and 0x0C headers differs (output first for 0x09).
std::vector<BlockExchange> D89Exchanges()
{
    // The push order defines the block numbers in D89Block, so a block added or moved here needs
    // the same change there.
    std::vector<BlockExchange> blocks;
    for (std::uint8_t o = 0; o < TfmD89::kOutputs; ++o)
        blocks.push_back(D89Pair({0x47, kD89, 0x30, o}, {0x47, kD89, 0x31, o}, kD89OutputBlock,
                                 BlockExchange::Port::SelectedUnit));
    blocks.push_back(D89Pair({0x47, kD89, 0x32}, {0x47, kD89, 0x33}, 4));
    for (std::uint8_t o = 0; o < TfmD89::kOutputs; ++o)
        blocks.push_back(D89Pair({0x47, kD89, 0x09, o, 0x00}, {0x47, kD89, 0x09, o, 0x01}, kD89SmallBlock));
    for (std::uint8_t o = 0; o < TfmD89::kOutputs; ++o)
        blocks.push_back(D89Pair({0x47, kD89, 0x0C, 0x00, o}, {0x47, kD89, 0x0C, 0x01, o}, kD89SmallBlock));
    // One byte per PMT row, so the block size is the row count itself.
    for (std::uint8_t o = 0; o < TfmD89::kOutputs; ++o)
        blocks.push_back(D89Pair({0x47, kD89, 0x34, o}, {0x47, kD89, 0x35, o}, TfmD89::kPmtRows));
    return blocks;
}

// First index of each group in D89Exchanges; the output number is added to it where a block exists
// per output. With two outputs the groups take 0-1, 2, 3-4, 5-6 and 7-8, so kTablesBlock + 1 is
// the tables block of Out2. The numbers are fixed for two outputs and don't follow kOutputs.
enum D89Block : std::size_t { kOut1Block = 0, kClockBlock = 2, kIdsBlock = 3, kTablesBlock = 5, kPmtBlock = 7 };

// Turns the zero-based output into the one-based number of the widget names: stem
// "cbchTransMode_out" with o = 0 gives "cbchTransMode_out1".
QByteArray D89Name(const char* stem, int o, const char* tail = "")
{
    return QByteArray(stem) + QByteArray::number(o + 1) + tail;
}

QComboBox* D89Combo(const QByteArray& name) { return Named(new QComboBox, name.constData()); }

}  // namespace

// The controls are handed over as a builder, and the control pointers are not usable until it has
// run. Methods that can be called earlier therefore test ContentBuilt or go through AfterContent.
TfmD89::TfmD89(QWidget* owner) : TfmBlockFrame(owner, kWireType, kWireType, D89Exchanges()), speeds(*this)
{
    setObjectName(QStringLiteral("fmD89"));
    BuildContent([this] { BuildControls(); });
}

TfmD89::~TfmD89() = default;

// The order matters: the controls come first because the page builders and BindBlocks use their
// pointers, and the signals are connected last, when the fields are bound.
void TfmD89::BuildControls()
{
    for (int o = 0; o < kOutputs; ++o) {
        OutputControls& c = out[o];
        c.transMode = D89Combo(D89Name("cbchTransMode_out", o));
        c.guardInterval = D89Combo(D89Name("cbCurrent_guard_interval_out", o));
        c.partialReception = Named(new QCheckBox, D89Name("chkPartialReception_out", o).constData());
        c.segmentTotal = Named(new QLineEdit, D89Name("editSegNumberTotal_out", o).constData());
        // The total is calculated by ShowSegmentTotal and is not bound to a block, so the operator
        // can't type into it.
        c.segmentTotal->setReadOnly(true);
        for (int l = 0; l < kLayers; ++l) {
            const QByteArray layer = QByteArray("Layer") + kD89LayerNames[l] + "_out" + QByteArray::number(o + 1);
            // The braces follow the member order of LayerLists: carrier, code rate, interleave,
            // segments. BindBlocks writes them to consecutive bytes in the same order.
            c.layers[l] = {D89Combo("cbCarriMod" + layer), D89Combo("cbConCodRate" + layer),
                           D89Combo("cbInterLen" + layer), D89Combo("cbSegNumber" + layer)};
        }
        // These names count outputs from zero, unlike the "_out" names above: Out1 is "Ch00" here
        // and Out2 is "Ch01".
        const QByteArray ch = "Ch0" + QByteArray::number(o);
        c.transportStreamId = Named(new QLineEdit, ("edt" + ch + "_transport_stream_id").constData());
        c.originalNetworkId = Named(new QLineEdit, ("edt" + ch + "_original_network_id").constData());
        c.bandwidth = D89Combo("cb" + ch + "_bandwidth");
        for (int t = 0; t < kTables; ++t)
            c.tables[t] = Named(new RadioGroup, ("rg" + ch + "_ch" + kD89TableNames[t]).constData());
        // The row is one-based with two digits and the channel zero-based, so the first box is
        // "chkCh0_PMT01_LayerA".
        for (int r = 0; r < kPmtRows; ++r)
            for (int l = 0; l < kLayers; ++l)
                c.pmt[r][l] = Named(new QCheckBox, QStringLiteral("chkCh%1_PMT%2_Layer%3")
                                                       .arg(o)
                                                       .arg(r + 1, 2, 10, QLatin1Char('0'))
                                                       .arg(QLatin1String(kD89LayerNames[l]))
                                                       .toLatin1()
                                                       .constData());
        for (int s = 0; s < 6; ++s) {
            c.speeds[s] = Named(new QSpinBox, (QByteArray("edt") + kD89SpeedNames[s] + "Ch" + QByteArray::number(o)).constData());
            c.speeds[s]->setRange(1, kD89SpeedMax);
        }
        c.nit = new TfmD89Nit;
        c.nit->setObjectName(QStringLiteral("fmD89Nit%1").arg(o + 1));
        // The sub-page gets the zero-based output, although its object name counts from one; the
        // local time page below is treated alike.
        c.nit->SetUnit(this, static_cast<std::uint8_t>(o));
        c.localTime = new TfmLocal_time_offse_frame;
        c.localTime->setObjectName(QStringLiteral("fmLocal_time_offse_frame%1").arg(o + 1));
        c.localTime->SetUnit(this, static_cast<std::uint8_t>(o));
    }
    cbRefenceClock = Named(new QComboBox, "cbRefenceClock");
    btnSpeedGet = Named(new QPushButton, "btnSpeedGet");
    btnSpeedSet = Named(new QPushButton, "btnSpeedSet");
    btnPsiEditor = Named(new QPushButton, "btnPsiEditor");

    auto* inner = Named(new QTabWidget, "PageControl2");
    auto* common = new QWidget;
    auto* commonLayout = new QVBoxLayout(common);
    auto* clockRow = new QHBoxLayout;
    clockRow->addWidget(new QLabel(QStringLiteral("Reference Clock")));
    clockRow->addWidget(cbRefenceClock);
    clockRow->addStretch(1);
    commonLayout->addLayout(clockRow);
    commonLayout->addWidget(BuildIdsAndTablesPage());
    commonLayout->addWidget(BuildSpeedBox());
    commonLayout->addWidget(btnPsiEditor, 0, Qt::AlignLeft);
    commonLayout->addStretch(1);
    inner->addTab(common, QStringLiteral("Common"));
    inner->addTab(BuildOutputPage(0), QStringLiteral("Out1"));
    inner->addTab(BuildOutputPage(1), QStringLiteral("Out2"));
    inner->addTab(BuildPmtPage(0), QStringLiteral("CH1 PMT"));
    inner->addTab(BuildPmtPage(1), QStringLiteral("CH2 PMT"));
    inner->addTab(out[0].nit, QStringLiteral("NIT1"));
    inner->addTab(out[1].nit, QStringLiteral("Nit2"));
    auto* time = Named(new QTabWidget, "PageControl3");
    time->addTab(out[0].localTime, QStringLiteral("Out1"));
    time->addTab(out[1].localTime, QStringLiteral("Out2"));
    auto* totTdt = new QWidget;
    auto* totTdtLayout = new QVBoxLayout(totTdt);
    fmD89DateTime1 = new TfmD89DateTime(*this);
    totTdtLayout->addWidget(fmD89DateTime1);
    totTdtLayout->addWidget(time, 1);
    inner->addTab(totTdt, QStringLiteral("TOT  TDT"));
    fmD89Sfn1 = new TfmD89Sfn(*this);
    inner->addTab(fmD89Sfn1, QStringLiteral("SFN"));
    fmD89TransparentTransmit1 = new TfmIsdbTransparentTransmit;
    fmD89TransparentTransmit1->setObjectName(QStringLiteral("fmD89TransparentTransmit1"));
    // The table takes the list widget by reference, so the widget must be created first.
    pidPass = std::make_unique<D89PidPassTable>(*this, *fmD89TransparentTransmit1);
    inner->addTab(fmD89TransparentTransmit1, QStringLiteral("Transparent Transmit"));

    auto* tabParams = Named(new QWidget, "tabParams");
    auto* paramsLayout = new QVBoxLayout(tabParams);
    paramsLayout->addWidget(inner, 1);
    paramsLayout->addLayout(ButtonRow({btnGet, btnSet}));
    PageControl1 = Named(new QTabWidget, "PageControl1");
    PageControl1->addTab(tabParams, QStringLiteral("Parameters"));
    fmD89Mul1 = new TfmD89Mul;
    fmD89Mul1->setObjectName(QStringLiteral("fmD89Mul1"));
    fmD89Mul1->SetOwner(this);
    // Passes on an image list that SetImageList may have stored before the controls existed.
    fmD89Mul1->SetImages(images_);
    PageControl1->addTab(fmD89Mul1, QStringLiteral("Mux"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);

    BindBlocks();
    // The totals follow the segment lists as another unit's blank leaves them.
    segmentTotalsView_ = Views().Add([this] {
        for (int o = 0; o < kOutputs; ++o)
            ShowSegmentTotal(o);
    });

    // A new mode changes what the interleave codes mean, so the texts of that output are rebuilt
    // at once.
    ConnectGuarded(out[0].transMode, &QComboBox::currentIndexChanged, this, [this] { cbchTransMode_out1Change(); });
    ConnectGuarded(out[1].transMode, &QComboBox::currentIndexChanged, this, [this] { cbchTransMode_out2Change(); });
    // The output number is captured by value, since the handlers run long after the loop has
    // ended.
    for (int o = 0; o < kOutputs; ++o)
        for (const LayerLists& lists : out[o].layers)
            ConnectGuarded(lists.segments, &QComboBox::currentIndexChanged, this, [this, o] { ShowSegmentTotal(o); });
    ConnectGuarded(btnSpeedGet, &QPushButton::clicked, this, &TfmD89::btnSpeedGetClick);
    ConnectGuarded(btnSpeedSet, &QPushButton::clicked, this, &TfmD89::btnSpeedSetClick);
    ConnectGuarded(btnPsiEditor, &QPushButton::clicked, this, &TfmD89::btnPsiEditorClick);
}

// The rows are fixed numbers: layers in 4 to 6, the total in 7, the stretch in 8. A fourth layer
// would collide with the total.
QWidget* TfmD89::BuildOutputPage(int o)
{
    OutputControls& c = out[o];
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(Named(new QLabel(QStringLiteral("transmission mode")), D89Name("lblchTransMode_out", o).constData()), 0, 0);
    grid->addWidget(c.transMode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Guard Interval")), 1, 0);
    grid->addWidget(c.guardInterval, 1, 1);
    grid->addWidget(c.partialReception, 2, 0, 1, 2);
    const char* columns[4] = {"lblchCarriMod_out", "lblchConCodRate_out", "lblInterLen_out", "lblchSegNumber_out"};
    const char* captions[4] = {"Carrier Modulation", "Code Rate", "Interleave Length", "Segment Number"};
    for (int k = 0; k < 4; ++k)
        grid->addWidget(Named(new QLabel(QString::fromLatin1(captions[k])), D89Name(columns[k], o).constData()), 3, k + 1);
    for (int l = 0; l < kLayers; ++l) {
        const QByteArray name = QByteArray("lblLayer") + kD89LayerNames[l] + "_out" + QByteArray::number(o + 1);
        grid->addWidget(Named(new QLabel(QStringLiteral("Layer %1").arg(QLatin1String(kD89LayerNames[l]))), name.constData()),
                        4 + l, 0);
        const LayerLists& lists = c.layers[l];
        grid->addWidget(lists.carrier, 4 + l, 1);
        grid->addWidget(lists.codeRate, 4 + l, 2);
        grid->addWidget(lists.interleave, 4 + l, 3);
        grid->addWidget(lists.segments, 4 + l, 4);
    }
    grid->addWidget(new QLabel(QStringLiteral("Total")), 7, 3);
    grid->addWidget(c.segmentTotal, 7, 4);
    grid->setRowStretch(8, 1);
    return page;
}

QWidget* TfmD89::BuildIdsAndTablesPage()
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    for (int o = 0; o < kOutputs; ++o) {
        OutputControls& c = out[o];
        auto* group = new QGroupBox(QStringLiteral("Out%1").arg(o + 1));
        auto* g = new QGridLayout(group);
        g->addWidget(new QLabel(QStringLiteral("Transport Stream ID(0x)")), 0, 0);
        g->addWidget(c.transportStreamId, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Original Network ID(0x)")), 1, 0);
        g->addWidget(c.originalNetworkId, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Bandwidth")), 2, 0);
        g->addWidget(c.bandwidth, 2, 1);
        for (int t = 0; t < kTables; ++t)
            g->addWidget(c.tables[t], 3 + t, 0, 1, 2);
        grid->addWidget(group, 0, o);
    }
    return box;
}

// Grid row 0 and column 0 hold the headings, so the box of row r and layer l sits at r + 1, l + 1.
// The scroll area keeps the long list from dictating the height of the whole frame.
QWidget* TfmD89::BuildPmtPage(int o)
{
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->addWidget(new QLabel(QStringLiteral("PMT")), 0, 0);
    for (int l = 0; l < kLayers; ++l)
        grid->addWidget(new QLabel(QStringLiteral("Layer %1").arg(QLatin1String(kD89LayerNames[l]))), 0, l + 1);
    for (int r = 0; r < kPmtRows; ++r) {
        grid->addWidget(new QLabel(QStringLiteral("PMT%1").arg(r + 1, 2, 10, QLatin1Char('0'))), r + 1, 0);
        for (int l = 0; l < kLayers; ++l)
            grid->addWidget(out[o].pmt[r][l], r + 1, l + 1);
    }
    auto* scroll = Named(new QScrollArea, (QByteArray("sbCh") + QByteArray::number(o)).constData());
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    return scroll;
}

// Speeds run across and outputs down, shifted by one for the headings. The button row is fixed at
// 3, below the two outputs, and spans seven columns: one heading and six speeds.
QWidget* TfmD89::BuildSpeedBox()
{
    auto* box = new QGroupBox(QStringLiteral("Table Send Speed(Unit 200ms)"));
    auto* grid = new QGridLayout(box);
    for (int s = 0; s < 6; ++s) {
        grid->addWidget(new QLabel(QString::fromLatin1(kD89SpeedNames[s]).toUpper()), 0, s + 1);
        for (int o = 0; o < kOutputs; ++o)
            grid->addWidget(out[o].speeds[s], o + 1, s + 1);
    }
    for (int o = 0; o < kOutputs; ++o)
        grid->addWidget(new QLabel(QStringLiteral("Out%1").arg(o + 1)), o + 1, 0);
    grid->addLayout(ButtonRow({btnSpeedGet, btnSpeedSet}), 3, 0, 1, 7);
    return box;
}

// Describes the layout of the blocks field by field. The Keep entries cover the bytes that have no
// control on this page, and the widths of a block's fields add up to its size in D89Exchanges; a
// field added here must take its bytes out of a Keep.
void TfmD89::BindBlocks()
{
    for (int o = 0; o < kOutputs; ++o) {
        const OutputControls& c = out[o];
        std::vector<BoundField> fields = {
            Keep(0, 1),
            ListValue(1, c.transMode).NoneWrites(255),
            ListValue(2, c.guardInterval).NoneWrites(255),
            Keep(3, 5),
            Flag(8, c.partialReception),
            Keep(9, 3),
        };
        for (int l = 0; l < kLayers; ++l) {
            const LayerLists& lists = c.layers[l];
            // Four bytes per layer from byte 12: A takes 12 to 15, B 16 to 19 and C 20 to 23,
            // which is why the last Keep starts at 24 and runs 40 bytes to the end of the 64.
            const std::size_t at = 12 + 4 * std::size_t(l);
            fields.push_back(ListValue(at, lists.carrier).NoneWrites(255));
            fields.push_back(ListValue(at + 1, lists.codeRate).NoneWrites(255));
            fields.push_back(ListValue(at + 2, lists.interleave).NoneWrites(255));
            fields.push_back(ListValue(at + 3, lists.segments).NoneWrites(255));
        }
        fields.push_back(Keep(24, 40));
        Block(kOut1Block + o).SetFields(std::move(fields));

        // Two identifiers of two bytes, one bandwidth byte and three kept bytes make the eight of
        // the block.
        Block(kIdsBlock + o).SetFields({
            HexNumber(0, 2, c.transportStreamId).Unpadded(),
            HexNumber(2, 2, c.originalNetworkId).Unpadded(),
            ListValue(4, c.bandwidth).NoneWrites(255),
            Keep(5, 3),
        });
        std::vector<BoundField> tables;
        for (int t = 0; t < kTables; ++t)
            tables.push_back(ListValue(std::size_t(t), c.tables[t]).NoneWrites(255));
        tables.push_back(Keep(6, 2));
        Block(kTablesBlock + o).SetFields(std::move(tables));

        std::vector<BoundField> pmt;
        // The three boxes of a row share one byte: 1 for layer A, 2 for B, 3 for C, and 0 when no
        // box is ticked.
        for (int r = 0; r < kPmtRows; ++r)
            pmt.push_back(ExclusiveBoxes(std::size_t(r), {{c.pmt[r][0], 1}, {c.pmt[r][1], 2}, {c.pmt[r][2], 3}})
                              .NoneWrites(0));
        Block(kPmtBlock + o).SetFields(std::move(pmt));
    }
    Block(kClockBlock).SetFields({ListValue(0, cbRefenceClock).NoneWrites(255), Keep(1, 3)});

    // One row per speed and output, each with its own request. The output comes before the speed
    // index in the header, so Nit of Out2 is read with 0x47, 0x89, 0x22, 1, 3.
    std::vector<SideRow> rows;
    for (std::uint8_t s = 0; s < 6; ++s)
        for (std::uint8_t o = 0; o < kOutputs; ++o)
            rows.push_back(SideWords({0x47, kD89, 0x22, o, s}, {0x47, kD89, 0x23, o, s}, {out[o].speeds[s]})
                               .Unsigned());
    speeds.SetRows(std::move(rows));
    // A new spin box would show its minimum of 1, which looks like a speed read from the unit; it
    // starts as unknown instead.
    ForgetSpeeds();
}

// When called before the controls exist, the work is put off and this same method runs again once
// they do.
void TfmD89::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    FillLists();
    fmD89Mul1->LoadCaptions();
    fmD89TransparentTransmit1->LoadCaptions();
    btnPsiEditor->setText(QStringLiteral("PSI/SI Editor"));
    btnSpeedGet->setText(QtText(Msg(MsgId::Get)));
    btnSpeedSet->setText(QtText(Msg(MsgId::Set)));
    LoadButtonCaptions();
}

// The mode list must be filled before FillInterleaves, which reads the mode, and the segment lists
// before ShowSegmentTotal, which adds them up.
void TfmD89::FillLists()
{
    for (int o = 0; o < kOutputs; ++o) {
        OutputControls& c = out[o];
        FillCombo(c.transMode, {{1, "2k(mode 1)"}, {2, "4k(mode 2)"}, {3, "8k(mode 3)"}});
        FillCombo(c.guardInterval, {{0, "1/32"}, {1, "1/16"}, {2, "1/8"}, {3, "1/4"}});
        for (int l = 0; l < kLayers; ++l) {
            LayerLists& lists = c.layers[l];
            FillCombo(lists.carrier, {{0, "DQPSK"}, {1, "QPSK"}, {2, "16QAM"}, {3, "64QAM"}});
            FillCombo(lists.codeRate, {{0, "1/2"}, {1, "2/3"}, {2, "3/4"}, {3, "5/6"}, {4, "7/8"}});
            // Layer A carries at least one segment; B and C may carry none.
            const int first = l == 0 ? 1 : 0;
            // The upper end leaves one segment less per layer: A offers 1 to 13, B 0 to 12 and C 0
            // to 11.
            const int last = kFullSegments - l;
            // Without the blocker, clearing and refilling would call ShowSegmentTotal on
            // half-built lists.
            const QSignalBlocker quiet(lists.segments);
            lists.segments->clear();
            for (int n = first; n <= last; ++n)
                AddItemValue(lists.segments, QString::number(n), n);
            // First items are 1, 0 and 0, so freshly filled lists give a total of 1, shown in red.
            lists.segments->setCurrentIndex(0);
        }
        FillInterleaves(o);
        FillCombo(c.bandwidth, {{0, "6M"}, {1, "7M"}, {2, "8M"}});
        for (int t = 0; t < kTables; ++t) {
            c.tables[t]->setTitle(QString::fromLatin1(kD89TableNames[t]));
            if (t == 0)  // PAT is always sent
                FillRadioGroup(c.tables[t], {{0, "Auto"}, {1, "Layer A"}, {2, "Layer B"}, {3, "Layer C"}});
            else
                FillRadioGroup(c.tables[t], {{0, "Auto"}, {1, "Layer A"}, {2, "Layer B"}, {3, "Layer C"}, {255, "Off"}});
        }
        ShowSegmentTotal(o);
    }
    FillCombo(cbRefenceClock, {{0, "internal"}, {1, "external"}});
}

// The unit's code is the position in the list and stays the same across modes; just the text
// changes. Code 2 reads "8" in mode 1, "4" in mode 2 and "2" in mode 3.
void TfmD89::FillInterleaves(int o)
{
    const int mode = ItemValue(out[o].transMode);
    // With no mode chosen, or a value outside 1 to 3, the texts of mode 1 stand in, so the lists
    // are never empty.
    const auto& texts = kD89InterleaveTexts[mode >= 1 && mode <= 3 ? mode - 1 : 0];
    for (LayerLists& lists : out[o].layers) {
        // A list just built takes its first item; one showing unknown stays so.
        const int index = lists.interleave->count() == 0 ? 0 : lists.interleave->currentIndex();
        const QSignalBlocker quiet(lists.interleave);
        lists.interleave->clear();
        for (int k = 0; k < kD89Interleaves; ++k)
            AddItemValue(lists.interleave, QString::fromLatin1(texts[k]), k);
        lists.interleave->setCurrentIndex(index);
    }
}

void TfmD89::cbchTransMode_out1Change() { FillInterleaves(0); }
void TfmD89::cbchTransMode_out2Change() { FillInterleaves(1); }

// Adds the shown texts, not the list indexes, because index 0 means 1 segment in layer A but 0 in
// B and C.
int TfmD89::SegmentTotal(int o) const
{
    int sum = 0;
    for (const LayerLists& lists : out[o].layers)
        sum += lists.segments->currentText().toInt();  // an empty text counts 0
    return sum;
}

void TfmD89::ShowSegmentTotal(int o)
{
    // A layer whose segments show unknown leaves the total unknown, not a sum of 0.
    const auto& layers = out[o].layers;
    if (std::any_of(std::begin(layers), std::end(layers),
                    [](const LayerLists& lists) { return lists.segments->currentIndex() < 0; })) {
        // The red of an earlier wrong sum has to go as well, from the total and from the three
        // lists.
        out[o].segmentTotal->clear();
        out[o].segmentTotal->setPalette(QPalette());
        for (const LayerLists& lists : layers)
            lists.segments->setPalette(QPalette());
        return;
    }
    const int sum = SegmentTotal(o);
    out[o].segmentTotal->setText(QString::number(sum));
    // The thirteen segments of the channel must all be given out.
    QPalette palette;
    // Layers of 1, 5 and 7 give 13 and keep the normal colours; 1, 5 and 6 give 12 and turn the
    // total and the three lists red. This is a display alone and does not stop a Set.
    if (sum != kFullSegments)
        palette.setColor(QPalette::Base, BgrColor(bgr::Red));
    out[o].segmentTotal->setPalette(palette);
    for (const LayerLists& lists : out[o].layers)
        lists.segments->setPalette(palette);
}

// The derived displays are refreshed after the base has filled the controls, because they depend
// on the mode and segments just read. Without an answer they are left as they were.
bool TfmD89::ReadUnit()
{
    const bool answered = TfmBlockFrame::ReadUnit();
    if (answered)
        for (int o = 0; o < kOutputs; ++o) {
            FillInterleaves(o);
            ShowSegmentTotal(o);
        }
    return answered;
}

// Reads back after a failed Set too, since part of the blocks may have been taken; NotRead is the
// exception and leaves the page alone. The caller gets the result of the write, whatever the read
// gives.
BlockBinding::SetResult TfmD89::WriteUnit()
{
    const BlockBinding::SetResult result = TfmBlockFrame::WriteUnit();
    // What the unit took is what the page shows next.
    if (result != BlockBinding::SetResult::NotRead)
        ReadUnit();
    return result;
}

// The flag matters to the base alone: once the controls exist, the drops below run on every call.
// A sub-page that keeps values of the unit needs its own drop here.
void TfmD89::OnAddressChanged(bool changed)
{
    TfmBlockFrame::OnAddressChanged(changed);
    if (!ContentBuilt())
        return;
    for (OutputControls& c : out) {
        c.nit->DropLastRead();
        c.localTime->DropLastRead();
    }
    // No mode of the last unit's names the interleave lengths.
    for (int o = 0; o < kOutputs; ++o)
        FillInterleaves(o);
    fmD89Mul1->ForgetUnit();
    fmD89Sfn1->DropLastRead();
    fmD89DateTime1->DropLastRead();
    pidPass->DropLastRead();
    ForgetSpeeds();
}

// The pointer is stored first, so a list set before the controls exist still reaches the Mux page
// when BuildControls runs.
void TfmD89::SetImageList(const TImageList* images)
{
    TfmBlockFrame::SetImageList(images);
    images_ = images;
    if (ContentBuilt())
        fmD89Mul1->SetImages(images);
}

void TfmD89::ForgetSpeeds()
{
    for (OutputControls& c : out)
        for (QSpinBox* spin : c.speeds)
            ShowValue(spin, std::nullopt);
}

void TfmD89::btnSpeedGetClick() { speeds.Read(); }

void TfmD89::btnSpeedSetClick()
{
    // Speeds still unknown are left out: the unit keeps its own.
    const std::vector<SideValueRows::Write> writes = speeds.Prepare();
    if (writes.empty())
        TellNotRead(this);
    // The second pass runs just when the first succeeded, and a failure in either gives a single
    // message.
    if (!speeds.Send(writes, false) || !speeds.Send(writes, true))
        ShowMessage(QString::fromStdString(Msg(MsgId::SettingFailure)), this);
}

void TfmD89::btnPsiEditorClick() { ShowIsdbPsiEditor(QtText(GetIp()), 2); }

TfmDev* CreateD89Frame(QWidget* owner) { return new TfmD89(owner); }

}  // namespace vek
