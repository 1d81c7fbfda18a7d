/*
 * Reads the teletext multiplexer's input and output program lists into tables, shows them as two
 * trees, and routes or edits programs on the unit. The identity word in format_ picks the request,
 * the parser and the size of the route table. inRead_ and outRead_ tell which channels hold a
 * reading of the selected unit, and routing and editing refuse to work without it. Unit() and
 * FollowSelectedUnit() drop all of this when the selected address changes, so a handler calls one
 * of them before it uses the tables. After a route change or an edit the outputs are read again.
 */
#include "pages/TfmTeleMuxPage.h"

#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/PageTimeouts.h"
#include "core/ProgramListCodecs.h"
#include "core/Transfers.h"
#include "frames/BuiltLooks.h"
#include "pages/TeleMuxNitSheet.h"
#include "pages/TeleMuxPidPassSheet.h"
#include "pages/MuxRateMonitor.h"
#include "pages/TeleMuxSettingsSheet.h"
#include "pages/TfmSparePrg.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/WaitPainting.h"
#include "widgets/ItemData.h"
#include "widgets/LineChart.h"
#include "widgets/NamedWidgets.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/ProgramInfo.h"
#include "widgets/TeleChProgramNodes.h"
#include "widgets/TreeHelpers.h"
#include "widgets/TreeLayers.h"
#include "widgets/progress/TWrapThread.h"
#include "widgets/progress/TfrmProgress.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstring>

namespace vek {

namespace {

constexpr std::uint8_t kTeleFamily = 0x43;
constexpr int kTeleListCapacity = 64 * 1024;
constexpr int kTeleRouteBuffer = 32 * 1024;
constexpr int kTeleSmallBuffer = 1024;
constexpr int kTeleChannelImage = 3;
// The bytes in front of the packed program in an edit datagram; BitBtn59Click fills them after the
// packing, when the length is known.
constexpr std::size_t kTeleEditHead = 8;

void WarnTele(MsgId id, QWidget* parent)
{
    ShowMessageBox({.text = CatalogText(id), .icon = QMessageBox::Warning, .buttons = QMessageBox::Ok}, parent);
}

QTreeWidget* NewTeleTree(const char* name, const char* rootText)
{
    auto* tree = Named(new QTreeWidget, name);
    tree->setHeaderHidden(true);
    new QTreeWidgetItem(tree, QStringList{QString::fromLatin1(rootText)});
    return tree;
}

QTreeWidget* NewCaView(const char* name)
{
    auto* view = Named(new QTreeWidget, name);
    view->setRootIsDecorated(false);
    view->setHeaderLabels({QStringLiteral("EMM PID"), QStringLiteral("CA SYSTEM ID")});
    return view;
}

// Formats 0, 1 and 2 are the ones with a parser here. The list reads and the program edit stop at
// a higher number.
bool KnownTeleFormat(std::uint32_t format) { return format <= 2; }

}  // namespace

// Bytes for each channel in the route table. The 0 for an unknown format means no table exists,
// which RouteRefusal turns into a message before anything is built.
int TeleRouteSlots(std::uint32_t format)
{
    if (format == 0)
        return 32;
    return KnownTeleFormat(format) ? int(kMaxPrograms) : 0;
}

// Lays out one byte per program slot, channel after channel. In format 0, index 5 of the second
// channel stands at 1 * 32 + 5 = 37. The values come from the output tables, so those must be a
// reading of the unit, and an unknown format gives an empty table.
std::vector<std::uint8_t> BuildTeleRouteTable(std::uint32_t format, const std::array<ProgramTable, kTeleChannels>& outputs)
{
    const int slotCount = TeleRouteSlots(format);
    std::vector<std::uint8_t> route(std::size_t(kTeleChannels * slotCount), 0);
    for (int c = 0; c < kTeleChannels; ++c)
        for (int j = 0; j < slotCount; ++j)
            route[std::size_t(c * slotCount + j)] = outputs[std::size_t(c)].programs[j].outputSelection;
    return route;
}

TfmTeleMuxPage::TfmTeleMuxPage(QWidget* owner)
    : TMainPage(owner), inTables_(std::make_unique<Tables>()), outTables_(std::make_unique<Tables>())
{
    // The tables are cleared as raw bytes here and in FollowSelectedUnit, so ProgramTable has to
    // stay plain data: a member that owns memory would be overwritten.
    std::memset(inTables_.get(), 0, sizeof(Tables));
    std::memset(outTables_.get(), 0, sizeof(Tables));
    PageControl13 = Named(new QTabWidget(this), "PageControl13");
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl13);
    // Tabs appear in the order of the calls below.
    const auto sheet = [this](const char* name, const char* caption) {
        auto* page = Named(new QWidget, name);
        PageControl13->addTab(page, QString::fromLatin1(caption));
        return page;
    };
    TabSheet47 = sheet("TabSheet47", "CH Parameters ");
    TabSheet48 = sheet("TabSheet48", "Remote Setting");
    TabSheet49 = sheet("TabSheet49", "Realtime Monitor");
    TabSheet50 = sheet("TabSheet50", "NITParameters ");
    TabSheet51 = sheet("TabSheet51", "PID Pass");
    TabSheet1 = sheet("TabSheet1", "Prg Backup");

