/*
 * Runs the tabbed page of a multiplexer with the outputs A and B: program routing, output
 * parameters, PID pass lists, live rates and NIT table. Single parameters go through bindings that
 * tie one item of unit_ to its controls and buttons, while the program trees are worked by model_,
 * which is given the same address. The constructor makes the widgets first, then the items, then
 * ties the two together, and creates the model last. The host drives the page through RunHook,
 * whose setup case renews the model, sets address and online state and opens the channel tab.
 * While the channel or the monitor tab is open, a timer polls the rates and feeds the status
 * boxes, the chart and the root texts of the output trees.
 */
#include "devices/mux/TfmMux_4Out.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/MuxItemText.h"
#include "core/PidPassTable.h"
#include "devices/mux/FourOutMuxTimeout.h"
#include "devices/mux/MuxItemExchange.h"
#include "editors/PidPass2OutList.h"
#include "editors/TfmNIT.h"
#include "editors/TransparentTransmitBinding.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ReplyWait.h"
#include "platform/ToolLibraries.h"
#include "widgets/LineChart.h"
#include "widgets/NamedWidgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

constexpr int kFourOutTimerMs = 1000;
// The chart keeps this many points. At one per poll, 25 points span 24 timer intervals.
constexpr int kFourOutChartPoints = 25;
constexpr double kFourOutChartPlaceholder = -100;
constexpr double kFourOutChartTop = 160;
constexpr int kFourOutStatusBuffer = 1024;

struct FourOutItemNumbers {
    std::uint16_t bitrate, streamId, sdt, nit, networkId;
};
// Row 0 holds the item numbers of output A, row 1 those of B, in the order of the struct's fields:
// the TS ID of B is item 4, its network ID item 15. A number in the wrong place reads and writes
// another parameter without any error here.
constexpr FourOutItemNumbers kFourOutItems[2] = {{1, 3, 11, 9, 14}, {2, 4, 12, 10, 15}};
constexpr std::uint16_t kFourOutIntervalItem = 13;

// An item of the unit: read 47 47 01 item, value from reply byte 9; written
// 47 47 02 item 01 00 length value 00. A value's Set is not answered.
SliceExchange FourOutItem(std::uint16_t item, std::size_t size, int timeoutMs)
{
    // For the TS ID of A (item 3, four bytes) the read is 47 47 01 03, and the write is 47 47 02
    // 03 01 00 04, the four value bytes and the closing 00.
    SliceExchange exchange = TableSlice(kFourOutType, item, size);
    exchange.timeoutMs = timeoutMs;
    exchange.writeTrailer = {0x00};
    // Only the one-byte items, the SDT and NIT flags, wait for an answer to Set. Waiting on a
    // four-byte value would use up the whole timeout each time and then look like a failure.
    exchange.awaitSetReply = size == 1;
    return exchange;
}

// 47 47 13 n reads the PID pass list of input n, 47 47 12 n count items writes it.
ListExchange FourOutPidPassExchange(int timeoutMs)
{
    // The list starts with a one-byte count, and entries of five bytes follow from offset 1. Entry
    // k, counted from 0, begins at 1 + 5k, so the third one takes the bytes 11 to 15. Inputs are
    // numbered from 1.
    return {.getRequest = {0x47, kFourOutType, 0x13},
            .setHeader = {0x47, kFourOutType, 0x12},
            .layout = {.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 5,
                       .maxItems = std::size_t(kMaxPidPassItems)},
            .firstChannel = 1,
            .lastChannel = kPidPass2OutInputs,
            .port = BlockExchange::Port::Frame,
            .replyData = 1024,
            .getTimeoutMs = timeoutMs,
            .setTimeoutMs = timeoutMs};
}

QTreeWidget* FourOutTree(const char* name)
{
    auto* tree = Named(new QTreeWidget, name);
    tree->setHeaderHidden(true);
    return tree;
}

QLineEdit* FourOutEdit(const char* name, int maxLength)
{
    auto* edit = Named(new QLineEdit, name);
    edit->setMaxLength(maxLength);
    return edit;
}

QLineEdit* FourOutStatusBox(const char* name)
{
    auto* box = Named(new QLineEdit, name);
    box->setReadOnly(true);
    return box;
}

// Puts the widgets in one row in the order given. Adding them to the layout makes the box their
// parent, which is how the controls created here without a parent get an owner.
QGroupBox* FourOutGroup(const char* name, std::initializer_list<QWidget*> widgets)
{
    auto* box = Named(new QGroupBox, name);
    auto* row = new QHBoxLayout(box);
    for (QWidget* w : widgets)
        row->addWidget(w);
    return box;
}

}  // namespace

