/*
 * Runs the pages of a multiplexer with twelve input channels and two outputs, A and B: program
 * routing, output parameters, PID pass lists, rates and the NIT. The constructors prepare the
 * exchanges; controls and program tables come at first use, and BindItems then joins the two. A
 * routing click reads the unit's route table, changes one byte, writes the table, reads it again
 * and only then updates the trees. inputTables_ and outputTables_ hold the lists behind the trees,
 * at channel minus one. workedTree_ remembers which tree Cancel Program and Modify Program refer
 * to.
 */
#include "devices/mux/TfmMul12In2Out.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/MuxItemText.h"
#include "core/PidPassTable.h"
#include "devices/mux/FourOutMuxTimeout.h"
#include "devices/mux/Mux60Trees.h"
#include "devices/mux/MuxItemExchange.h"
#include "editors/PidPass2OutList.h"
#include "editors/TfmNIT.h"
#include "editors/TransparentTransmitBinding.h"
#include "frames/ReadGate.h"
#include "frames/TreeImages.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/ItemData.h"
#include "widgets/LineChart.h"
#include "widgets/NamedWidgets.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/ProgramInfo.h"
#include "widgets/TIPEdit.h"
#include "widgets/TfmMonitor2Out.h"
#include "widgets/TreeHelpers.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr int kMul12PidMappingTimeoutMs = 200;
constexpr int kMul12MonitorTimeoutMs = 200;
constexpr int kMul12MonitorBuffer = 1024;
constexpr int kMul12PidPassTimeoutMs = 500;
// The unit's answer to a program edit is not used: the next list read shows it.
constexpr int kMul12ProgramEditTimeoutMs = 1;
constexpr int kMul12ProgramEditBuffer = 8192;

// 47 60 13 n reads the list of input n, 47 60 12 n count items writes it.
ListExchange Mul12PidPassExchange(u8 type, int inputs, int timeoutMs)
{
    // A list is one count byte followed by items of 5 bytes, so item k starts at 1 + 5k: the third
    // item lies at offset 11, and a list of three takes 16 bytes.
    return {.getRequest = {0x47, type, 0x13},
            .setHeader = {0x47, type, 0x12},
            .layout = {.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 5, .maxItems = std::size_t(kMaxPidPassItems)},
            .firstChannel = 1,
            .lastChannel = inputs,
            .replyData = 1024,
            .getTimeoutMs = timeoutMs,
            .setTimeoutMs = timeoutMs};
}

// Items of this unit type; A and B side by side.
struct Mul12OutputItemNumbers {
    std::uint16_t bitrate, streamId, sdt, nit;
};
// Index 0 is output A and index 1 output B, as in output and outputItems_. The bitrate of A is
// item 1 and that of B item 2.
constexpr Mul12OutputItemNumbers kMul12OutputItems[2] = {{1, 3, 11, 9}, {2, 4, 12, 10}};
struct Mul12IpOutItemNumbers {
    std::uint16_t on, address, port;
};
// The same indexing as above: the address of A is item 14, that of B item 17.
constexpr Mul12IpOutItemNumbers kMul12IpOutItems[2] = {{13, 14, 15}, {16, 17, 18}};

BoundField Mul12AddressText(TIPEdit* edit)
{
    return Coded(
        0, kMuxAddressTextSize,
        [edit](std::span<const std::uint8_t> text) {
            // The parse starts from the fields the edit holds, so parts the text does not reach
            // keep their values. That is why Unknown below zeroes them.
            std::array<int, 4> fields{};
            for (int i = 0; i < 4; ++i)
                fields[std::size_t(i)] = edit->GetField(i);
            ParseMuxAddressText(text, fields);
            for (int i = 0; i < 4; ++i)
                edit->SetField(i, fields[std::size_t(i)]);
        },
        [edit](std::span<std::uint8_t> text) {
            const auto bytes =
                FormatMuxAddressText({edit->GetField(0), edit->GetField(1), edit->GetField(2), edit->GetField(3)});
            std::copy(bytes.begin(), bytes.end(), text.begin());
        })
        // As built: a text that stops short then fills the rest with zeros, not another unit's fields.
        .Unknown([edit] {
            edit->SetIP(0);  // the shown fields
            for (int i = 0; i < 4; ++i)
                edit->SetField(i, 0);  // the stored ones, should a field not have been left yet
        });
}

// The check box is left out on purpose of the rule here: it must stay usable, or a closed row
// could not be opened again.
void OpenIpOutRow(const TfmMul12In2Out::IpOutControls& c, bool on)
{
    // The casts give the braced list a single element type; without them the loop's range could
    // not be deduced.
    for (QWidget* w : {c.pnlIp, static_cast<QWidget*>(c.lblPort), static_cast<QWidget*>(c.edtPort),
                       static_cast<QWidget*>(c.address)})
        w->setEnabled(on);
}

QTreeWidget* Mul12Tree(const char* name)
{
    auto* tree = Named(new QTreeWidget, name);
    tree->setHeaderHidden(true);
    return tree;
}

// Leaves one root with the nodes CH1 to CH12, each given its channel number as data. clear()
// deletes the old items, so node pointers taken from this tree before the call are dead after it.
void Mul12RebuildTree(QTreeWidget* tree, const QString& rootText)
{
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {rootText});
    SetNodeImage(root, 0);
    for (int channel = 1; channel <= TfmMul12In2Out::kChannels; ++channel)
        AddTreeNode(QStringLiteral("CH%1").arg(channel), root, kTwoOutputChannelImage, channel);
    root->setExpanded(true);
}

// Tests for the shape Mul12RebuildTree leaves. RefreshOutput relies on it before it looks for
// channel nodes and the root.
bool Mul12HasChannelNodes(const QTreeWidget* tree)
{
    return tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == TfmMul12In2Out::kChannels;
}

// The sibling step places after (or before) node; nullptr past either end.
// The route byte the table holds for program index of input (from 1); nothing
// when the table has no such byte.
std::optional<u8> RouteHeld(const std::vector<u8>& table, int input, int index)
{
    // Checked before the subtraction below: as an unsigned number, input 0 would wrap to a huge
    // offset.
    if (input < 1 || input > TfmMul12In2Out::kChannels || index < 0 || index >= int(kRouteRowBytes))
        return std::nullopt;
    // The table holds one row for each input and one byte for each program. Input 3, index 5 is
    // the byte at 2 * kRouteRowBytes + 5.
    const std::size_t at = std::size_t(input - 1) * kRouteRowBytes + std::size_t(index);
    // A table with fewer than twelve full rows ends before some inputs, so the offset is also held
    // against the real size.
    if (at >= table.size())
        return std::nullopt;
    return table[at];
}