    BuildChannelSheet();
    // The sheets get a function and not an address: each call asks for the current selection and,
    // through Unit(), drops what the page kept of another unit.
    Settings = new TeleMuxSettingsSheet([this] { return Unit(); }, TabSheet48);
    (new QVBoxLayout(TabSheet48))->addWidget(Settings);
    BuildMonitorSheet();
    Nit = new TeleMuxNitSheet([this] { return Unit(); }, TabSheet50);
    (new QVBoxLayout(TabSheet50))->addWidget(Nit);
    PidPass = new TeleMuxPidPassSheet([this] { return Unit(); }, TabSheet51);
    (new QVBoxLayout(TabSheet51))->addWidget(PidPass);
    fmSparePrg1 = new TfmSparePrg([this] { return Unit(); }, TabSheet1);
    (new QVBoxLayout(TabSheet1))->addWidget(fmSparePrg1);
    builtLooks_ = ShowAsBuiltForAnotherUnit(views_, {.layout = {BitBtn58, BitBtn57, btnD47ChRefresh, BitBtn60, BitBtn59}});
    // Added once the sheets exist, because the callbacks reach into them when views_ is blanked.
    settingsLooks_ = views_.Add([this] { Settings->ForgetUnit(); });
    // The backups are the last unit's: neither shown nor sent as this one's.
    backupList_ = views_.Add([this] { fmSparePrg1->Entries().Clear(); }, fmSparePrg1->ReadMarks());
    // Set before the signal is connected, so the first tab change already knows which tab is being
    // left.
    shownSheet_ = PageControl13->currentWidget();
    ConnectGuarded(PageControl13, &QTabWidget::currentChanged, this, [this](int) { InnerPageChanged(); });
}

void TfmTeleMuxPage::InnerPageChanged()
{
    QWidget* now = PageControl13->currentWidget();
    // The signal names only the new tab, so shownSheet_ supplies the old one. The monitor hears
    // Hidden only when its own tab was in front.
    if (shownSheet_ == TabSheet49 && now != TabSheet49)
        rate_->Hidden(Host(), *this);
    // Updated before the new sheet is told it is shown, so a further tab change from there starts
    // from the right sheet.
    shownSheet_ = now;
    if (now == TabSheet48)
        Settings->TabSheet48Show(Host().SelectedOnline());
    if (now == TabSheet49)
        rate_->Shown(Host(), *this);
}

void TfmTeleMuxPage::TimerTick(MainTimer timer)
{
    if (timer == MainTimer::Timer2)
        rate_->Tick(Host().SelectedUnit());
}

TfmTeleMuxPage::~TfmTeleMuxPage() = default;