// The order of the steps matters: the items need the PID pass frame, the binding needs the
// controls and the items, and InitProgramTrees writes to the trees, the chart and the parameter
// controls. The tabs stay without text until LoadCaptions runs.
TfmMux_4Out::TfmMux_4Out(QWidget* owner) : TMainPage(owner)
{
    setObjectName(QStringLiteral("fmMux_4Out"));
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    tbsChunnelData = Named(new QWidget, "tbsChunnelData");
    tbsRemoteParameters = Named(new QWidget, "tbsRemoteParameters");
    tbsPidTransparentTransport = Named(new QWidget, "tbsPidTransparentTransport");
    tbsRealTimeData = Named(new QWidget, "tbsRealTimeData");
    tbsNitTable = Named(new QWidget, "tbsNitTable");
    for (QWidget* tab : {tbsChunnelData, tbsRemoteParameters, tbsPidTransparentTransport, tbsRealTimeData, tbsNitTable})
        PageControl1->addTab(tab, QString());
    (new QVBoxLayout(this))->addWidget(PageControl1);

    BuildChannelPage();
    BuildParametersPage();
    fmPidPass = new TfmPidPass2Out(tbsPidTransparentTransport);
    (new QVBoxLayout(tbsPidTransparentTransport))->addWidget(fmPidPass);
    fmPidPass->EditEntryHook = [this](TTransparentTransmitEntry& entry) { return EditPidPass2OutEntry(this, entry); };
    // Drops whatever is already connected to the two buttons' clicks, so that one click runs only
    // the handlers connected below. Those look up pidPassView_ at the moment of the click, because
    // MakePidPassLists replaces that object.
    for (QPushButton* button : {fmPidPass->btnGetTransparentTransmitTable, fmPidPass->btnSetTransparentTransmitTable})
        QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
    connect(fmPidPass->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            Guarded([this] { pidPassView_->Get(this); }));
    connect(fmPidPass->btnSetTransparentTransmitTable, &QPushButton::clicked, this,
            Guarded([this] { pidPassView_->Set(1, kPidPass2OutInputs, this); }));
    BuildMonitorPage();
    // Registered only after BuildMonitorPage, because ForgetMonitor writes to the status boxes and
    // both chart series without testing for null.
    monitorView_ = unit_.Views().Add([this] { ForgetMonitor(); });
    fmNIT1 = new TfmNIT(tbsNitTable);
    (new QVBoxLayout(tbsNitTable))->addWidget(fmNIT1);

    // The timer is only prepared here. PageControl1Change starts it, so nothing is polled before
    // the page is shown or a tab is changed.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kFourOutTimerMs);
    ConnectPollTimer(Timer1, this, [this] { Timer1Timer(); });
    // Connected after the tabs were added, since adding the first tab already changes the current
    // one and would call the handler before the chart exists. The chart and the timer are brought
    // in line with the new tab before the parameter reads, which wait for replies.
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded([this](int) {
                PageControl1Change();
                if (PageControl1->currentWidget() == tbsRemoteParameters)
                    tbsRemoteParametersShow();
            }));

    MakeItems();
    BindItems();
    InitProgramTrees();
}

TfmMux_4Out::~TfmMux_4Out() = default;

void TfmMux_4Out::BuildChannelPage()
{
    tvInputProgram = FourOutTree("tvInputProgram");
    tvOut1Program = FourOutTree("tvOut1Program");
    tvOut2Program = FourOutTree("tvOut2Program");
    btnRefreshInput = NamedButton(nullptr, "btnRefreshInput", "Refresh Input");
    btnSelectChaPrg = NamedButton(nullptr, "btnSelectChaPrg", "Select A Channel");
    btnRefreshCha = NamedButton(nullptr, "btnRefreshCha", "Refresh A");
    btnSelectChbPrg = NamedButton(nullptr, "btnSelectChbPrg", "Select B Channel");
    btnRefreshChb = NamedButton(nullptr, "btnRefreshChb", "Refresh B");
    btnUnSelect = NamedButton(nullptr, "btnUnSelect", "Cancel Program");
    btnModifPrg = NamedButton(nullptr, "btnModifPrg", "Modify Program");
    lblTimeOut = NamedLabel(nullptr, "lblTimeOut");
    edtMuxTimeout = Named(new QLineEdit, "edtMuxTimeout");

    auto* trees = new QHBoxLayout;
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program}) {
        trees->addWidget(tree);
        // Cancel and Modify act on the output tree the operator worked in last.
        tree->installEventFilter(this);
        // A press in a tree that already has the focus brings no new FocusIn event. Without this
        // connection the tree would stay unnoticed after InitProgramTrees has cleared workedTree_.
        connect(tree, &QTreeWidget::itemPressed, this, [this, tree] { workedTree_ = tree; });
    }
    auto* buttons = new QHBoxLayout;
    // The handlers reach the model through this and not through a stored pointer: InitProgramTrees
    // replaces model_ at each setup, while these connections are made once. The worked tree is
    // likewise looked up at the click.
    const std::pair<QPushButton*, std::function<void()>> handlers[] = {
        {btnRefreshInput, [this] { model_->RefreshInputChannel(); }},
        {btnSelectChaPrg, [this] { model_->SelectProgram(ProgramRoute::A); }},
        {btnRefreshCha, [this] { model_->RefreshOutputA(); }},
        {btnSelectChbPrg, [this] { model_->SelectProgram(ProgramRoute::B); }},
        {btnRefreshChb, [this] { model_->RefreshOutputB(); }},
        {btnUnSelect, [this] { model_->UnselectProgram(WorkedOutputTree()); }},
        {btnModifPrg, [this] { model_->ModifyProgram(WorkedOutputTree()); }},
    };
    // Two rows: the reads and selections, then what acts on the selected
    // program with the timeout; in one row the last ones run past the page
    // area at a desktop's larger font.
    auto* acts = new QHBoxLayout;
    for (const auto& [button, handler] : handlers) {
        (button == btnUnSelect || button == btnModifPrg ? acts : buttons)->addWidget(button);
        connect(button, &QPushButton::clicked, this, Guarded(handler));
    }
    buttons->addStretch();
    acts->addStretch();
    acts->addWidget(lblTimeOut);
    acts->addWidget(edtMuxTimeout);

    auto* page = new QVBoxLayout(tbsChunnelData);
    page->addLayout(trees, 1);
    page->addLayout(buttons);
    page->addLayout(acts);
    // textEdited comes only from the operator's typing, not from setText. LoadCaptions can
    // therefore fill the edit without writing the timeout back.
    connect(edtMuxTimeout, &QLineEdit::textEdited, this, Guarded([this](const QString&) { edtMuxTimeoutChange(); }));
}