// The node must have a parent, as program nodes do. child() gives nullptr for an index out of
// range, so step -1 from the first node and step 1 from the last both end there.
QTreeWidgetItem* Mul12Sibling(QTreeWidgetItem* node, int step)
{
    QTreeWidgetItem* parent = node->parent();
    return parent->child(parent->indexOfChild(node) + step);
}

}  // namespace

// Uses the default Variant and hands BuildPages over for later. The constructor below does not
// call BuildContent, so a class built on that one has to do so itself.
TfmMul12In2Out::TfmMul12In2Out(QWidget* owner) : TfmMul12In2Out(owner, Variant{})
{
    BuildContent([this] { BuildPages(); });
}

// Sets up the exchanges only. No control exists yet, so fields and Set buttons are joined to them
// in BindItems.
TfmMul12In2Out::TfmMul12In2Out(QWidget* owner, Variant variant)
    : TfmDev(owner), pidMapping_(*this, [variant] {
          // The exchange is made from the parameter, not from variant_, which gets its value only
          // in the constructor's body.
          SliceExchange e = UnitFlag(variant.type, 0x0A);
          e.port = BlockExchange::Port::SelectedUnit;
          e.timeoutMs = kMul12PidMappingTimeoutMs;
          return e;
      }()),
      pidPassLists_(std::make_unique<ItemListBinding>(
          *this, Mul12PidPassExchange(variant.type, variant.pidPassInputs, kMul12PidPassTimeoutMs)))
{
    setObjectName(QStringLiteral("fmMul12In2Out"));
    variant_ = variant;
    DevType = variant.type;
    const u8 type = variant.type;
    for (int i = 0; i < 2; ++i) {
        // The braces fill the members in their declared order, so bitrate, stream ID, SDT and NIT
        // must keep this sequence. The last argument is the item's size in bytes: 4, 4, 1 and 1.
        const Mul12OutputItemNumbers& o = kMul12OutputItems[i];
        outputItems_[std::size_t(i)].reset(new OutputItems{
            SliceBinding(*this, MuxItem(type, o.bitrate, 4)), SliceBinding(*this, MuxItem(type, o.streamId, 4)),
            SliceBinding(*this, MuxItem(type, o.sdt, 1)), SliceBinding(*this, MuxItem(type, o.nit, 1))});
        const Mul12IpOutItemNumbers& p = kMul12IpOutItems[i];
        // Switch, address text and port, in this order. These items take the echo timeout, which
        // SetItemTimeouts also sets apart from the others.
        ipOutItems_[std::size_t(i)].reset(new IpOutItems{
            SliceBinding(*this, MuxItem(type, p.on, 1, kMuxEchoItemTimeoutMs)),
            SliceBinding(*this, MuxItem(type, p.address, kMuxAddressTextSize, kMuxEchoItemTimeoutMs)),
            SliceBinding(*this, MuxItem(type, p.port, 4, kMuxEchoItemTimeoutMs))});
    }
}

// Defined here, where the types behind the unique_ptr members are complete.
TfmMul12In2Out::~TfmMul12In2Out() = default;

void TfmMul12In2Out::BuildPages()
{
    // The program tables (over a megabyte) wait with the controls for the
    // frame's first showing.
    for (std::size_t i = 0; i < kChannels; ++i) {
        inputTables_[i] = std::make_unique<ProgramTable>();
        outputTables_[i] = std::make_unique<ProgramTable>();
    }
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    tbsChunnelData = Named(new QWidget, "tbsChunnelData");
    tbsRemoteParameters = Named(new QWidget, "tbsRemoteParameters");
    tbsPidTransparentTransport = Named(new QWidget, "tbsPidTransparentTransport");
    tbsRealTimeData = Named(new QWidget, "tbsRealTimeData");
    tbsNitTable = Named(new QWidget, "tbsNitTable");
    BuildChannelPage();
    BuildParametersPage();
    fmPidPass = new TfmPidPass2Out(tbsPidTransparentTransport);
    (new QVBoxLayout(tbsPidTransparentTransport))->addWidget(fmPidPass);
    // The twelve-input unit labels the input range by its inputs, though its
    // lists hold inputs 1..8 only.
    fmPidPass->EditEntryHook = [this](TTransparentTransmitEntry& entry) {
        return EditPidPass2OutEntry(
            this, entry, {.inputs = kPidPass2OutInputs, .decimalInput = false, .caption = {}, .rangeLabel = QStringLiteral("(1~12)")});
    };
    // The page's own handlers are cut first, so that a click runs only this frame's Get or Set.
    // The order matters: disconnect drops every receiver of the signal and would take the new
    // connections along if it came after them.
    QPushButton* getPidPass = fmPidPass->btnGetTransparentTransmitTable;
    QPushButton* setPidPass = fmPidPass->btnSetTransparentTransmitTable;
    QObject::disconnect(getPidPass, &QPushButton::clicked, nullptr, nullptr);
    QObject::disconnect(setPidPass, &QPushButton::clicked, nullptr, nullptr);
    ConnectGuarded(getPidPass, &QPushButton::clicked, this, &TfmMul12In2Out::btnGetTransparentTransmitTableClick);
    ConnectGuarded(setPidPass, &QPushButton::clicked, this, &TfmMul12In2Out::btnSetTransparentTransmitTableClick);
    // The view refers to both the page and the lists, so whoever replaces pidPassLists_ has to
    // drop the view first, as SetItemTimeouts does.
    pidPassView_ = std::make_unique<TransparentTransmitBinding>(*fmPidPass, *pidPassLists_, OutputOldNewPidItems());
    fmMonitor = new TfmMonitor2Out(UnitType(), tbsRealTimeData);
    monitorView_ = Views().Add([this] { fmMonitor->Forget(); });
    (new QVBoxLayout(tbsRealTimeData))->addWidget(fmMonitor);
    fmNIT1 = Named(new TfmNIT(tbsNitTable), "fmNIT1");
    (new QVBoxLayout(tbsNitTable))->addWidget(fmNIT1);
    for (QWidget* page : {tbsChunnelData, tbsRemoteParameters, tbsPidTransparentTransport, tbsRealTimeData, tbsNitTable})
        PageControl1->addTab(page, QString());
    (new QVBoxLayout(this))->addWidget(PageControl1);
    // The output parameters are read each time their page comes to the front, not when the frame
    // shows. Connected after the tabs are in, so adding them sets off no read.
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded([this](int) {
                if (PageControl1->currentWidget() == tbsRemoteParameters)
                    tbsRemoteParametersShow();
            }));
    // Comes last because it takes pointers to controls on several pages; run earlier it would bind
    // null ones.
    BindItems();
}