void TfmTeleMuxPage::BuildChannelSheet()
{
    TreeView8 = NewTeleTree("TreeView8", "Input Information");
    TreeView9 = NewTeleTree("TreeView9", "Output Information");
    // The nodes are built before the tree signals are connected; TreeView8Click and TreeView9Click
    // use buttons that are created further down.
    ResetChannelNodes(TreeView8);
    ResetChannelNodes(TreeView9);
    BitBtn58 = NamedButton(nullptr, "BitBtn58", "Input Ch");
    btnD47WholeRefresh = NamedButton(nullptr, "btnD47WholeRefresh", "Input");
    BitBtn61 = NamedButton(nullptr, "BitBtn61", " Output");
    btnD47ChRefresh = NamedButton(nullptr, "btnD47ChRefresh", "Refreash Ch");
    // TreeView9Click enables it once a channel node is current.
    btnD47ChRefresh->setEnabled(false);
    BitBtn57 = NamedButton(nullptr, "BitBtn57", "Select");
    BitBtn60 = NamedButton(nullptr, "BitBtn60", "Delete");
    BitBtn59 = NamedButton(nullptr, "BitBtn59", "Edit");
    btnModifCA = NamedButton(nullptr, "btnModifCA", "ModifCA");
    lvInCa = NewCaView("lvInCa");
    lvOutCa = NewCaView("lvOutCa");
    edtText2OutMuxTimeout = NamedEdit(nullptr, "edtText2OutMuxTimeout", 0, QStringLiteral("20"));
    Label48 = NamedLabel(nullptr, "Label48");
    Label48->setVisible(false);

    // Creates the radio buttons and stores them through the addresses of the members, so the two
    // arrays must name the same buttons in the same order.
    const auto layers = [](std::array<QRadioButton**, 3> buttons, std::array<const char*, 3> names) {
        auto* row = new QHBoxLayout;
        for (int i = 0; i < 3; ++i) {
            *buttons[std::size_t(i)] = Named(new QRadioButton(QStringLiteral("Layer%1").arg(i + 1)), names[std::size_t(i)]);
            row->addWidget(*buttons[std::size_t(i)]);
        }
        return row;
    };
    QHBoxLayout* inLayers = layers({&RadioButton85, &RadioButton86, &RadioButton87},
                                   {"RadioButton85", "RadioButton86", "RadioButton87"});
    QHBoxLayout* outLayers = layers({&RadioButton88, &RadioButton89, &RadioButton90},
                                    {"RadioButton88", "RadioButton89", "RadioButton90"});

    // Entries 0 to 3 belong to the input side and 4 to 7 to the output side. caGrid(first) picks
    // the half, and caEdits keeps the same order.
    const char* caNames[] = {"edtTeleMulInputEmmPid1",       "edtTeleMulInputEmmPid2",
                             "edtTeleMulInputCaSystemId1",   "edtTeleMulInputCaSystemId2",
                             "edtTeleMulOutputEmmPid1",      "edtTeleMulOutputEmmPid2",
                             "edtTeleMulOutputCaSystemId1",  "edtTeleMulOutputCaSystemId2"};
    const char* caLabels[] = {"EMM PID1:0x   ", "EMM PID2:0x   ", "CA System ID1:0x", "CA System ID2:0x"};
    const auto caGrid = [&](int first) {
        auto* grid = new QGridLayout;
        for (int i = 0; i < 4; ++i) {
            QLineEdit* edit = NamedEdit(nullptr, caNames[first + i]);
            edit->setEnabled(false);
            caEdits[std::size_t(first + i)] = edit;
            // Two label and edit pairs share a row: i = 3 gives row 1, with the label in column 2
            // and the edit in column 3.
            grid->addWidget(new QLabel(QString::fromLatin1(caLabels[i])), i / 2, (i % 2) * 2);
            grid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        }
        return grid;
    };

    auto* left = new QVBoxLayout;
    left->addWidget(TreeView8, 1);
    left->addLayout(inLayers);
    left->addWidget(lvInCa);
    left->addLayout(caGrid(0));
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton* b : {BitBtn58, btnD47WholeRefresh, BitBtn57, BitBtn61, btnD47ChRefresh, BitBtn60, BitBtn59,
                           btnModifCA})
        middle->addWidget(b);
    middle->addWidget(new QLabel(QStringLiteral("Time Out(Second)  ")));
    middle->addWidget(edtText2OutMuxTimeout);
    middle->addWidget(Label48);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(TreeView9, 1);
    right->addLayout(outLayers);
    right->addWidget(lvOutCa);
    right->addLayout(caGrid(4));
    auto* trees = new QHBoxLayout(TabSheet47);
    trees->addLayout(left, 1);
    trees->addLayout(middle);
    trees->addLayout(right, 1);

    ConnectGuarded(BitBtn58, &QPushButton::clicked, this, [this] { BitBtn58Click(); });
    ConnectGuarded(btnD47WholeRefresh, &QPushButton::clicked, this, [this] { btnD47WholeRefreshClick(); });
    ConnectGuarded(BitBtn61, &QPushButton::clicked, this, [this] { BitBtn61Click(); });
    ConnectGuarded(btnD47ChRefresh, &QPushButton::clicked, this, [this] { btnD47ChRefreshClick(); });
    ConnectGuarded(BitBtn57, &QPushButton::clicked, this, [this] { BitBtn57Click(); });
    ConnectGuarded(BitBtn60, &QPushButton::clicked, this, [this] { BitBtn60Click(); });
    ConnectGuarded(BitBtn59, &QPushButton::clicked, this, [this] { BitBtn59Click(); });
    ConnectGuarded(btnModifCA, &QPushButton::clicked, this, [this] { btnModifCAClick(); });
    // This signal also comes for keyboard moves and for setCurrentItem, so the buttons follow a
    // choice made by code, including the cleared one of ResetChannelNodes.
    ConnectGuarded(TreeView8, &QTreeWidget::currentItemChanged, this, [this] { TreeView8Click(); });
    ConnectGuarded(TreeView9, &QTreeWidget::currentItemChanged, this, [this] { TreeView9Click(); });
    const std::pair<QRadioButton*, std::pair<QTreeWidget*, int>> layerButtons[] = {
        {RadioButton85, {TreeView8, 1}}, {RadioButton86, {TreeView8, 2}}, {RadioButton87, {TreeView8, 3}},
        {RadioButton88, {TreeView9, 1}}, {RadioButton89, {TreeView9, 2}}, {RadioButton90, {TreeView9, 3}}};
    for (const auto& [button, target] : layerButtons) {
        const auto [tree, layer] = target;
        ConnectGuarded(button, &QRadioButton::toggled, this, [tree, layer](bool on) {
            // A change of layer toggles two buttons, one off and one on; only the one going on
            // switches the tree.
            if (on)
                ShowTreeLayer(tree, layer);
        });
    }
    // textEdited comes only from typing, so the setText in LoadCaptions does not write the timeout
    // back.
    ConnectGuarded(edtText2OutMuxTimeout, &QLineEdit::textEdited, this, [](const QString& text) {
        bool ok = false;
        const int seconds = text.trimmed().toInt(&ok);
        // The clamp keeps the product inside an int: the largest accepted value is 2147483
        // seconds. A negative number becomes 0, and text that is no number leaves the timeout as
        // it was.
        if (ok)
            RunningPageTimeouts().out2TextMuxTimeoutMs = std::clamp(seconds, 0, INT_MAX / 1000) * 1000;
    });
}