// Makes the controls of one output, index 0 for A and 1 for B, stores them in output[index] and
// returns the group box for the caller to place. BindItems later connects the buttons, so a
// control left out here would be a null pointer there.
QWidget* TfmMux_4Out::BuildOutputGroup(int index)
{
    const bool a = index == 0;
    OutputControls& c = output[std::size_t(index)];
    // The object names do not follow one pattern for A and B (the letter stands at the end, in the
    // middle or before a suffix), so both are written out instead of being put together from the
    // index.
    auto name = [a](const char* forA, const char* forB) { return a ? forA : forB; };
    c.gbChunnel = Named(new QGroupBox, name("gbChunnelA", "gbChunnelB"));
    // Seven characters hold three digits, the point and three decimals, as in 999.999. The three
    // decimals are the kbit/s: 38.5 in this edit stands for 38500 in the unit.
    c.edtbOutput_stream = FourOutEdit(name("edtbOutput_stream_A", "edtbOutput_stream_B"), 7);
    c.btnGet_Output_stream = NamedButton(nullptr, name("btnGet_Output_stream_A", "btnGet_Output_stream_B"), "Get");
    c.btnSet_Output_stream = NamedButton(nullptr, name("btnSet_Output_stream_A", "btnSet_Output_stream_B"), "Set");
    // Five characters limit what can be typed to 99999, or -9999 with a sign, although the item
    // itself is four bytes wide.
    c.edtStreamId = FourOutEdit(name("edtStreamId_A", "edtStreamId_B"), 5);
    c.btnGetStreamId = NamedButton(nullptr, name("btnGetStreamId_A", "btnGetStreamId_B"), "Get");
    c.btnSetStreamId = NamedButton(nullptr, name("btnSetStreamId_A", "btnSetStreamId_B"), "Set");
    c.rbSdtEnable = Named(new QRadioButton, name("rbSDT_InsertA", "rbSDT_InsertB"));
    c.rbSdtDisable = Named(new QRadioButton, name("rbSDT_InsertADisable", "rbSDT_InsertBDisable"));
    // Gives the pair a definite choice before the first read. It is a starting state of the page
    // and says nothing about the unit until a Get has been answered.
    c.rbSdtDisable->setChecked(true);
    c.btnSdtInsertGet = NamedButton(nullptr, name("btnChASdtInsertGet", "btnChBSdtInsertGet"), "Get");
    c.btnSdtInsertSet = NamedButton(nullptr, name("btnChASdtInsertSet", "btnChBSdtInsertSet"), "Set");
    c.rbNitEnable = Named(new QRadioButton, name("rbChA_NitInsertEn", "rbChB_NitInsertEn"));
    c.rbNitDisable = Named(new QRadioButton, name("rbChA_NitInsertDi", "rbChB_NitInsertDi"));
    c.rbNitDisable->setChecked(true);
    c.btnNitInsertGet = NamedButton(nullptr, name("btnChANitInsertGet", "btnChBNitInsertGet"), "Get");
    c.btnNitInsertSet = NamedButton(nullptr, name("btnChANitInsertSet", "btnChBNitInsertSet"), "Set");

    auto* layout = new QVBoxLayout(c.gbChunnel);
    layout->addWidget(FourOutGroup(name("gbBitRateA", "gbBitRateB"),
                                   {NamedLabel(nullptr, name("lblBitRateA", "lblBitRateB"), CatalogText(MsgId::BitRate)),
                                    c.edtbOutput_stream,
                                    NamedLabel(nullptr, name("lblMbpsA", "lblMbpsB"), CatalogText(MsgId::Mbps)),
                                    c.btnGet_Output_stream, c.btnSet_Output_stream}));
    layout->addWidget(FourOutGroup(name("gbTS_IDA", "gbTS_IDB"),
                                   {NamedLabel(nullptr, name("lblTS_IDA", "lblTS_IDB"), CatalogText(MsgId::TsId)),
                                    c.edtStreamId, c.btnGetStreamId, c.btnSetStreamId}));
    // Radio buttons exclude each other within one parent. The SDT and the NIT pair need separate
    // boxes, or choosing one would clear the other.
    layout->addWidget(FourOutGroup(name("gbSDT_InsertA", "gbSDT_InsertB"),
                                   {c.rbSdtEnable, c.rbSdtDisable, c.btnSdtInsertGet, c.btnSdtInsertSet}));
    layout->addWidget(FourOutGroup(name("rgChaNitInsert", "rgChbNitInsert"),
                                   {c.rbNitEnable, c.rbNitDisable, c.btnNitInsertGet, c.btnNitInsertSet}));
    return c.gbChunnel;
}