void TfmMul12In2Out::BuildChannelPage()
{
    tvInputProgram = Mul12Tree("tvInputProgram");
    tvOut1Program = Mul12Tree("tvOut1Program");
    tvOut2Program = Mul12Tree("tvOut2Program");
    lblTimeOut = NamedLabel(nullptr, "lblTimeOut");
    edtMuxTimeout = Named(new QLineEdit, "edtMuxTimeout");
    btnGet = NamedButton(nullptr, "btnGet", "Get");
    btnSet = NamedButton(nullptr, "btnSet", "Set");

    auto* trees = new QHBoxLayout;
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program})
        trees->addWidget(tree);
    auto* ipRows = new QGridLayout;
    static const char* const kNames[2][5] = {{"chbEnableAIpOut", "pnlIpA", "lblAPort", "edtAPort", "A"},
                                             {"chbEnableBIpOut", "pnlIpB", "lblBPort", "edtBPort", "B"}};
    for (int i = 0; i < 2; ++i) {
        IpOutControls& c = ipOut[std::size_t(i)];
        c.chbEnable = Named(new QCheckBox, kNames[i][0]);
        c.pnlIp = Named(new QWidget, kNames[i][1]);
        c.address = TIPEdit::CreateIn(c.pnlIp);
        c.lblPort = NamedLabel(nullptr, kNames[i][2]);
        c.edtPort = Named(new QLineEdit, kNames[i][3]);
        ipRows->addWidget(c.chbEnable, i, 0);
        ipRows->addWidget(c.pnlIp, i, 1);
        ipRows->addWidget(c.lblPort, i, 2);
        ipRows->addWidget(c.edtPort, i, 3);
        // clicked answers the operator, not setChecked, so a switch state read from the unit does
        // not open or shut the row here. The struct of pointers is captured by value, as the
        // loop's reference ends with the pass.
        connect(c.chbEnable, &QCheckBox::clicked, this, Guarded([c](bool on) { OpenIpOutRow(c, on); }));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblTimeOut);
    buttons->addWidget(edtMuxTimeout);
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);

    auto* page = new QVBoxLayout(tbsChunnelData);
    page->addLayout(trees, 1);
    page->addLayout(BuildProgramButtons());
    page->addLayout(ipRows);
    page->addLayout(buttons);

    ConnectGuarded(btnGet, &QPushButton::clicked, this, &TfmMul12In2Out::btnGetClick);
    ConnectGuarded(btnSet, &QPushButton::clicked, this, &TfmMul12In2Out::btnSetClick);
    // textEdited fires for typing only. The setText in LoadCaptions therefore does not write the
    // rounded seconds back into the timeout.
    connect(edtMuxTimeout, &QLineEdit::textEdited, this, Guarded([this](const QString&) { edtMuxTimeoutChange(); }));
}

QLayout* TfmMul12In2Out::BuildProgramButtons()
{
    btnSelectChaPrg = NamedButton(nullptr, "btnSelectChaPrg", "Select A Channel");
    btnSelectChbPrg = NamedButton(nullptr, "btnSelectChbPrg", "Select B Channel");
    btnUnSelect = NamedButton(nullptr, "btnUnSelect", "Cancel Program");
    btnRefreshInput = NamedButton(nullptr, "btnRefreshInput", "Refresh Input");
    btnRefreshCha = NamedButton(nullptr, "btnRefreshCha", "Refresh A");
    btnRefreshChb = NamedButton(nullptr, "btnRefreshChb", "Refresh B");
    btnModifPrg = NamedButton(nullptr, "btnModifPrg", "Modify Program");
    // The order of this table is the order of the buttons in the row.
    const std::pair<QPushButton*, void (TfmMul12In2Out::*)()> buttons[] = {
        {btnRefreshInput, &TfmMul12In2Out::btnRefreshInputClick},
        {btnSelectChaPrg, &TfmMul12In2Out::btnSelectChaPrgClick},
        {btnSelectChbPrg, &TfmMul12In2Out::btnSelectChbPrgClick},
        {btnUnSelect, &TfmMul12In2Out::btnUnSelectClick},
        {btnRefreshCha, &TfmMul12In2Out::btnRefreshChaClick},
        {btnRefreshChb, &TfmMul12In2Out::btnRefreshChbClick},
        {btnModifPrg, &TfmMul12In2Out::btnModifPrgClick},
    };
    auto* row = new QHBoxLayout;
    for (const auto& [button, handler] : buttons) {
        row->addWidget(button);
        ConnectGuarded(button, &QPushButton::clicked, this, handler);
    }
    row->addStretch();
    // Unselect and Modify act on the output tree the operator worked in last.
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program}) {
        // Focus covers the keyboard, the press covers the mouse. Both are needed: RebuildTrees
        // clears workedTree_ while a tree may keep the focus, and then only a press on an item
        // sets it again.
        tree->installEventFilter(this);
        connect(tree, &QTreeWidget::itemPressed, this, [this, tree] { workedTree_ = tree; });
    }
    return row;
}