void TfmTeleMuxPage::BuildMonitorSheet()
{
    Chart2 = Named(new TChartView, "Chart2");
    Chart2->setTitle(QStringLiteral("BitRate"));
    Chart2->bottomAxis()->setRange(0, 25);
    Chart2->leftAxis()->setRange(-5, 120);
    FastLineSeries1 = new ChartSeries;
    Chart2->addSeries(FastLineSeries1);
    const auto readOnly = [](const char* name) {
        QLineEdit* edit = NamedEdit(nullptr, name);
        edit->setReadOnly(true);
        return edit;
    };
    Edit117 = readOnly("Edit117");
    Edit116 = readOnly("Edit116");
    Edit118 = readOnly("Edit118");
    auto* values = new QHBoxLayout;
    for (QLineEdit* e : {Edit117, Edit116, Edit118})
        values->addWidget(e);
    auto* column = new QVBoxLayout(TabSheet49);
    column->addWidget(Chart2, 1);
    column->addLayout(values);
    // Unlike the single-output page, this tab polls only an online unit and
    // leaves an empty chart behind.
    rate_ = std::make_unique<MuxRateMonitor>(MuxRateView{Chart2, FastLineSeries1, Edit117, Edit116, Edit118},
                                             MuxRateTabRules{.onlyWhenOnline = true, .hideClears = true});
}

void TfmTeleMuxPage::LoadCaptions()
{
    // The first showing of the main window: the sheet's lists and the
    // backup sheet's tab out of sight.
    Settings->FillIntervalLists();
    Settings->InitTeleMuxPortCombos();
    // Hides only the tab: the sheet stays in place, and the callback that empties its list for
    // another unit still works.
    PageControl13->setTabVisible(PageControl13->indexOf(TabSheet1), false);
    // Whole seconds, rounded down, replacing the 20 the edit was built with.
    edtText2OutMuxTimeout->setText(QString::number(RunningPageTimeouts().out2TextMuxTimeoutMs / 1000));
}

void TfmTeleMuxPage::RunHook(PageHook hook, const QString& /*path*/)
{
    switch (hook) {
    case PageHook::ReadTeleTextIdentity:
        // Has to come before the word is kept: following a new unit empties format_, so in the
        // other order the next call of Unit() would wipe the word just stored.
        FollowSelectedUnit();
        KeepFormat(Host().TeleTextIdentityWord());
        break;
    case PageHook::ResetTeleMuxPage: ResetTeleMuxPage(); break;
    case PageHook::UnitReplaced:
    case PageHook::UnitRestarted:
        // Started afresh, as for another unit.
        unitKey_.clear();
        // The emptied key equals no address, so FollowSelectedUnit inside this call clears the
        // tables and flags even when the address has not changed.
        ResetTeleMuxPage();
        break;
    case PageHook::ReadTeleMuxInputs:
        FollowSelectedUnit();
        // Output programs are removed first; ReadTeleMuxInputs brings them back through
        // BitBtn61Click, as far as the channels answer.
        for (int ch = 1; ch <= kTeleChannels; ++ch)
            qDeleteAll(GetChannelNode(TreeView9, ch)->takeChildren());
        ReadTeleMuxInputs();
        break;
    default: break;
    }
}

// Follows the selection before giving out the address, so a caller does not send to a new unit
// with the tables of the old one.
SelectedNode TfmTeleMuxPage::Unit()
{
    FollowSelectedUnit();
    return Host().SelectedUnit();
}

// Compares the selected address and port with the last ones seen and, on a change, drops the
// tables, CA lists, read flags, format and trees. For the same address it returns early, so
// calling it often costs little.
void TfmTeleMuxPage::FollowSelectedUnit()
{
    const SelectedNode unit = Host().SelectedUnit();
    const std::string key = unit.ip + ':' + std::to_string(unit.port);
    if (key == unitKey_)
        return;
    // Stored before the clearing, so a call that comes back here from one of the callbacks below
    // finds the key equal and returns.
    unitKey_ = key;
    std::memset(inTables_.get(), 0, sizeof(Tables));
    std::memset(outTables_.get(), 0, sizeof(Tables));
    inCa_ = {};
    outCa_ = {};
    // The zeroed tables look like valid empty ones; these flags are what keeps them from being
    // routed or edited.
    outRead_.fill(false);
    inRead_.fill(false);
    format_.reset();
    lvInCa->clear();
    lvOutCa->clear();
    ResetChannelNodes(TreeView8);
    ResetChannelNodes(TreeView9);
    // After the trees: their emptied choice no longer steers the buttons.
    views_.Blank();
}

void TfmTeleMuxPage::KeepFormat(std::optional<std::uint32_t> word)
{
    // A failed read keeps the earlier word of the same unit; only FollowSelectedUnit empties
    // format_.
    if (word)
        format_ = *word;
}

void TfmTeleMuxPage::RefreshFormat()
{
    // Unit() may empty format_ for a new selection, so it runs before the word is asked for and
    // kept.
    const SelectedNode unit = Unit();
    KeepFormat(ReadTeleTextIdentityWord(unit.ip, unit.port));
}

void TfmTeleMuxPage::ResetChannelNodes(QTreeWidget* tree)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // The node chosen before went with the old nodes: none is chosen now.
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    // takeChildren detaches the nodes and leaves them to the caller, who has to delete them.
    qDeleteAll(root->takeChildren());
    for (int c = 1; c <= kTeleChannels; ++c)
        AddTreeNode(CatalogText(MsgId::Ch) + QString::number(c), root, kTeleChannelImage, 0);
    root->setExpanded(true);
}

void TfmTeleMuxPage::ResetTeleMuxPage()
{
    FollowSelectedUnit();
    for (QLineEdit* edit : caEdits)
        edit->clear();
    // FollowSelectedUnit does nothing for an unchanged address, so the trees are emptied here for
    // that case.
    ResetChannelNodes(TreeView8);
    ResetChannelNodes(TreeView9);
    Settings->Reset();
    Nit->Reset();
    PidPass->Reset();
    // An offline unit gets no list requests, and the page stays empty.
    if (Host().SelectedOnline())
        ReadTeleMuxInputs();
}