// Kept apart from BuildOutputGroup because the box stands in a grid row of its own below the
// output's group. It fills further members of the same output[index] entry. The 0x is a fixed
// label, so the edit holds the hex digits alone.
QWidget* TfmMux_4Out::BuildNetworkIdGroup(int index)
{
    const bool a = index == 0;
    OutputControls& c = output[std::size_t(index)];
    auto name = [a](const char* forA, const char* forB) { return a ? forA : forB; };
    c.edtOriginalNetworkId = FourOutEdit(name("edtOriginalNetworkIdA", "edtOriginalNetworkIdB"), 7);
    c.btnOriginalNetworkIdGet = NamedButton(nullptr, name("btnOriginalNetworkIdGetA", "btnOriginalNetworkIdGetB"), "Get");
    c.btnOriginalNetworkIdSet = NamedButton(nullptr, name("btnOriginalNetworkIdSetA", "btnOriginalNetworkIdSetB"), "Set");
    c.gbOriginalNetworkId = FourOutGroup(
        name("gbOriginalNetworkIdA", "gbOriginalNetworkIdB"),
        {NamedLabel(nullptr, name("lblOriginalNetworkIdHexA", "lblOriginalNetworkIdHexB"), QStringLiteral("0x")),
         c.edtOriginalNetworkId, c.btnOriginalNetworkIdGet, c.btnOriginalNetworkIdSet});
    return c.gbOriginalNetworkId;
}

void TfmMux_4Out::BuildParametersPage()
{
    btnPsiEditor = NamedButton(nullptr, "btnPsiEditor", "PSI/SI Editor");
    rbPidMap = Named(new QRadioButton, "rbPidMap");
    rbPidNotMap = Named(new QRadioButton, "rbPidNotMap");
    btnPidMappingGet = NamedButton(nullptr, "btnPidMappingGet", "Get");
    btnPidMappingSet = NamedButton(nullptr, "btnPidMappingSet", "Set");
    // Unlike the SDT and NIT pairs, neither of these radios starts checked, so the page shows no
    // mapping state until one is read or chosen.
    gbPidMapping = FourOutGroup("gbPidMapping", {rbPidMap, rbPidNotMap, btnPidMappingGet, btnPidMappingSet});
    lblInterval = NamedLabel(nullptr, "lblInterval");
    edtInterval = FourOutEdit("edtInterval", 7);
    btnIntervalGet = NamedButton(nullptr, "btnIntervalGet", "Get");
    btnIntervalSet = NamedButton(nullptr, "btnIntervalSet", "Set");
    gbTableSend = FourOutGroup("gbTableSend", {lblInterval, edtInterval, NamedLabel(nullptr, "lblIntervalMs", "Ms"),
                                               btnIntervalGet, btnIntervalSet});

    auto* outputs = new QGridLayout;
    // Column i belongs to output i in both rows, which keeps each network ID below the group of
    // its own output.
    for (int i = 0; i < 2; ++i) {
        outputs->addWidget(BuildOutputGroup(i), 0, i);
        outputs->addWidget(BuildNetworkIdGroup(i), 1, i);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnPsiEditor);
    bottom->addWidget(gbPidMapping);
    bottom->addWidget(gbTableSend);
    auto* page = new QVBoxLayout(tbsRemoteParameters);
    page->addLayout(outputs);
    page->addLayout(bottom);
    page->addStretch();
    // The address is taken at the click, so the editor opens for the unit the page shows then and
    // not for the one set when the page was built.
    connect(btnPsiEditor, &QPushButton::clicked, this,
            Guarded([this] { ShowPsiEditor(QString::fromStdString(unit_.GetIp()), 1); }));
}