// Called once for A and once for B. The two groups differ in their object names alone, so a change
// to the layout here reaches both.
QWidget* TfmMul12In2Out::BuildOutputGroup(int index)
{
    const bool a = index == 0;
    OutputControls& c = output[std::size_t(index)];
    auto name = [a](const char* forA, const char* forB) { return a ? forA : forB; };
    c.gbChunnel = Named(new QGroupBox, name("gbChunnelA", "gbChunnelB"));
    c.edtbOutput_stream = Named(new QLineEdit(QStringLiteral("54.000")), name("edtbOutput_stream_A", "edtbOutput_stream_B"));
    // Seven characters are room for three digits before the point and three after it, as in
    // 999.999.
    c.edtbOutput_stream->setMaxLength(7);
    c.btnGet_Output_stream = NamedButton(nullptr, name("btnGet_Output_stream_A", "btnGet_Output_stream_B"), "Read");
    c.btnSet_Output_stream = NamedButton(nullptr, name("btnSet_Output_stream_A", "btnSet_Output_stream_B"), "Setting");
    c.edtStreamId = Named(new QLineEdit(QStringLiteral("0")), name("edtStreamId_A", "edtStreamId_B"));
    // Five characters hold numbers up to 99999, and so the whole 16-bit range up to 65535.
    c.edtStreamId->setMaxLength(5);
    c.btnGetStreamId = NamedButton(nullptr, name("btnGetStreamId_A", "btnGetStreamId_B"), "Read");
    c.btnSetStreamId = NamedButton(nullptr, name("btnSetStreamId_A", "btnSetStreamId_B"), "Setting");
    c.rbSdtEnable = Named(new QRadioButton, name("rbSDT_InsertA", "rbSDT_InsertB"));
    c.rbSdtDisable = Named(new QRadioButton, name("rbSDT_InsertADisable", "rbSDT_InsertBDisable"));
    c.rbSdtDisable->setChecked(true);
    c.btnSdtInsertGet = NamedButton(nullptr, name("btnChASdtInsertGet", "btnChBSdtInsertGet"), "Read");
    c.btnSdtInsertSet = NamedButton(nullptr, name("btnChASdtInsertSet", "btnChBSdtInsertSet"), "Setting");
    c.rbNitEnable = Named(new QRadioButton, name("rbChA_NitInsertEn", "rbChB_NitInsertEn"));
    c.rbNitDisable = Named(new QRadioButton, name("rbChA_NitInsertDi", "rbChB_NitInsertDi"));
    c.rbNitDisable->setChecked(true);
    c.btnNitInsertGet = NamedButton(nullptr, name("btnChANitInsertGet", "btnChBNitInsertGet"), "Get");
    c.btnNitInsertSet = NamedButton(nullptr, name("btnChANitInsertSet", "btnChBNitInsertSet"), "Setting");

    // Each group gets a box of its own, which the radio buttons need: Qt makes them exclusive
    // among the children of one parent, so in a shared box choosing a NIT state would clear the
    // SDT one.
    auto group = [](const char* groupName, std::initializer_list<QWidget*> widgets) {
        auto* box = Named(new QGroupBox, groupName);
        auto* row = new QHBoxLayout(box);
        for (QWidget* w : widgets)
            row->addWidget(w);
        return box;
    };
    c.lblOutputStream = NamedLabel(nullptr, name("lblOutputStreamA", "lblOutputStreamB"));
    c.lblMbps = NamedLabel(nullptr, name("lblMbpsA", "lblMbpsB"));
    c.lblTsId = NamedLabel(nullptr, name("lblTS_IDA", "lblTS_IDB"));
    c.gbBitRate = group(name("gbBitRateA", "gbBitRateB"), {c.lblOutputStream, c.edtbOutput_stream, c.lblMbps,
                                                           c.btnGet_Output_stream, c.btnSet_Output_stream});
    c.gbTsId = group(name("gbTS_IDA", "gbTS_IDB"), {c.lblTsId, c.edtStreamId, c.btnGetStreamId, c.btnSetStreamId});
    c.gbSdtInsert = group(name("gbSDT_InsertA", "gbSDT_InsertB"),
                          {c.rbSdtEnable, c.rbSdtDisable, c.btnSdtInsertGet, c.btnSdtInsertSet});
    c.rgNitInsert = group(name("rgChaNitInsert", "rgChbNitInsert"),
                          {c.rbNitEnable, c.rbNitDisable, c.btnNitInsertGet, c.btnNitInsertSet});
    auto* layout = new QVBoxLayout(c.gbChunnel);
    for (QGroupBox* box : {c.gbBitRate, c.gbTsId, c.gbSdtInsert, c.rgNitInsert})
        layout->addWidget(box);
    return c.gbChunnel;
}

void TfmMul12In2Out::BuildParametersPage()
{
    btnPsiEditor = NamedButton(nullptr, "btnPsiEditor", "PSI/SI Editor");
    gbPidMapping = Named(new QGroupBox, "gbPidMapping");
    rbPidMap = Named(new QRadioButton, "rbPidMap");
    rbPidNotMap = Named(new QRadioButton, "rbPidNotMap");
    rbPidMap->setChecked(true);
    btnPidMappingGet = NamedButton(nullptr, "btnPidMappingGet", "Get");
    btnPidMappingSet = NamedButton(nullptr, "btnPidMappingSet", "Set");
    auto* mapping = new QHBoxLayout(gbPidMapping);
    // The element type is written out because radio buttons and push buttons do not agree on one.
    for (QWidget* w : std::initializer_list<QWidget*>{rbPidMap, rbPidNotMap, btnPidMappingGet, btnPidMappingSet})
        mapping->addWidget(w);

    auto* outputs = new QHBoxLayout;
    outputs->addWidget(BuildOutputGroup(0));
    outputs->addWidget(BuildOutputGroup(1));
    editorRow_ = new QHBoxLayout;
    editorRow_->addWidget(btnPsiEditor);
    editorRow_->addWidget(gbPidMapping);
    auto* page = new QVBoxLayout(tbsRemoteParameters);
    page->addLayout(outputs);
    page->addLayout(editorRow_);
    page->addStretch();

    ConnectGuarded(btnPidMappingGet, &QPushButton::clicked, this, &TfmMul12In2Out::btnPidMappingGetClick);
    ConnectGuarded(btnPidMappingSet, &QPushButton::clicked, this, &TfmMul12In2Out::btnPidMappingSetClick);
    // The editor gives no result back here, so UnitChanged follows whenever it returns.
    connect(btnPsiEditor, &QPushButton::clicked, this,
            Guarded([this] {
                ShowPsiEditor(QString::fromStdString(GetIp()), 1);
                UnitChanged();
            }));
}

// Joins each exchange to the controls that show it and to its Set button. The bitrate has three
// decimals between them: 54.000 in the edit stands for 54000 at the unit. Needs all pages built.
void TfmMul12In2Out::BindItems()
{
    for (std::size_t i = 0; i < 2; ++i) {
        OutputControls& c = output[i];
        // The handlers below keep this reference. That holds because the object lives on the heap
        // under outputItems_ and is not replaced later; SetItemTimeouts changes only the timeouts
        // inside it.
        OutputItems& items = *outputItems_[i];
        // The unit takes kbit/s; the edit shows Mbps.
        items.bitrate.SetFields({Scaled(0, 4, c.edtbOutput_stream, 3)});
        items.streamId.SetFields({Integer(0, 4, c.edtStreamId).Signed()});
        items.sdt.SetFields({MuxEnableRadios(c.rbSdtEnable, c.rbSdtDisable)});
        items.nit.SetFields({MuxEnableRadios(c.rbNitEnable, c.rbNitDisable)});
        items.bitrate.SetSetButton(c.btnSet_Output_stream);
        items.streamId.SetSetButton(c.btnSetStreamId);
        items.sdt.SetSetButton(c.btnSdtInsertSet);
        items.nit.SetSetButton(c.btnNitInsertSet);
        // A value Set is not confirmed: the operator reads it back.
        connect(c.btnGet_Output_stream, &QPushButton::clicked, this, Guarded([&items] { items.bitrate.Get(); }));
        connect(c.btnSet_Output_stream, &QPushButton::clicked, this, Guarded([this, &items] { SetItem(items.bitrate); }));
        connect(c.btnGetStreamId, &QPushButton::clicked, this, Guarded([&items] { items.streamId.Get(); }));
        connect(c.btnSetStreamId, &QPushButton::clicked, this, Guarded([this, &items] { SetItem(items.streamId); }));
        // The two insertion flags go through GetItemFlag and SetItemFlag, which tell the operator
        // when no reply came.
        connect(c.btnSdtInsertGet, &QPushButton::clicked, this, Guarded([this, &items] { GetItemFlag(items.sdt); }));
        connect(c.btnSdtInsertSet, &QPushButton::clicked, this, Guarded([this, &items] { SetItemFlag(items.sdt); }));
        connect(c.btnNitInsertGet, &QPushButton::clicked, this, Guarded([this, &items] { GetItemFlag(items.nit); }));
        connect(c.btnNitInsertSet, &QPushButton::clicked, this, Guarded([this, &items] { SetItemFlag(items.nit); }));

        // No handlers for single items here: the IP output rows are read and written together by
        // btnGetClick and btnSetClick.
        IpOutControls& ip = ipOut[i];
        IpOutItems& ipItems = *ipOutItems_[i];
        ipItems.on.SetFields({Flag(0, ip.chbEnable)});
        ipItems.address.SetFields({Mul12AddressText(ip.address)});
        ipItems.port.SetFields({Integer(0, 4, ip.edtPort)});
    }
    // One byte: 1 selects rbPidMap, 0 selects rbPidNotMap, and the same pair is used for writing.
    pidMapping_.SetChoices({{.offset = 0, .when = rbPidMap, .value = 1, .otherwise = rbPidNotMap, .otherValue = 0}});
    pidMapping_.SetSetButton(btnPidMappingSet);
}