// Deletes the channel's program nodes and builds new ones from the table. A pointer to a program
// node does not survive this call, so callers that go on afterwards keep the channel and program
// number and look the node up again.
void TfmTeleMuxPage::ShowChannelList(QTreeWidgetItem* channelNode, const ProgramTable& table, int filter)
{
    qDeleteAll(channelNode->takeChildren());
    FillTeleChProgramNodes(table, channelNode, ChannelNumberOf(channelNode), filter);
    channelNode->setExpanded(true);
}

void TfmTeleMuxPage::ReadTeleMuxInputs()
{
    // Reads the format and the outputs before the inputs.
    BitBtn61Click();
    Host().ShowDevVersion();
    const SelectedNode unit = Unit();
    std::vector<std::uint8_t> buffer(kTeleListCapacity);
    for (int ch = 1; ch <= kTeleChannels; ++ch) {
        // This reading uses request 0x23 and one parser whatever format_ holds; the reading of a
        // single channel uses 0x03 and goes by the format.
        const int n = ReadMultiPacket3(unit.ip, kTeleFamily, 0x23, std::uint8_t(ch), buffer.data(), kTeleListCapacity,
                                       timings_.pageOpenMs);
        // The first channel without an answer ends the loop. When channel 2 fails, channel 1 stays
        // read, and the flags from index 1 on become false.
        if (n <= 0) {
            // The channels behind it were not read in this refresh either.
            std::fill(inRead_.begin() + (ch - 1), inRead_.end(), false);
            break;
        }
        ProgramTable& table = (*inTables_)[std::size_t(ch - 1)];
        ParseProgramList(ReplyBytes(buffer.data(), std::size_t(n)), table, inCa_[std::size_t(ch - 1)]);
        inRead_[std::size_t(ch - 1)] = true;
        ShowChannelList(GetChannelNode(TreeView8, ch), table, kAllPrograms);
    }
    // The view holds one channel's list at a time; channel 1 is shown here, and choosing a node in
    // the tree switches it.
    ShowCaSystemList(inCa_[0], lvInCa);
}

void TfmTeleMuxPage::BitBtn58Click()
{
    RefreshFormat();
    QTreeWidgetItem* node = TreeView8->currentItem();
    if (!IsChannelNode(node)) {
        WarnTele(MsgId::PleaseSelectChannelNumber, this);
        return;
    }
    const int ch = ChannelNumberOf(node);
    const int timeoutMs = RunningPageTimeouts().out2TextMuxTimeoutMs;
    // The monitor leaves the unit alone while its long list comes in.
    Host().SetTeleTextProbeAllowed(false);
    // The destructor allows the probe again on every way out, an exception from the long read
    // included.
    struct ProbeBack {
        TMainPageHost& host;
        ~ProbeBack() { host.SetTeleTextProbeAllowed(true); }
    } probeBack{Host()};
    TfrmProgress progress(this);
    progress.setTickIntervalMs(timings_.progressTickMs);
    // With a timeout of 20000 ms the two numbers are 30 and 21000, so the second stays a second
    // above the wait of the read itself.
    RunLongRefresh(progress, Label48, timeoutMs / 1000 + 10, timeoutMs + 1000, [this, ch] { ReadTeleInputChannel(ch); });
}

// Reads one input channel in the form the format asks for, inside the progress dialog. Without an
// answer the table and the tree keep their contents, while inRead_ drops to false.
void TfmTeleMuxPage::ReadTeleInputChannel(int ch)
{
    RefreshFormat();
    const SelectedNode unit = Unit();
    // Looked up after Unit(), which may have rebuilt the tree for a new selection.
    QTreeWidgetItem* node = GetChannelNode(TreeView8, ch);
    ProgramTable& table = (*inTables_)[std::size_t(ch - 1)];
    CaSystemList& ca = inCa_[std::size_t(ch - 1)];
    const int timeoutMs = RunningPageTimeouts().out2TextMuxTimeoutMs;
    std::vector<std::uint8_t> buffer(kTeleListCapacity);
    int n = 0;
    // Leaves before the flag is touched, so an earlier reading of this channel still counts.
    if (!format_ || !KnownTeleFormat(*format_)) {
        ShowMessage(CatalogFormat(MsgId::FmtTeleFormatUnknown, ch), this);
        return;
    }
    // Format 0 sends one plain datagram and takes one reply; formats 1 and 2 gather a list that
    // may span several packets.
    if (*format_ == 0) {
        buffer[0] = 0x47;
        buffer[1] = kTeleFamily;
        buffer[2] = 0x03;
        buffer[3] = static_cast<std::uint8_t>(ch);
        n = UdpRequest(unit.ip, unit.port, buffer.data(), kTeleListCapacity, 4, timeoutMs);
        if (n > 0) {
            ByteReader reply(buffer.data(), std::size_t(n));
            ParseProgramListB(reply, table, ca);
        }
    } else {
        n = ReadMultiPacket3(unit.ip, kTeleFamily, 0x03, std::uint8_t(ch), buffer.data(), kTeleListCapacity, timeoutMs);
        if (n > 0) {
            const ReplyBytes reply(buffer.data(), std::size_t(n));
            *format_ == 1 ? ParseProgramListC(reply, table, ca) : ParseProgramList(reply, table, ca);
        } else {
            // The channel keeps what it showed; an empty one would look read.
            ShowMessage(CatalogFormat(MsgId::FmtChNotReadKeepsShown, ch), this);
        }
    }
    // After a failure the list can still be on show while the flag says it was not read;
    // BitBtn57Click then refuses to route from it.
    inRead_[std::size_t(ch - 1)] = n > 0;
    if (n > 0)
        ShowChannelList(node, table, kAllPrograms);
    ShowCaSystemList(ca, lvInCa);
}