void TfmMux_4Out::BuildMonitorPage()
{
    edtCurPrgCount1 = FourOutStatusBox("edtCurPrgCount1");
    edtCurStream1 = FourOutStatusBox("edtCurStream1");
    edtMaxStream1 = FourOutStatusBox("edtMaxStream1");
    edtCurPrgCount2 = FourOutStatusBox("edtCurPrgCount2");
    edtCurStream2 = FourOutStatusBox("edtCurStream2");
    edtMaxStream2 = FourOutStatusBox("edtMaxStream2");
    Chart1 = Named(new TChartView, "Chart1");
    Series1 = new ChartSeries;
    Series2 = new ChartSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Series2->setObjectName(QStringLiteral("Series2"));
    Series1->setColor(BgrColor(bgr::Yellow));
    Series2->setColor(BgrColor(bgr::Green));
    Chart1->addSeries(Series1);
    Chart1->addSeries(Series2);
    Chart1->setLegendVisible(false);
    Chart1->leftAxis()->setRange(-5, kFourOutChartTop);  // the placeholders stay out of sight
    Chart1->leftAxis()->setTitleText(QStringLiteral("Bitrate(Mbps)"));
    Chart1->bottomAxis()->setTitleText(QStringLiteral("Time(second)"));

    auto* boxes = new QGridLayout;
    // One row per output: program count, present rate, highest rate.
    const QLineEdit* const rows[2][3] = {{edtCurPrgCount1, edtCurStream1, edtMaxStream1},
                                         {edtCurPrgCount2, edtCurStream2, edtMaxStream2}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            boxes->addWidget(const_cast<QLineEdit*>(rows[r][c]), r, c);
    auto* page = new QVBoxLayout(tbsRealTimeData);
    page->addLayout(boxes);
    page->addWidget(Chart1, 1);
    // Fills both series, which Timer1Timer relies on: it removes the first point of each before it
    // appends a new one.
    ResetChart();
}

// Creates the bindings once, before BindItems. The button handlers keep plain pointers to these
// objects, so making them anew later would leave the buttons with dangling pointers. Changes such
// as a new timeout must be made in the existing objects.
void TfmMux_4Out::MakeItems()
{
    for (std::size_t i = 0; i < 2; ++i) {
        const FourOutItemNumbers& n = kFourOutItems[i];
        outputItems_[i].reset(new OutputItems{SliceBinding(unit_, FourOutItem(n.bitrate, 4, timings_.itemMs)),
                                              SliceBinding(unit_, FourOutItem(n.streamId, 4, timings_.itemMs)),
                                              SliceBinding(unit_, FourOutItem(n.sdt, 1, timings_.itemMs)),
                                              SliceBinding(unit_, FourOutItem(n.nit, 1, timings_.itemMs)),
                                              SliceBinding(unit_, FourOutItem(n.networkId, 4, timings_.itemMs))});
    }
    interval_ = std::make_unique<SliceBinding>(unit_, FourOutItem(kFourOutIntervalItem, 4, timings_.itemMs));
    // The PID mapping is not among the numbered items that FourOutItem covers but has a flag
    // exchange of its own, so the page's timeout has to be put in separately.
    SliceExchange mapping = UnitFlag(kFourOutType, 0x0A);
    mapping.timeoutMs = timings_.itemMs;
    pidMapping_ = std::make_unique<SliceBinding>(unit_, mapping);
    MakePidPassLists();
}

// Builds the PID pass lists and the view that shows them with the present timeout. The view is
// given a reference to the lists and must go first; otherwise it would for a moment refer to lists
// already destroyed.
void TfmMux_4Out::MakePidPassLists()
{
    pidPassView_.reset();
    pidPassLists_ = std::make_unique<ItemListBinding>(unit_, FourOutPidPassExchange(timings_.pidPassMs));
    pidPassView_ = std::make_unique<TransparentTransmitBinding>(*fmPidPass, *pidPassLists_, OutputOldNewPidItems());
}

// Ties each item to its controls and each pair of Get and Set buttons to its item. It must run
// exactly once, after MakeItems: a second run would connect the buttons again, and one click would
// then send twice.
void TfmMux_4Out::BindItems()
{
    for (std::size_t i = 0; i < 2; ++i) {
        OutputControls& c = output[i];
        OutputItems& items = *outputItems_[i];
        // The unit counts kbit/s; the edit shows Mbit/s, converted exactly.
        items.bitrate.SetFields({Scaled(0, 4, c.edtbOutput_stream, 3)});
        // The value is taken as a signed number of four bytes from offset 0 of the item, so a
        // reply of FF FF FF FF shows as -1.
        items.streamId.SetFields({Integer(0, 4, c.edtStreamId).Signed()});
        items.sdt.SetFields({MuxEnableRadios(c.rbSdtEnable, c.rbSdtDisable)});
        items.nit.SetFields({MuxEnableRadios(c.rbNitEnable, c.rbNitDisable)});
        // Shown without leading zeros: a value of 33 reads 21 after the 0x label, not 00000021.
        items.networkId.SetFields({HexNumber(0, 4, c.edtOriginalNetworkId).Unpadded()});
        const std::pair<SliceBinding*, std::pair<QPushButton*, QPushButton*>> values[] = {
            {&items.bitrate, {c.btnGet_Output_stream, c.btnSet_Output_stream}},
            {&items.streamId, {c.btnGetStreamId, c.btnSetStreamId}},
            {&items.networkId, {c.btnOriginalNetworkIdGet, c.btnOriginalNetworkIdSet}},
        };
        for (const auto& [item, buttons] : values) {
            // The handlers copy this pointer, because the table walked here is a local that is
            // gone by the time a button is clicked. The binding it points to lives on in
            // outputItems_.
            SliceBinding* bound = item;
            bound->SetSetButton(buttons.second);
            // A value item without a reply leaves its edit as it was.
            connect(buttons.first, &QPushButton::clicked, this, Guarded([bound] { bound->Get(); }));
            connect(buttons.second, &QPushButton::clicked, this, Guarded([this, bound] { SetItem(*bound); }));
        }
        const std::pair<SliceBinding*, std::pair<QPushButton*, QPushButton*>> flags[] = {
            {&items.sdt, {c.btnSdtInsertGet, c.btnSdtInsertSet}},
            {&items.nit, {c.btnNitInsertGet, c.btnNitInsertSet}},
        };
        // The flags differ from the values above only in Get: a missing reply is told to the
        // operator. Set takes the same way for both.
        for (const auto& [item, buttons] : flags) {
            SliceBinding* bound = item;
            bound->SetSetButton(buttons.second);
            connect(buttons.first, &QPushButton::clicked, this, Guarded([this, bound] { GetFlag(*bound); }));
            connect(buttons.second, &QPushButton::clicked, this, Guarded([this, bound] { SetItem(*bound); }));
        }
    }
    // A single interval serves both outputs, so it is bound outside the loop.
    interval_->SetFields({Integer(0, 4, edtInterval).Signed()});
    interval_->SetSetButton(btnIntervalSet);
    connect(btnIntervalGet, &QPushButton::clicked, this, Guarded([this] { interval_->Get(); }));
    connect(btnIntervalSet, &QPushButton::clicked, this, Guarded([this] {
                // The unit may round the interval: show what it keeps.
                if (SetItem(*interval_))
                    interval_->Get();
            }));
    pidMapping_->SetChoices({{.offset = 0, .when = rbPidMap, .value = 1, .otherwise = rbPidNotMap, .otherValue = 0}});
    pidMapping_->SetSetButton(btnPidMappingSet);
    // A read of the mapping that gets no reply passes without a message, unlike the SDT and NIT
    // flags, which go through GetFlag.
    connect(btnPidMappingGet, &QPushButton::clicked, this, Guarded([this] { pidMapping_->Get(); }));
    connect(btnPidMappingSet, &QPushButton::clicked, this, Guarded([this] { SetItem(*pidMapping_); }));
}

// Takes over new waits at any time after construction. The timeouts of the single items are
// changed in place, since the button handlers point to those bindings. The copy in timings_ comes
// first because MakePidPassLists reads it, as does InitProgramTrees for each later model.
void TfmMux_4Out::SetTimings(const FourOutMuxTimings& timings)
{
    timings_ = timings;
    for (const std::unique_ptr<OutputItems>& items : outputItems_)
        for (SliceBinding* item : {&items->bitrate, &items->streamId, &items->sdt, &items->nit, &items->networkId})
            item->Exchange().timeoutMs = timings.itemMs;
    interval_->Exchange().timeoutMs = timings.itemMs;
    pidMapping_->Exchange().timeoutMs = timings.itemMs;
    // The lists' exchange is fixed at construction: read them again after this.
    MakePidPassLists();
    if (model_)
        model_->SetTimings(timings.model);
}

void TfmMux_4Out::GetFlag(SliceBinding& item)
{
    // The radios keep what they showed: a missing reply says nothing about the unit.
    if (!item.Get())
        ShowMessage(CatalogText(MsgId::ServerGetFault), this);
}

// Returns true only when the value was sent. For an item whose Set is not answered this does not
// prove that the unit took it, which only a read can show. A missing reply is told to the
// operator; any other outcome gives false without a message from here.
bool TfmMux_4Out::SetItem(SliceBinding& item)
{
    const SliceBinding::SetResult result = item.Set();
    if (result == SliceBinding::SetResult::NoReply)
        ShowMessage(CatalogText(MsgId::ServerSetFault), this);
    return result == SliceBinding::SetResult::Sent;
}

void TfmMux_4Out::RunHook(PageHook hook, const QString& /*path*/)
{
    switch (hook) {
    case PageHook::SetupFourOutMux: {
        // The timer stops first so that no poll falls into the change of units. InitProgramTrees
        // gives the new model the address still held in unit_, so SetDevice has to follow it.
        // ShowChannelData comes last because it restarts the timer and reads from the unit, which
        // needs the new address.
        StopTimer();
        InitProgramTrees();
        LoadCaptions();
        const SelectedNode unit = Host().SelectedUnit();
        SetDevice(unit.ip, unit.port);
        SetOnline(Host().SelectedOnline());
        ShowChannelData();
        break;
    }
    case PageHook::ReloadFourOutMuxTrees: ClearProgramTrees(); break;
    case PageHook::StopFourOutMuxTimer: StopTimer(); break;
    // Both events get the same answer: what the views of the model's unit show is blanked, since
    // it was read before the change.
    case PageHook::UnitReplaced:
    case PageHook::UnitRestarted:
        if (model_)
            model_->Unit().Views().Blank();
        break;
    default: break;
    }
}

// Polling stays off until PageControl1Change runs again, by a change of tab or through
// ShowChannelData.
void TfmMux_4Out::StopTimer() { Timer1->stop(); }

// Starts over with a new model and empty root texts, at construction and at each setup. The model
// carries nothing over from the one before, so timings and address are handed to it again here.
// Clearing workedTree_ keeps Cancel and Modify from acting on a tree chosen for the former unit.
void TfmMux_4Out::InitProgramTrees()
{
    model_ = std::make_unique<Mux4OutMul>(tvInputProgram, tvOut1Program, tvOut2Program, this);
    model_->SetTimings(timings_.model);
    model_->SetDevice(unit_.GetIp(), unit_.GetPort());
    ResetFourOutTree(tvInputProgram, QStringLiteral("Input Program Information"));
    ResetFourOutTree(tvOut1Program, QStringLiteral("Output A"));
    ResetFourOutTree(tvOut2Program, QStringLiteral("Output B"));
    workedTree_ = nullptr;
    lblTimeOut->setText(CatalogText(MsgId::TimeOutSecond));
    Chart1->setTitle(CatalogText(MsgId::RealtimeMonitor));
    // The captions of the table interval and of the network ID buttons are set here and not in
    // LoadCaptions, so a change of language reaches them only when this method runs again.
    gbTableSend->setTitle(CatalogText(MsgId::TableSend));
    lblInterval->setText(CatalogText(MsgId::Interval));
    for (QPushButton* get : {btnIntervalGet, output[0].btnOriginalNetworkIdGet, output[1].btnOriginalNetworkIdGet})
        get->setText(CatalogText(MsgId::Get));
    for (QPushButton* set : {btnIntervalSet, output[0].btnOriginalNetworkIdSet, output[1].btnOriginalNetworkIdSet})
        set->setText(CatalogText(MsgId::Set));
}

void TfmMux_4Out::LoadCaptions()
{
    const std::pair<QWidget*, MsgId> pages[] = {
        {tbsChunnelData, MsgId::ChannelData},       {tbsRemoteParameters, MsgId::OutputParameters},
        {tbsPidTransparentTransport, MsgId::PidPass}, {tbsRealTimeData, MsgId::RealtimeMonitor},
        {tbsNitTable, MsgId::NitTable},
    };
    // Each tab is found by its page, so the order of this table need not match the order of the
    // tabs.
    for (const auto& [page, text] : pages)
        PageControl1->setTabText(PageControl1->indexOf(page), CatalogText(text));
    const std::pair<QPushButton*, MsgId> buttons[] = {
        {btnRefreshInput, MsgId::RefreshInput}, {btnSelectChaPrg, MsgId::SelectAChannel},
        {btnRefreshCha, MsgId::RefreshA},       {btnSelectChbPrg, MsgId::SelectBChannel},
        {btnRefreshChb, MsgId::RefreshB},       {btnUnSelect, MsgId::CancelProgram},
        {btnModifPrg, MsgId::ModifyProgram},    {btnPsiEditor, MsgId::PsiSiEditor},
        {btnPidMappingGet, MsgId::Get},         {btnPidMappingSet, MsgId::Set},
    };
    for (const auto& [button, text] : buttons)
        button->setText(CatalogText(text));
    const MsgId channels[2] = {MsgId::AChannel, MsgId::BChannel};
    for (std::size_t i = 0; i < 2; ++i) {
        OutputControls& c = output[i];
        c.gbChunnel->setTitle(CatalogText(channels[i]));
        c.gbOriginalNetworkId->setTitle(CatalogText(MsgId::OriginalNetworkId) + QStringLiteral("(") +
                                        CatalogText(channels[i]) + QStringLiteral(")"));
        for (QPushButton* get : {c.btnGet_Output_stream, c.btnGetStreamId, c.btnSdtInsertGet, c.btnNitInsertGet})
            get->setText(CatalogText(MsgId::Get));
        for (QPushButton* set : {c.btnSet_Output_stream, c.btnSetStreamId, c.btnSdtInsertSet, c.btnNitInsertSet})
            set->setText(CatalogText(MsgId::Set));
        for (QRadioButton* on : {c.rbSdtEnable, c.rbNitEnable})
            on->setText(CatalogText(MsgId::Enable));
        for (QRadioButton* off : {c.rbSdtDisable, c.rbNitDisable})
            off->setText(CatalogText(MsgId::Disable));
    }
    gbPidMapping->setTitle(CatalogText(MsgId::PidRemapping));
    rbPidMap->setText(CatalogText(MsgId::Yes));
    rbPidNotMap->setText(CatalogText(MsgId::No));
    fmPidPass->LoadCaptions();
    fmNIT1->LoadCaptions();
    // The timeout is kept in milliseconds outside this page and shown in whole seconds, rounded
    // down: 2500 shows as 2.
    edtMuxTimeout->setText(QString::number(FourOutMuxTimeout() / 1000));
}

void TfmMux_4Out::SetDevice(const std::string& ip, int port)
{
    unit_.Set(ip.substr(0, 15), port);
    if (model_)
        model_->SetDevice(ip, port);
    fmNIT1->SetDeviceIp(ip);
}

void TfmMux_4Out::ShowChannelData()
{
    // Switching to a tab that is already current emits no signal, and switching from another one
    // does. With the signal blocked and the handler called by hand, PageControl1Change runs
    // exactly once in both cases.
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentWidget(tbsChunnelData);
    PageControl1Change();
    model_->ReadListFormat();
}

// Has both output trees read again through their Refresh buttons, so the same guarded handlers run
// as for the operator. The input tree is left alone. A click on a disabled button does nothing.
void TfmMux_4Out::ClearProgramTrees()
{
    btnRefreshCha->click();
    btnRefreshChb->click();
}

// Each change of tab restarts the curve, while the highest rates are kept. The channel tab needs
// the timer as well, because the poll writes the rates into the root texts of its output trees; on
// the other tabs nothing shows them. The first poll comes one interval after the start.
void TfmMux_4Out::PageControl1Change()
{
    ResetChart();
    QWidget* page = PageControl1->currentWidget();
    if (page == tbsChunnelData || page == tbsRealTimeData)
        Timer1->start();
    else
        Timer1->stop();
}

// Reads the parameters of both outputs by clicking their Get buttons, and skips an offline unit,
// where each read would wait out its timeout. If a unit marked online stays silent, each of the
// four flag reads brings its own message. The table interval and the PID mapping are not read
// here.
void TfmMux_4Out::tbsRemoteParametersShow()
{
    if (!online_)
        return;
    for (OutputControls& c : output)
        for (QPushButton* get : {c.btnGet_Output_stream, c.btnGetStreamId, c.btnSdtInsertGet, c.btnNitInsertGet})
            get->click();
    for (OutputControls& c : output)
        c.btnOriginalNetworkIdGet->click();
}

// Runs at each keystroke and turns seconds into milliseconds: typing 12 sets 1000 after the first
// digit and 12000 after the second.
void TfmMux_4Out::edtMuxTimeoutChange() { SetFourOutMuxTimeout(TextToInt(edtMuxTimeout->text()) * 1000); }

// Fills both series with points at x = 0 to 24 whose value of -100 lies below the axis, which ends
// at -5. The chart looks empty, yet has its full number of points to shift from the first sample
// on.
void TfmMux_4Out::ResetChart()
{
    QList<QPointF> points;
    for (int x = 0; x < kFourOutChartPoints; ++x)
        points.append(QPointF(x, kFourOutChartPlaceholder));
    Series1->replace(points);
    Series2->replace(points);
    Chart1->bottomAxis()->setRange(0, kFourOutChartPoints - 1);
}

// Clears what was measured on the unit so far. The highest rates are set to 0 because Timer1Timer
// only ever raises them; a peak left standing would be shown as the next unit's own.
void TfmMux_4Out::ForgetMonitor()
{
    for (QLineEdit* box : {edtCurPrgCount1, edtCurStream1, edtMaxStream1, edtCurPrgCount2, edtCurStream2, edtMaxStream2})
        box->clear();
    maxRateA_ = 0;
    maxRateB_ = 0;
    ResetChart();
}

// Makes one poll: asks the unit for the state of both outputs, waiting at most monitorMs, and
// spreads the sample over boxes, curves and trees. A poll without an answer still adds a point at
// zero, so the curve moves on, and it leaves the highest rates as they are.
void TfmMux_4Out::Timer1Timer()
{
    const u8 request[4] = {0x47, 0x10, 0x00, 0x00};
    std::array<u8, kFourOutStatusBuffer> reply{};
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request, int(sizeof request), reply.data(),
                                int(reply.size()), timings_.monitorMs);
    // A silent unit shows no programs and no rate.
    const TwoOutputSample sample =
        ParseTwoOutputMonitor(std::span<const u8>(reply.data(), n > 0 ? std::size_t(n) : 0)).value_or(TwoOutputSample{});
    maxRateA_ = std::max(maxRateA_, sample.rateA);
    maxRateB_ = std::max(maxRateB_, sample.rateB);
    ShowOutputStatus(sample.programsA, sample.rateA, maxRateA_, edtCurPrgCount1, edtCurStream1, edtMaxStream1);
    ShowOutputStatus(sample.programsB, sample.rateB, maxRateB_, edtCurPrgCount2, edtCurStream2, edtMaxStream2);

    // The new point goes one step to the right of the last, and the oldest one drops out, so the
    // number of points stays the same. After a reset the last x is 24: the first sample lands at
    // 25 and the axis then runs from 1 to 25. The rates come in kbit/s and are drawn in Mbit/s,
    // 38500 as 38.5.
    const double x = Series1->count() > 0 ? Series1->at(Series1->count() - 1).x() + 1 : 0;
    Series1->remove(0);
    Series2->remove(0);
    Series1->append(x, sample.rateA * 0.001);
    Series2->append(x, sample.rateB * 0.001);
    Chart1->bottomAxis()->setRange(x - (kFourOutChartPoints - 1), x);

    // The root text is written whole each time, label and rate, so the rates do not pile up behind
    // each other. A tree that has no root item at the moment is passed over.
    const std::pair<QTreeWidget*, int> roots[] = {{tvOut1Program, sample.rateA}, {tvOut2Program, sample.rateB}};
    for (const auto& [tree, rate] : roots)
        if (QTreeWidgetItem* root = tree->topLevelItem(0))
            root->setText(0, (tree == tvOut1Program ? QStringLiteral("Output A") : QStringLiteral("Output B")) +
                                 QStringLiteral(" %1Mbps").arg(QString::fromStdString(KbpsAsMbpsText(rate))));
}