// itemMs goes to the output items, the PID mapping and the PID pass lists; echoMs to the IP output
// items only. Works before the pages are built as well as after.
void TfmMul12In2Out::SetItemTimeouts(int itemMs, int echoMs)
{
    for (std::size_t i = 0; i < 2; ++i) {
        for (SliceBinding* item : {&outputItems_[i]->bitrate, &outputItems_[i]->streamId, &outputItems_[i]->sdt,
                                   &outputItems_[i]->nit})
            item->Exchange().timeoutMs = itemMs;
        for (SliceBinding* item : {&ipOutItems_[i]->on, &ipOutItems_[i]->address, &ipOutItems_[i]->port})
            item->Exchange().timeoutMs = echoMs;
    }
    pidMapping_.Exchange().timeoutMs = itemMs;
    // The lists are read again after this: their exchange is fixed at construction.
    pidPassView_.reset();
    // The view had to go before this line, since it refers to the lists replaced here.
    pidPassLists_ =
        std::make_unique<ItemListBinding>(*this, Mul12PidPassExchange(UnitType(), variant_.pidPassInputs, itemMs));
    // Before the first showing there is no page to view. BuildPages then makes the view itself,
    // over the lists just created.
    if (fmPidPass)
        pidPassView_ = std::make_unique<TransparentTransmitBinding>(*fmPidPass, *pidPassLists_, OutputOldNewPidItems());
}

// When the pages are not built yet, AfterContent keeps the call for later and returns true. The
// address is captured by value for that reason, because the argument is gone by then.
void TfmMul12In2Out::SetAddress(const std::string& ip, int port)
{
    TfmDev::SetAddress(ip, port);
    if (AfterContent([this, ip] { fmNIT1->SetDeviceIp(ip); }))
        return;
    fmNIT1->SetDeviceIp(ip);
}

void TfmMul12In2Out::LoadCaptions()
{
    // Puts itself off until the controls exist, since each line below would otherwise reach
    // through a null pointer.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    const std::pair<QWidget*, const char*> pages[] = {
        {tbsChunnelData, "Channel Data"},       {tbsRemoteParameters, "Output Parameters"},
        {tbsPidTransparentTransport, "PID Pass"}, {tbsRealTimeData, "Realtime Monitor"},
        {tbsNitTable, "NIT Table"},
    };
    for (const auto& [page, text] : pages)
        PageControl1->setTabText(PageControl1->indexOf(page), QString::fromLatin1(text));
    fmPidPass->LoadCaptions();
    lblTimeOut->setText(CatalogText(MsgId::TimeOutSecond));
    ipOut[0].chbEnable->setText(QStringLiteral("A Channel IP Out"));
    ipOut[1].chbEnable->setText(QStringLiteral("B Channel IP Out"));
    for (IpOutControls& c : ipOut)
        c.lblPort->setText(QStringLiteral("Port"));
    btnGet->setText(CatalogText(MsgId::Get));
    btnSet->setText(CatalogText(MsgId::Set));
    const char* channelNames[2] = {"A Channel", "B Channel"};
    for (std::size_t i = 0; i < 2; ++i) {
        OutputControls& c = output[i];
        c.gbChunnel->setTitle(QString::fromLatin1(channelNames[i]));
        c.gbBitRate->setTitle(CatalogText(MsgId::BitRate));
        c.lblOutputStream->setText(CatalogText(MsgId::Output));
        c.lblMbps->setText(CatalogText(MsgId::Mbps));
        c.gbTsId->setTitle(CatalogText(MsgId::TsId));
        c.lblTsId->setText(CatalogText(MsgId::TsId));
        c.gbSdtInsert->setTitle(CatalogText(MsgId::SdtInsertion));
        c.rgNitInsert->setTitle(CatalogText(MsgId::NitInsertion));
        for (QPushButton* read : {c.btnGet_Output_stream, c.btnGetStreamId, c.btnSdtInsertGet})
            read->setText(CatalogText(MsgId::Read));
        c.btnNitInsertGet->setText(CatalogText(MsgId::Get));
        for (QPushButton* set : {c.btnSet_Output_stream, c.btnSetStreamId, c.btnSdtInsertSet, c.btnNitInsertSet})
            set->setText(CatalogText(MsgId::Setting));
        for (QRadioButton* on : {c.rbSdtEnable, c.rbNitEnable})
            on->setText(CatalogText(MsgId::Enable));
        for (QRadioButton* off : {c.rbSdtDisable, c.rbNitDisable})
            off->setText(CatalogText(MsgId::Disable));
    }
    btnPsiEditor->setText(CatalogText(MsgId::PsiSiEditor));
    gbPidMapping->setTitle(CatalogText(MsgId::PidMapping));
    rbPidMap->setText(CatalogText(MsgId::Yes));
    rbPidNotMap->setText(CatalogText(MsgId::No));
    btnPidMappingGet->setText(CatalogText(MsgId::Get));
    btnPidMappingSet->setText(CatalogText(MsgId::Set));
    fmMonitor->LoadCaptions();
    fmNIT1->LoadCaptions();
    // The timeout is kept in milliseconds and shown in whole seconds: 3000 shows as 3, and 2500 as
    // 2.
    edtMuxTimeout->setText(QString::number(FourOutMuxTimeout() / 1000));
}