void TfmTeleMuxPage::btnD47WholeRefreshClick()
{
    for (int ch = 1; ch <= kTeleChannels; ++ch) {
        // BitBtn58Click takes its channel from the current node, so each channel is made current
        // before its turn. Each one runs its own progress dialog.
        TreeView8->setCurrentItem(GetChannelNode(TreeView8, ch));
        BitBtn58Click();
    }
}

// Reads one output channel into its table and tree. With byFormat false, or no format known, it
// asks in the form of format 2. Without a reply it returns false and changes nothing, outRead_
// included, so the caller decides what the failure means for the flags.
bool TfmTeleMuxPage::ReadOutputChannel(int ch, bool byFormat)
{
    const SelectedNode unit = Unit();
    const std::uint32_t format = byFormat && format_ ? *format_ : 2;
    std::vector<std::uint8_t> buffer(kTeleListCapacity);
    int n = 0;
    if (format == 0) {
        const std::uint8_t request[] = {0x47, kTeleFamily, 0x08, std::uint8_t(ch), 0x00};
        std::copy(std::begin(request), std::end(request), buffer.begin());
        n = UdpRequest(unit.ip, unit.port, buffer.data(), kTeleListCapacity, 5, timings_.outputMs);
    } else {
        n = ReadMultiPacket4(unit.ip, kTeleFamily, 0x08, 0x00, std::uint8_t(ch), buffer.data(), kTeleListCapacity,
                             timings_.outputMs);
    }
    if (n <= 0)
        return false;
    ProgramTable& table = (*outTables_)[std::size_t(ch - 1)];
    CaSystemList& ca = outCa_[std::size_t(ch - 1)];
    const ReplyBytes reply(buffer.data(), std::size_t(n));
    if (format == 0) {
        ByteReader r(reply);
        ParseProgramListB(r, table, ca);
    } else if (format == 1) {
        ParseProgramListC(reply, table, ca);
    } else {
        ParseProgramList(reply, table, ca);
    }
    outRead_[std::size_t(ch - 1)] = true;
    // The filter limits the tree only. The table keeps the other records too, and
    // BuildTeleRouteTable needs them.
    ShowChannelList(GetChannelNode(TreeView9, ch), table, 1);
    return true;
}

void TfmTeleMuxPage::BitBtn61Click()
{
    RefreshFormat();
    if (!format_ || !KnownTeleFormat(*format_))
        return;  // a format the unit does not have reads nothing
    for (int ch = 1; ch <= kTeleChannels; ++ch) {
        // When channel 2 fails, channel 1 stays marked as read and the rest lose their mark.
        // RouteRefusal then blocks route changes until a full reading succeeds.
        if (!ReadOutputChannel(ch, true)) {
            // The channels behind it were not read in this refresh either:
            // they keep what they show, but it may no longer be the unit's.
            std::fill(outRead_.begin() + (ch - 1), outRead_.end(), false);
            break;
        }
    }
    ShowCaSystemList(outCa_[0], lvOutCa);
}

void TfmTeleMuxPage::btnD47ChRefreshClick()
{
    QTreeWidgetItem* node = TreeView9->currentItem();
    if (!IsChannelNode(node))
        return;
    const int ch = ChannelNumberOf(node);
    // This read always takes the newest list form.
    if (ReadOutputChannel(ch, false))
        ShowCaSystemList(outCa_[std::size_t(ch - 1)], lvOutCa);
}

void TfmTeleMuxPage::TreeView8Click()
{
    QTreeWidgetItem* node = TreeView8->currentItem();
    BitBtn58->setEnabled(IsChannelNode(node));
    BitBtn57->setEnabled(IsProgramNode(node));
    // ChannelOfNode gives 0 for a node of no channel; the view then keeps its list, and index -1
    // is not used.
    if (const int ch = ChannelOfNode(node))
        ShowCaSystemList(inCa_[std::size_t(ch - 1)], lvInCa);
}

void TfmTeleMuxPage::TreeView9Click()
{
    QTreeWidgetItem* node = TreeView9->currentItem();
    // Refreshing needs a channel node, editing and deleting need a program node, so the two kinds
    // are never enabled together.
    btnD47ChRefresh->setEnabled(IsChannelNode(node));
    BitBtn59->setEnabled(IsProgramNode(node));
    BitBtn60->setEnabled(IsProgramNode(node));
    if (const int ch = ChannelOfNode(node))
        ShowCaSystemList(outCa_[std::size_t(ch - 1)], lvOutCa);
}