void TfmMux_4Out::ShowOutputStatus(int programs, int rate, int maxRate, QLineEdit* count, QLineEdit* current,
                                   QLineEdit* highest)
{
    count->setText(QString::fromUtf8(FormatMsg(MsgId::FmtNumberOfPrograms, programs)));
    current->setText(QString::fromUtf8(FormatMsg(MsgId::FmtEffectiveBitrate, KbpsAsMbpsText(rate).c_str())));
    highest->setText(QString::fromUtf8(FormatMsg(MsgId::FmtMaxBitrate, KbpsAsMbpsText(maxRate).c_str())));
}

// Notes the tree that gets the focus and passes each event on, so the trees behave as usual. Focus
// moving to a button changes nothing, which is why a click on Cancel or Modify still finds the
// tree worked in before.
bool TfmMux_4Out::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program})
            if (watched == tree)
                workedTree_ = tree;
    return TMainPage::eventFilter(watched, event);
}

// Gives null when the operator has not yet touched a tree or was last in the input tree. Visiting
// the input tree thus withdraws an earlier choice of output tree.
QTreeWidget* TfmMux_4Out::WorkedOutputTree() const
{
    QTreeWidget* tree = workedTree_.data();
    return tree == tvOut1Program || tree == tvOut2Program ? tree : nullptr;
}

}  // namespace vek