// A new showing starts over: first page, empty trees, then the reads if the unit is online. A
// repeated activation of the frame already shown keeps everything and at most makes up for reads
// that were missed.
void TfmMul12In2Out::SetActive(bool active)
{
    // Comes before all else, as the steps below use controls and program tables that this call
    // creates.
    if (active)
        EnsureContent();
    TfmDev::SetActive(active);
    if (!active)
        return;
    // The monitor re-activates the shown frame whenever a unit comes online:
    // what the operator sees and edits stays; a unit that was offline when
    // its page showed is read now that it is online.
    if (IsReactivation()) {
        if (unreadSinceShown_ && IsDeviceOnline()) {
            // Cleared before the reads, so later activations of the same showing do not repeat
            // them and replace what the operator edits.
            unreadSinceShown_ = false;
            ReadOnActivation();
        }
        return;
    }
    PageControl1->setCurrentWidget(tbsChunnelData);
    fmMonitor->ResetChart();
    RebuildTrees();
    lblTimeOut->setText(CatalogText(MsgId::TimeOutSecond));
    fmMonitor->LoadCaptions();
    // An offline unit leaves the flag set and the trees bare; the branch above reads once the unit
    // is online.
    unreadSinceShown_ = !IsDeviceOnline();
    if (!unreadSinceShown_)
        ReadOnActivation();
}

// Goes through the buttons, so the reads pass the same guarded handlers as a click, and a disabled
// button reads nothing. Input lists are not read here: they come channel by channel with Refresh
// Input.
void TfmMul12In2Out::ReadOnActivation()
{
    btnRefreshCha->click();
    btnRefreshChb->click();
    btnGet->click();
}

// Brings trees, tables and workedTree_ back to the empty state together. A table left filled under
// an empty tree would still describe the last unit's programs.
void TfmMul12In2Out::RebuildTrees()
{
    Mul12RebuildTree(tvInputProgram, QStringLiteral("Input Program Information"));
    Mul12RebuildTree(tvOut1Program, QStringLiteral("Output A"));
    Mul12RebuildTree(tvOut2Program, QStringLiteral("Output B"));
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program})
        ShowTreeImages(tree, images_);
    // The lists belong to the unit the trees showed.
    for (std::size_t i = 0; i < kChannels; ++i) {
        // A count of 0 is enough to empty a table, because btnModifPrgClick checks its index
        // against the count before it takes a record.
        inputTables_[i]->programCount = 0;
        outputTables_[i]->programCount = 0;
    }
    workedTree_ = nullptr;
}

// Only takes note of the focus and passes each event on, so the trees behave as they would without
// the filter.
bool TfmMul12In2Out::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program})
            if (watched == tree)
                workedTree_ = tree;
    return TfmDev::eventFilter(watched, event);
}

// Gives nullptr when no tree was used since the last rebuild or when the input tree was used last.
// Cancel Program then does nothing, and Modify Program asks for a program.
QTreeWidget* TfmMul12In2Out::WorkedOutputTree() const
{
    QTreeWidget* tree = workedTree_.data();
    return tree == tvOut1Program || tree == tvOut2Program ? tree : nullptr;
}

// Every tree but A's counts as B, so the input tree must not be passed.
ProgramRoute TfmMul12In2Out::RouteOfTree(const QTreeWidget* tree) const
{
    return tree == tvOut1Program ? ProgramRoute::A : ProgramRoute::B;
}

// Reads the list of the one input channel selected in the tree. With a program node, the root or
// nothing selected it returns without a request.
void TfmMul12In2Out::btnRefreshInputClick()
{
    QTreeWidgetItem* node = tvInputProgram->currentItem();
    if (!IsChannelNode(node))
        return;
    const int n = ChannelNumberOf(node);
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    if (n < 1 || n > kChannels || port < 0)
        return;
    // The reply is decoded into a table of its own, so a read that breaks off cannot leave a
    // half-filled list behind the nodes.
    auto fresh = std::make_unique<ProgramTable>();
    // A list that does not come keeps what the channel shows.
    if (!ReadTwoOutputProgramList(GetIp(), port, {0x47, UnitType(), 0x03, u8(n)}, FourOutMuxTimeout(), *fresh))
        return;
    *inputTables_[std::size_t(n - 1)] = *fresh;
    // The stored table was replaced just before, so the nodes built now and the table they index
    // come from the same read.
    ClearTreeNode(node);
    FillTwoOutputInputChannel(*fresh, node, n);
    ShowNodeImages(node, images_);
    node->setExpanded(true);
}

void TfmMul12In2Out::btnRefreshChaClick() { RefreshOutput(tvOut1Program); }

void TfmMul12In2Out::btnRefreshChbClick() { RefreshOutput(tvOut2Program); }

// Asks for the twelve channels one after another. A channel whose list does not come keeps its
// nodes, and the loop goes on with the next.
void TfmMul12In2Out::RefreshOutput(QTreeWidget* tree)
{
    if (!Mul12HasChannelNodes(tree)) {
        Mul12RebuildTree(tree, tree == tvOut1Program ? QStringLiteral("Output A") : QStringLiteral("Output B"));
        ShowTreeImages(tree, images_);
    }
    for (int n = 1; n <= kChannels; ++n)
        RefillOutputChannel(n, 0, {tree});
    tree->topLevelItem(0)->setExpanded(true);
}

// Reads a channel's output list once and fills that channel in each given tree, where RouteOfTree
// tells the fill which output to show. A and B thus share one table for each channel. The flag
// goes out as the last request byte: 1 after a route change, 0 otherwise.
void TfmMul12In2Out::RefillOutputChannel(int channel, std::uint8_t flag, std::initializer_list<QTreeWidget*> trees)
{
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    if (channel < 1 || channel > kChannels || port < 0)
        return;
    auto fresh = std::make_unique<ProgramTable>();
    if (!ReadTwoOutputProgramList(GetIp(), port, {0x47, UnitType(), 0x08, u8(channel), flag}, FourOutMuxTimeout(),
                                  *fresh))
        return;
    *outputTables_[std::size_t(channel - 1)] = *fresh;
    for (QTreeWidget* tree : trees) {
        QTreeWidgetItem* node = GetChannelNode(tree, channel);
        if (!node)
            continue;
        // Deletes the channel's program nodes. Callers that hold one must take its channel and
        // value before this method runs and not touch it afterwards.
        ClearTreeNode(node);
        FillTwoOutputOutputChannel(*fresh, node, channel, RouteOfTree(tree));
        ShowNodeImages(node, images_);
        node->setExpanded(true);
    }
}