QTreeWidgetItem* TfmTeleMuxPage::SelectedProgram(QTreeWidget* tree)
{
    // Runs before the current node is taken: a new selection empties the trees, so a node of the
    // former unit is not returned.
    FollowSelectedUnit();
    QTreeWidgetItem* node = tree->currentItem();
    if (IsProgramNode(node))
        return node;
    WarnTele(MsgId::PleaseSelectProgramNumber, this);
    return nullptr;
}

// Gives the reason why a route change cannot be sent, or an empty string when it can. The format
// is tested first because the number of slots depends on it, and the program must fit those slots
// to be a valid index into the table.
QString TfmTeleMuxPage::RouteRefusal(int channel, int program) const
{
    if (!format_)
        return CatalogText(MsgId::TeleRouteFormatUnknown);
    const int slotCount = TeleRouteSlots(*format_);
    if (slotCount == 0)
        return CatalogFormat(MsgId::FmtTeleRouteNoTable, *format_);
    // In format 0 index 31 is the last one accepted; index 32 is refused and named as program 33.
    if (program < 0 || program >= slotCount)
        return CatalogFormat(MsgId::FmtTeleRouteBeyondTable, program + 1, channel, slotCount);
    if (!std::all_of(outRead_.begin(), outRead_.end(), [](bool read) { return read; }))
        // The table goes out whole: a channel not read from this unit would
        // overwrite its routes with another unit's or with zeros.
        return CatalogText(MsgId::TeleRouteOutputsNotRead);
    return {};
}

// Sends a one-way notice of the change, without waiting for an answer. The flag picks 0x1A for a
// selected and 0x1B for a deleted program. The program index goes high byte first: 300 is sent as
// 0x01 0x2C. When the socket does not open, nothing is sent.
void TfmTeleMuxPage::SendRouteNotice(std::uint8_t flag, int channel, int program)
{
    const SelectedNode unit = Unit();
    const std::uint8_t notice[] = {kTeleFamily, std::uint8_t(flag ? 0x1A : 0x1B), std::uint8_t(channel),
                                   std::uint8_t(program >> 8), std::uint8_t(program)};
    CUdpSocket socket;
    if (socket.Open(unit.ip, unit.port))
        socket.Send(notice, int(sizeof notice));
    socket.Close();
}

// Switches one program's route on (flag 1) or off (flag 0) by sending the whole route table with a
// single byte changed. The node may come from either tree. The stored outputSelection changes only
// after the unit answered, so a failed request leaves the output table at its last reading.
bool TfmTeleMuxPage::SelectTeleProgram(std::uint8_t flag, QTreeWidgetItem* node)
{
    QTreeWidget* tree = node->treeWidget();
    const int ch = ChannelOfNode(node);
    const int p = ProgramDataOf(node);
    if (const QString refusal = RouteRefusal(ch, p); !refusal.isEmpty()) {
        ShowMessage(refusal, this);
        return false;
    }
    // Kept because the image changes before the request goes out; without an answer the old one is
    // put back.
    const int oldImage = NodeImage(node);
    SetNodeImage(node, kSelectedProgramImage);
    std::vector<std::uint8_t> route = BuildTeleRouteTable(*format_, *outTables_);
    const int slotCount = TeleRouteSlots(*format_);
    // Changes the copy to be sent, not the stored table. RouteRefusal has checked p against the
    // same slotCount, so the index is inside the table.
    route[std::size_t((ch - 1) * slotCount + p)] = flag;

    std::vector<std::uint8_t> buffer(kTeleRouteBuffer);
    std::vector<std::uint8_t> head{0x47, kTeleFamily, 0x06};
    // Formats 1 and 2 have two more head bytes: the table starts at offset 5 instead of 3, and the
    // copies and the length go by head.size().
    if (*format_ != 0)
        head.insert(head.end(), {0x08, 0x80});
    std::copy(head.begin(), head.end(), buffer.begin());
    std::copy(route.begin(), route.end(), buffer.begin() + std::ptrdiff_t(head.size()));
    const SelectedNode unit = Unit();
    const int n = UdpRequest(unit.ip, unit.port, buffer.data(), kTeleRouteBuffer, int(head.size() + route.size()),
                             timings_.routeMs);
    if (n > 0) {
        (*outTables_)[std::size_t(ch - 1)].programs[p].outputSelection = flag;
        std::vector<std::uint8_t> confirm(kTeleSmallBuffer);
        const std::uint8_t request[] = {0x47, kTeleFamily, 0x08, std::uint8_t(ch), 0x01};
        std::copy(std::begin(request), std::end(request), confirm.begin());
        UdpRequest(unit.ip, unit.port, confirm.data(), kTeleSmallBuffer, 5, timings_.routeMs);  // its reply says nothing we use
        WaitPainting(timings_.settleMs);
        // Moves the choice from a program to its channel, because the reading below deletes the
        // program nodes and keeps the channel nodes.
        TreeView9->setCurrentItem(GetChannelNode(TreeView9, ch));
        // The operator goes on with the program beside the one just changed.
        QTreeWidgetItem* parent = node->parent();
        const int at = parent->indexOfChild(node);
        // The next program, or the previous one at the end of the list; child() gives null outside
        // the range. For the last of three programs this is the second, and for a single program
        // there is none.
        QTreeWidgetItem* sibling = parent->child(at + 1) ? parent->child(at + 1) : parent->child(at - 1);
        // The number is kept instead of the pointer, since BitBtn61Click may delete the sibling's
        // node.
        const std::optional<int> next = sibling ? std::optional<int>(ProgramDataOf(sibling)) : std::nullopt;
        BitBtn61Click();  // may replace the node's tree
        if (next)
            if (QTreeWidgetItem* again = GetPrgNode(tree, ch, *next))
                tree->setCurrentItem(again);
        tree->setFocus();
    } else {
        SetNodeImage(node, oldImage);
        ShowMessage(CatalogText(MsgId::RouteChangeNotAnswered), this);
    }
    // Goes out whether or not the unit answered. It uses ch and p taken at the start, because the
    // node may be deleted by now.
    SendRouteNotice(flag, ch, p);
    return n > 0;
}