// Returns true only when the table read back holds the wanted route. The node comes from the input
// tree for A or B and from an output tree for None. On success an output node no longer exists
// when this returns, because its channel is refilled.
bool TfmMul12In2Out::RouteProgram(QTreeWidgetItem* programNode, ProgramRoute route)
{
    // Both numbers are taken now, while the node is sure to exist. The parent must be a channel
    // node.
    const int n = ChannelNumberOf(programNode->parent());
    const int i = NodeValue(programNode);
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    if (port < 0)
        return false;
    // The whole table goes back: only the unit's own, with this one byte changed.
    std::optional<std::vector<u8>> table = ReadRouteTable(GetIp(), port, UnitType(), routeTableTimeoutMs_);
    // Stays empty when the table did not come or the byte could not be set. Either way nothing is
    // sent and the failure message appears.
    std::vector<std::vector<u8>> datagrams;
    if (table && SetRouteByte(*table, n, i, route, kChannels))
        datagrams = RouteWriteDatagrams(*table);
    if (datagrams.empty()) {
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return false;
    }
    if (!SendRouteDatagrams(GetIp(), port, datagrams)) {
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
        return false;
    }
    // The unit does not answer the write: the table read back tells whether
    // it took the route. The input node shows the route the unit holds.
    const std::optional<std::vector<u8>> held = ReadRouteTable(GetIp(), port, UnitType(), routeTableTimeoutMs_);
    const std::optional<u8> taken = held ? RouteHeld(*held, n, i) : std::nullopt;
    // An empty taken differs from every route, so a read back that fails counts as a route not
    // taken.
    if (taken != u8(route)) {
        // The unit answered with another route: show that one if its byte is in range. Without an
        // answer the input node stays as it was.
        if (taken && *taken <= u8(ProgramRoute::B))
            ShowInputRoute(n, i, ProgramRoute(*taken));
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
        return false;
    }
    ShowInputRoute(n, i, route);
    // A program has a single route byte, so sending it to B takes it away from A. Both trees are
    // refilled then, while a cancelled program only leaves the tree it was in.
    if (route == ProgramRoute::None)
        RefillOutputChannel(n, 1, {programNode->treeWidget()});
    else
        RefillOutputChannel(n, 1, {tvOut2Program, tvOut1Program});
    UnitChanged();
    return true;
}

void TfmMul12In2Out::ShowInputRoute(int channel, int index, ProgramRoute route)
{
    QTreeWidgetItem* inputChannel = GetChannelNode(tvInputProgram, channel);
    UpdateInputProgramNode(inputChannel, *inputTables_[std::size_t(channel - 1)], index, route);
    // The input channel may never have been read, for example when a program is cancelled from an
    // output tree. It then has no child at this index to give an image.
    if (inputChannel && index < inputChannel->childCount())
        ShowNodeImages(inputChannel->child(index), images_);
}

// Routes the current input program and moves on only if that worked, so a failed program stays
// selected for another try. The input node is still valid afterwards, as only output trees are
// refilled. On the last program of a channel the selection stays.
void TfmMul12In2Out::SelectProgram(ProgramRoute route)
{
    QTreeWidgetItem* node = tvInputProgram->currentItem();
    if (!IsProgramNode(node) || !RouteProgram(node, route))
        return;
    // Repeated clicks route the programs one after another.
    if (QTreeWidgetItem* next = Mul12Sibling(node, 1))
        tvInputProgram->setCurrentItem(next);
}

void TfmMul12In2Out::btnSelectChaPrgClick() { SelectProgram(ProgramRoute::A); }

void TfmMul12In2Out::btnSelectChbPrgClick() { SelectProgram(ProgramRoute::B); }

// Cancels the current output program and then selects its neighbour, the next one or else the one
// before. With values 4, 7 and 9, cancelling 7 selects 9, and cancelling 9 selects 7.
void TfmMul12In2Out::btnUnSelectClick()
{
    QTreeWidget* tree = WorkedOutputTree();
    QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    if (!IsProgramNode(node))
        return;
    const int channel = ChannelNumberOf(node->parent());
    QTreeWidgetItem* neighbour = Mul12Sibling(node, 1);
    if (!neighbour)
        neighbour = Mul12Sibling(node, -1);
    // Kept as a value, not as a node: after the refill the same program is a new node and has to
    // be searched for by this number.
    const int neighbourData = neighbour ? NodeValue(neighbour) : -1;
    // The refill deletes node and its neighbours.
    if (!RouteProgram(node, ProgramRoute::None) || neighbourData < 0)
        return;
    // The channel node itself outlives the refill, only its children are new. If the neighbour is
    // no longer listed, the loop ends without selecting anything.
    QTreeWidgetItem* channelNode = GetChannelNode(tree, channel);
    for (int k = 0; channelNode && k < channelNode->childCount(); ++k)
        if (NodeValue(channelNode->child(k)) == neighbourData) {
            tree->setCurrentItem(channelNode->child(k));
            return;
        }
}

// Edits a copy of the program's record in a dialog, sends it and reads the channel again. The
// outcome is visible only in that new list, since the reply is not looked at.
void TfmMul12In2Out::btnModifPrgClick()
{
    QTreeWidget* tree = WorkedOutputTree();
    QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    if (!IsProgramNode(node)) {
        ShowMessageBox({.text = CatalogText(MsgId::PleaseSelectProgramNumber), .icon = QMessageBox::Warning}, this);
        return;
    }
    const int n = ChannelNumberOf(node->parent());
    const int i = NodeValue(node);
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    if (n < 1 || n > kChannels || port < 0)
        return;
    // The node's value is an index into this table, which RefillOutputChannel wrote together with
    // the nodes.
    const ProgramTable& table = *outputTables_[std::size_t(n - 1)];
    // The count is also capped at kMaxPrograms, so a larger number in the table cannot lead past
    // the array.
    if (i < 0 || i >= int(std::min<std::size_t>(table.programCount, kMaxPrograms)))
        return;
    // A copy, so a cancelled dialog leaves the table as the unit gave it.
    ProgramRecord record = table.programs[i];
    if (!ShowProgramInfo(record))
        return;
    std::vector<u8> request = ProgramEdit(record);
    // No request could be made from the record: nothing is sent and the unit does not count as
    // changed.
    if (request.empty())
        return;
    std::vector<u8> reply(kMul12ProgramEditBuffer);
    UdpRequestBuf(GetIp(), port, request.data(), int(request.size()), reply.data(), int(reply.size()),
                  kMul12ProgramEditTimeoutMs);
    RefillOutputChannel(n, 0, {tree});
    UnitChanged();
}

// Only the form of the write is settled here; RouteProgram does the reading, sending and checking.
// An empty result makes it report a failure and send nothing.
std::vector<std::vector<u8>> TfmMul12In2Out::RouteWriteDatagrams(const std::vector<u8>& table) const
{
    return RouteTableDatagrams(UnitType(), table);
}

std::vector<u8> TfmMul12In2Out::ProgramEdit(const ProgramRecord& record) const
{
    return ProgramEditRequest(UnitType(), record);
}

// Nothing comes back when the bytes are no complete sample. RefreshStatus passes an empty span
// after a failed request, so that case ends here too.
std::optional<TwoOutputSample> TfmMul12In2Out::MonitorSample(std::span<const u8> reply) const
{
    return ParseTwoOutputMonitor(reply);
}

double TfmMul12In2Out::RateMbps(int rate) const { return MonitorMbps(rate); }

// The pointer is kept and used again whenever nodes are rebuilt, so the list must outlive that
// use. Before the pages exist the whole call is put off.
void TfmMul12In2Out::SetImageList(const TImageList* images)
{
    if (AfterContent([this, images] { SetImageList(images); }))
        return;
    images_ = images;
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program})
        ShowTreeImages(tree, images_);
}

// NotRead means that nothing went out. Any other result counts as a change, a missing reply
// included, because the unit may have taken the value all the same.
void TfmMul12In2Out::SetItem(SliceBinding& item)
{
    if (item.Set() != SliceBinding::SetResult::NotRead)
        UnitChanged();
}

void TfmMul12In2Out::GetItemFlag(SliceBinding& item)
{
    // The radios keep what they showed: a missing reply says nothing about the unit.
    if (!item.Get())
        ShowMessage(CatalogText(MsgId::ServerGetFault), this);
}

// As SetItem, but a missing reply is also reported. The message does not hold back UnitChanged,
// since the datagram did go out.
void TfmMul12In2Out::SetItemFlag(SliceBinding& item)
{
    const SliceBinding::SetResult result = item.Set();
    if (result == SliceBinding::SetResult::NoReply)
        ShowMessage(CatalogText(MsgId::ServerSetFault), this);
    if (result != SliceBinding::SetResult::NotRead)
        UnitChanged();
}

// Clicks four Get buttons for each output, eight reads in all. The online check comes first
// because each of them would otherwise wait out its timeout. The PID mapping is not among them and
// is read by its own button.
void TfmMul12In2Out::tbsRemoteParametersShow()
{
    if (!IsDeviceOnline())
        return;
    for (OutputControls& c : output)
        for (QPushButton* get : {c.btnGet_Output_stream, c.btnGetStreamId, c.btnSdtInsertGet, c.btnNitInsertGet})
            get->click();
}

void TfmMul12In2Out::btnPidMappingGetClick() { pidMapping_.Get(); }

void TfmMul12In2Out::btnPidMappingSetClick()
{
    if (pidMapping_.Set() != SliceBinding::SetResult::NotRead)
        UnitChanged();
}

// Each of the six reads stands alone: one that gets no reply does not stop those after it.
void TfmMul12In2Out::btnGetClick()
{
    for (std::size_t i = 0; i < 2; ++i) {
        ipOutItems_[i]->on.Get();
        ipOutItems_[i]->address.Get();
        ipOutItems_[i]->port.Get();
    }
}

// A partly checked box, the state of an unknown switch, opens the row like a checked one. Only a
// clear box shuts it.
void TfmMul12In2Out::FollowIpOutSwitches()
{
    // Not through the switch's click: that stands for the operator's choice
    // and would take an unknown switch for an answer.
    for (const IpOutControls& c : ipOut)
        OpenIpOutRow(c, c.chbEnable->checkState() != Qt::Unchecked);
}

// Writes both IP output rows. A port never read is not converted in the first loop, because its
// Set sends nothing and its text must not block the others.
void TfmMul12In2Out::btnSetClick()
{
    bool sent = false;
    // Convert the ports that will go out before anything does: a bad port sends nothing.
    for (std::size_t i = 0; i < 2; ++i)
        if (ipOutItems_[i]->port.HasLastRead())
            TextToInt(ipOut[i].edtPort->text());
    // Both switches go first, then the addresses, then the ports. Set stands left of the || so
    // that it runs for every item; the other way round, the first success would skip the rest.
    for (SliceBinding* item : {&ipOutItems_[0]->on, &ipOutItems_[1]->on, &ipOutItems_[0]->address,
                               &ipOutItems_[1]->address, &ipOutItems_[0]->port, &ipOutItems_[1]->port})
        sent = item->Set() != SliceBinding::SetResult::NotRead || sent;
    if (sent)
        UnitChanged();
}

void TfmMul12In2Out::btnGetTransparentTransmitTableClick() { pidPassView_->Get(this); }

void TfmMul12In2Out::btnSetTransparentTransmitTableClick()
{
    // Covers inputs 1 to pidPassInputs, the same range the exchange was built with.
    pidPassView_->Set(1, variant_.pidPassInputs, this);
    UnitChanged();
}

// Typed in seconds and stored in milliseconds: 3 becomes 3000. The program list reads ask for the
// value on each call, so it holds from the next one.
void TfmMul12In2Out::edtMuxTimeoutChange() { SetFourOutMuxTimeout(TextToInt(edtMuxTimeout->text()) * 1000); }

// The channel page counts as well, because the roots of its output trees show the rates.
bool TfmMul12In2Out::MonitorShowing() const
{
    QWidget* page = PageControl1->currentWidget();
    return page == tbsChunnelData || page == tbsRealTimeData;
}

// Asks for one sample and adds it to the chart and the tree captions. ContentBuilt has to be
// tested first, since MonitorShowing reaches through PageControl1.
void TfmMul12In2Out::RefreshStatus()
{
    if (!ContentBuilt() || !MonitorShowing())
        return;
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    if (port < 0)
        return;
    const u8 request[4] = {0x47, 0x10, 0x00, 0x00};
    std::array<u8, kMul12MonitorBuffer> reply{};
    // A failed request can give a negative length; the test below turns it into an empty span,
    // where a plain cast would make it a huge size.
    const int n = UdpRequestBuf(GetIp(), port, request, 4, reply.data(), int(reply.size()), kMul12MonitorTimeoutMs);
    // Without a whole reply the shown rates stay: they are the last known.
    const std::optional<TwoOutputSample> sample =
        MonitorSample(std::span<const u8>(reply.data(), n > 0 ? std::size_t(n) : 0));
    if (!sample)
        return;
    fmMonitor->AddSample(*sample);
    ShowRates(RateMbps(sample->rateA), RateMbps(sample->rateB));
}

void TfmMul12In2Out::ShowRates(double mbpsA, double mbpsB)
{
    if (QTreeWidgetItem* root = tvOut1Program->topLevelItem(0))
        root->setText(0, QStringLiteral("Output A") + QString::asprintf(" %4.3fMbps", mbpsA));
    if (QTreeWidgetItem* root = tvOut2Program->topLevelItem(0))
        root->setText(0, QStringLiteral("Output B") + QString::asprintf(" %4.3fMbps", mbpsB));
}

}  // namespace vek