void TfmTeleMuxPage::BitBtn57Click()
{
    QTreeWidgetItem* node = SelectedProgram(TreeView8);
    if (!node)
        return;
    // The index is valid because SelectedProgram returned a program node, which belongs to a
    // channel numbered from 1.
    if (!inRead_[std::size_t(ChannelOfNode(node) - 1)]) {
        ShowMessage(CatalogText(MsgId::ProgramRecordNotRead), this);
        return;
    }
    SelectTeleProgram(1, node);
}

void TfmTeleMuxPage::BitBtn60Click()
{
    QTreeWidgetItem* node = SelectedProgram(TreeView9);
    if (!node)
        return;
    // The same program in the input tree, whose image has to follow the deletion. It is null when
    // that tree does not list the program.
    QTreeWidgetItem* input = GetPrgNode(TreeView8, ChannelOfNode(node), ProgramDataOf(node));
    const int oldImage = input ? NodeImage(input) : 0;
    if (input)
        SetNodeImage(input, kUnselectedProgramImage);
    // The input image was changed ahead of the request, so a refusal or a missing answer puts it
    // back.
    if (!SelectTeleProgram(0, node) && input)
        SetNodeImage(input, oldImage);
}

void TfmTeleMuxPage::BitBtn59Click()
{
    QTreeWidgetItem* node = SelectedProgram(TreeView9);
    if (!node)
        return;
    const int ch = ChannelOfNode(node);
    const int p = ProgramDataOf(node);
    const ProgramTable& table = (*outTables_)[std::size_t(ch - 1)];
    if (!outRead_[std::size_t(ch - 1)]) {
        // The channel's list did not come: the record shown is no reading of the unit.
        ShowMessage(CatalogText(MsgId::ProgramRecordNotRead), this);
        return;
    }
    // The count is capped at kMaxPrograms because it is a field of the parsed list, while the
    // index must stay inside the programs array.
    if (!format_ || !KnownTeleFormat(*format_) || p < 0 ||
        p >= int(std::min<std::uint32_t>(table.programCount, kMaxPrograms)))
        return;
    // A copy is edited. The stored table is not changed here and takes the new values from the
    // reading at the end.
    ProgramRecord record = table.programs[p];
    if (!ShowProgramInfo3(record))
        return;
    std::vector<std::uint8_t> datagram(kTeleSmallBuffer, 0xFF);
    // The packer writes behind the 8 head bytes, into a span that ends with the buffer, and a
    // negative result means the program does not fit.
    const std::span<std::uint8_t> tlvSpace(datagram.data() + kTeleEditHead, datagram.size() - kTeleEditHead);
    const int tlv = *format_ == 2 ? PackProgramTlvCa2(record, tlvSpace) : PackProgramTlvCa(record, tlvSpace);
    if (tlv < 0) {
        ShowMessage(CatalogText(MsgId::ProgramDoesNotFitDatagram), this);
        return;
    }
    // Counts the two bytes after the length field as well as the packed program. With 100 packed
    // bytes the field holds 102, and the datagram is 102 + 6 = 108 bytes, the head of 8 plus 100.
    const int length = tlv + 2;
    const std::uint8_t head[kTeleEditHead] = {0x47, kTeleFamily, 0x07, std::uint8_t(record.channel),
                                              std::uint8_t(length >> 8), std::uint8_t(length), 0x00,
                                              std::uint8_t(record.index + 1)};
    std::copy(std::begin(head), std::end(head), datagram.begin());
    const SelectedNode unit = Unit();
    UdpRequest(unit.ip, unit.port, datagram.data(), kTeleSmallBuffer, length + 6, timings_.programWriteMs);
    // The program node is about to be deleted by the reading, so its channel becomes the current
    // node first.
    TreeView9->setCurrentItem(GetChannelNode(TreeView9, ch));
    // The outputs are read again, so the page shows what the unit reports after the edit and not
    // what was typed.
    BitBtn61Click();
}

void TfmTeleMuxPage::btnModifCAClick()
{
    FollowSelectedUnit();
    // A program node serves as well as its channel node; 0 means that neither is chosen.
    const int ch = ChannelOfNode(TreeView9->currentItem());
    if (ch == 0)
        return;
    // Editing starts from the stored CA list, so that list must be a reading of this unit.
    if (!outRead_[std::size_t(ch - 1)]) {
        ShowMessage(CatalogFormat(MsgId::FmtChCaListNotRead, ch), this);
        return;
    }
    const SelectedNode unit = Unit();
    EditCaList(0x47, kTeleFamily, 0x07, unit.ip, unit.port, std::uint8_t(ch), lvOutCa, outCa_[std::size_t(ch - 1)]);
}

}  // namespace vek
