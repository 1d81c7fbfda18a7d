/*
 * Builds the page of a tuner multiplexer and carries its settings between the controls and the
 * unit over UDP. The constructor registers three blocks (tuner, output A, output B); the controls
 * come later, and BindBlocks then ties them to those blocks, so one Get or Set covers the three.
 * PID pass lists, the PID filter and the NIT have requests of their own beside the block group.
 * SetActive decides when a shown unit is read, and a change of address drops what the last unit
 * gave. RefreshStatus polls lamps, levels and rates without writing to the parameter fields.
 */
#include "devices/mux/TfmD93.h"

#include "core/DeviceLink.h"
#include "core/PidPassTable.h"
#include "core/MessageCatalog.h"
#include "devices/mux/TD93Mul.h"
#include "devices/mux/TunerMuxReplies.h"
#include "editors/PidPass2OutList.h"
#include "editors/TfmNIT.h"
#include "editors/TfrPidFilter.h"
#include "editors/TransparentTransmitBinding.h"
#include "frames/PollExchange.h"
#include "frames/BuiltLooks.h"
#include "frames/TreeImages.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/EditHelpers.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TfmMonitor2Out.h"
#include "widgets/TunerKindTable.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

// Wait for a PID pass list, used for Get and Set alike until SetReplyWaits builds the exchange
// with another value.
constexpr int kD93PidPassMs = 1200;

// One list per input, from input 1 to kPidPass2OutInputs. A list is a count byte followed by items
// of 5 bytes, so the third item starts at byte 1 + 2 * 5 = 11.
ListExchange D93PidPassExchange(int timeoutMs)
{
    return {.getRequest = {0x47, kTunerMuxType, 0x13},
            .setHeader = {0x47, kTunerMuxType, 0x12},
            .layout = {.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 5,
                       .maxItems = std::size_t(kMaxPidPassItems)},
            .firstChannel = 1,
            .lastChannel = kPidPass2OutInputs,
            .port = BlockExchange::Port::Frame,
            .replyData = 1024,
            .getTimeoutMs = timeoutMs,
            .setTimeoutMs = timeoutMs};
}

// The tree has no parent yet; it gets one when the layout it is added to is installed on a page.
QTreeWidget* D93Tree(const char* name)
{
    auto* tree = Named(new QTreeWidget, name);
    tree->setHeaderHidden(true);
    return tree;
}

}  // namespace

// Only the exchanges are set up here. BuildPages runs through BuildContent, so code that can be
// called earlier must not count on the control pointers.
TfmD93::TfmD93(QWidget* owner)
    : TfmDev(owner), blocks_(*this),
      pidPassLists_(std::make_unique<ItemListBinding>(*this, D93PidPassExchange(kD93PidPassMs))),
      pidFilterRead_(*this)
{
    setObjectName(QStringLiteral("fmD93"));
    DevType = kTypeCode;
    // The order of these three calls fixes the indices BindBlocks uses: At(0) is the tuner block,
    // At(1) output A and At(2) output B.
    blocks_.Add(TunerMuxParamExchange());
    blocks_.Add(TunerMuxOutputExchange(1));
    blocks_.Add(TunerMuxOutputExchange(2));
    BuildContent([this] { BuildPages(); });
}

// Defined here because the header only declares TD93Mul and TransparentTransmitBinding, and
// unique_ptr needs the complete types to delete them.
TfmD93::~TfmD93() = default;

// The page widgets come first, then their controls, and last the parts that work on those
// controls: TD93Mul needs the three trees, BindBlocks the tuner slots and output fields, and the
// as-built looks the lamps.
void TfmD93::BuildPages()
{
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    tabTuner = Named(new QWidget, "tabTuner");
    tbsChunnelData = Named(new QWidget, "tbsChunnelData");
    tbsRemoteParameters = Named(new QWidget, "tbsRemoteParameters");
    tbsPidTransparentTransport = Named(new QWidget, "tbsPidTransparentTransport");
    tabPidFilter = Named(new QWidget, "tabPidFilter");
    tbsNitTable = Named(new QWidget, "tbsNitTable");
    tbsRealTimeData = Named(new QWidget, "tbsRealTimeData");
    BuildTunerPage();
    BuildChannelPage();
    BuildParametersPage();
    BuildPidPages();
    fmNIT1 = Named(new TfmNIT(tbsNitTable), "fmNIT1");
    (new QVBoxLayout(tbsNitTable))->addWidget(fmNIT1);
    // Takes away the NIT editor's own handler for its send button, so that a click runs SendNit
    // alone and the table is not sent twice.
    QObject::disconnect(fmNIT1->btnSend, &QPushButton::clicked, fmNIT1, nullptr);
    ConnectGuarded(fmNIT1->btnSend, &QPushButton::clicked, this, &TfmD93::SendNit);
    fmMonitor = new TfmMonitor2Out(kTypeCode, tbsRealTimeData);
    monitorView_ = Views().Add([this] { fmMonitor->Forget(); });
    (new QVBoxLayout(tbsRealTimeData))->addWidget(fmMonitor);
    // This order is the tab order. The tabs stay without text until LoadCaptions names them.
    for (QWidget* page : {tabTuner, tbsChunnelData, tbsRemoteParameters, tbsPidTransparentTransport, tabPidFilter,
                          tbsNitTable, tbsRealTimeData})
        PageControl1->addTab(page, QString());
    (new QVBoxLayout(this))->addWidget(PageControl1);
    // Connected after the tabs were added, because QTabWidget also emits currentChanged when the
    // first tab goes in.
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded([this](int) { fmMonitor->ResetChart(); }));
    mul_ = std::make_unique<TD93Mul>(*this, tvInputProgram, tvOut1Program, tvOut2Program);
    mul_->InitTrees();
    BindBlocks();
    builtLooks_ = ShowAsBuiltForAnotherUnit(Views(), {.lamps = {lamps.begin(), lamps.end()}});
}

// Slots and lamps are stored from 0 while object names and captions count from 1: tuners[0] sits
// on "tabInput1" under the tab "Input1".
void TfmD93::BuildTunerPage()
{
    pgcTuner = Named(new QTabWidget, "pgcTuner");
    for (int i = 0; i < kTuners; ++i) {
        auto* sheet = new QWidget(pgcTuner);
        sheet->setObjectName(QStringLiteral("tabInput%1").arg(i + 1));
        sheet->setMinimumHeight(220);
        pgcTuner->addTab(sheet, QStringLiteral("Input%1").arg(i + 1));
        tuners[std::size_t(i)] = TunerSlot::Create(sheet, TunerPanelCopy::Plain);
    }
    gbLock = Named(new QGroupBox, "gbLock");
    auto* lampRow = new QHBoxLayout(gbLock);
    // There are two more lamps than tuner tabs, since the ASI inputs have a lock state but no
    // tuner panel. lamps[j] belongs to input j + 1, which ShowPolledStatus relies on.
    for (int j = 0; j < kLamps; ++j) {
        auto* lamp = new TYesNoShape(gbLock);
        lamp->setObjectName(QStringLiteral("shaInput%1").arg(j + 1));
        lamp->setFixedSize(16, 16);
        lamps[std::size_t(j)] = lamp;
        lampRow->addWidget(lamp);
        lampRow->addWidget(new QLabel(QStringLiteral("Input %1").arg(j + 1), gbLock));
    }
    btnGet = NamedButton(nullptr, "btnGet", "Get");
    btnSet = NamedButton(nullptr, "btnSet", "Set");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    auto* page = new QVBoxLayout(tabTuner);
    page->addWidget(pgcTuner, 1);
    page->addWidget(gbLock);
    page->addLayout(buttons);
    ConnectGuarded(btnGet, &QPushButton::clicked, this, &TfmD93::btnGetClick);
    ConnectGuarded(btnSet, &QPushButton::clicked, this, &TfmD93::btnSetClick);
}

void TfmD93::BuildChannelPage()
{
    tvInputProgram = D93Tree("tvInputProgram");
    tvOut1Program = D93Tree("tvOut1Program");
    tvOut2Program = D93Tree("tvOut2Program");
    auto* trees = new QHBoxLayout;
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program}) {
        trees->addWidget(tree);
        // Cancel and Modify act on the output tree the operator worked in last.
        tree->installEventFilter(this);
        // A press counts as well as focus: a tree that already has the focus gets no new FocusIn,
        // for instance after SetActive has cleared workedTree_.
        connect(tree, &QTreeWidget::itemPressed, this, [this, tree] { workedTree_ = tree; });
    }
    btnRefreshInput = NamedButton(nullptr, "btnRefreshInput", "Refresh Input");
    btnSelectChaPrg = NamedButton(nullptr, "btnSelectChaPrg", "Select A Channel");
    btnRefreshCha = NamedButton(nullptr, "btnRefreshCha", "Refresh A");
    btnSelectChbPrg = NamedButton(nullptr, "btnSelectChbPrg", "Select B Channel");
    btnRefreshChb = NamedButton(nullptr, "btnRefreshChb", "Refresh B");
    btnUnSelect = NamedButton(nullptr, "btnUnSelect", "Cancel Program");
    btnModifPrg = NamedButton(nullptr, "btnModifPrg", "Modify Program");
    lblTimeOut = NamedLabel(nullptr, "lblTimeOut");
    edtMuxTimeout = Named(new QLineEdit, "edtMuxTimeout");
    // The handlers capture this and look up mul_ at the click. TD93Mul does not exist yet at this
    // point, as BuildPages creates it after the pages, so capturing the pointer itself would store
    // null.
    const std::pair<QPushButton*, std::function<void()>> buttons[] = {
        {btnRefreshInput, [this] { mul_->RefreshSelectedInput(true); }},
        {btnSelectChaPrg, [this] { mul_->SelectAndRefresh(1); }},
        {btnRefreshCha, [this] { mul_->RefreshOutput(1); }},
        {btnSelectChbPrg, [this] { mul_->SelectAndRefresh(2); }},
        {btnRefreshChb, [this] { mul_->RefreshOutput(2); }},
        {btnUnSelect, [this] { mul_->CancelAndRefresh(WorkedTree()); }},
        {btnModifPrg, [this] { mul_->ModifyProgram(WorkedTree(), this); }},
    };
    auto* row = new QHBoxLayout;
    for (const auto& [button, handler] : buttons) {
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, Guarded(handler));
    }
    row->addStretch();
    row->addWidget(lblTimeOut);
    row->addWidget(edtMuxTimeout);
    auto* page = new QVBoxLayout(tbsChunnelData);
    page->addLayout(trees, 1);
    page->addLayout(row);
    // textEdited fires for typing only, so the setText in LoadCaptions does not write the rounded
    // seconds back as a new timeout.
    connect(edtMuxTimeout, &QLineEdit::textEdited, this, Guarded([this](const QString&) { edtMuxTimeoutChange(); }));
}

// Builds the same controls for A (index 0) and B (index 1), differing only in object names, and
// stores them in output[index], where BindBlocks picks them up. The group has no parent until the
// caller's layout takes it.
QWidget* TfmD93::BuildOutputGroup(int index)
{
    const bool a = index == 0;
    auto name = [a](const char* forA, const char* forB) { return a ? forA : forB; };
    OutputControls& c = output[std::size_t(index)];
    c.gbChunnel = Named(new QGroupBox, name("gbChunnelA", "gbChunnelB"));
    c.edtbOutput_stream = NamedEdit(nullptr, name("edtbOutput_stream_A", "edtbOutput_stream_B"), 7);
    c.edtStreamId = NamedEdit(nullptr, name("edtStreamId_A", "edtStreamId_B"), 4);
    c.edtoriginal_network_id = NamedEdit(nullptr, name("edtoriginal_network_idA", "edtoriginal_network_idB"), 8);
    c.chkSdt = Named(new QCheckBox(QStringLiteral("SDT Insert")), name("chkSdtA", "chkSdtB"));
    c.ChkNit = Named(new QCheckBox(QStringLiteral("NIT Insert")), name("ChkNitA", "ChkNitB"));
    c.chkout_ip_enable = Named(new QCheckBox(QStringLiteral("IP Enable")), name("chkout_ip_enableA", "chkout_ip_enableB"));
    c.pnlout_ip_addr = Named(new QWidget, name("pnlout_ip_addrA", "pnlout_ip_addrB"));
    c.ipEdit = TIPEdit::CreateIn(c.pnlout_ip_addr);
    c.edtout_port = NamedEdit(nullptr, name("edtout_portA", "edtout_portB"), 5);
    auto* grid = new QGridLayout(c.gbChunnel);
    const std::pair<const char*, QWidget*> rows[] = {
        {"Output", c.edtbOutput_stream},         {"TS ID", c.edtStreamId},
        {"original_network_id", c.edtoriginal_network_id}, {"out ip addr", c.pnlout_ip_addr},
        {"out port", c.edtout_port},
    };
    // The row counter runs on past the table: the five labelled fields take rows 0 to 4 and the
    // three check boxes below take rows 5 to 7.
    int r = 0;
    for (const auto& [label, control] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), c.gbChunnel), r, 0);
        grid->addWidget(control, r, 1);
        ++r;
    }
    grid->addWidget(new QLabel(QStringLiteral("Mbps"), c.gbChunnel), 0, 2);
    for (QCheckBox* box : {c.chkout_ip_enable, c.chkSdt, c.ChkNit})
        grid->addWidget(box, r++, 1);
    return c.gbChunnel;
}

void TfmD93::BuildParametersPage()
{
    btnPsiEditor = NamedButton(nullptr, "btnPsiEditor", "PSI/SI Editor");
    btnGet2 = NamedButton(nullptr, "btnGet2", "Get");
    btnSet2 = NamedButton(nullptr, "btnSet2", "Set");
    auto* outputs = new QHBoxLayout;
    outputs->addWidget(BuildOutputGroup(0));
    outputs->addWidget(BuildOutputGroup(1));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPsiEditor);
    buttons->addStretch();
    buttons->addWidget(btnGet2);
    buttons->addWidget(btnSet2);
    auto* page = new QVBoxLayout(tbsRemoteParameters);
    page->addLayout(outputs);
    page->addLayout(buttons);
    page->addStretch();
    // The same handlers as on the tuner page, so either pair of buttons moves the tuner block and
    // both output blocks together.
    ConnectGuarded(btnGet2, &QPushButton::clicked, this, &TfmD93::btnGetClick);
    ConnectGuarded(btnSet2, &QPushButton::clicked, this, &TfmD93::btnSetClick);
    connect(btnPsiEditor, &QPushButton::clicked, this,
            Guarded([this] { ShowPsiEditor(QString::fromStdString(GetIp()), 1); }));
}

void TfmD93::BuildPidPages()
{
    fmPidPass = new TfmPidPass2Out(tbsPidTransparentTransport);
    (new QVBoxLayout(tbsPidTransparentTransport))->addWidget(fmPidPass);
    fmPidPass->EditEntryHook = [this](TTransparentTransmitEntry& entry) { return EditPidPass2OutEntry(this, entry); };
    QPushButton* getPidPass = fmPidPass->btnGetTransparentTransmitTable;
    QPushButton* setPidPass = fmPidPass->btnSetTransparentTransmitTable;
    // A null receiver removes every handler from the button's clicked signal. This has to stay
    // ahead of the connects below, or it would remove those as well.
    QObject::disconnect(getPidPass, &QPushButton::clicked, nullptr, nullptr);
    QObject::disconnect(setPidPass, &QPushButton::clicked, nullptr, nullptr);
    // pidPassView_ is looked up at each click, so SetReplyWaits can replace the view without
    // connecting the buttons again.
    connect(getPidPass, &QPushButton::clicked, this, Guarded([this] { pidPassView_->Get(this); }));
    connect(setPidPass, &QPushButton::clicked, this,
            Guarded([this] { pidPassView_->Set(1, kPidPass2OutInputs, this); }));
    pidPassView_ = std::make_unique<TransparentTransmitBinding>(*fmPidPass, *pidPassLists_, OutputOldNewPidItems());

    frPidFilter1 = Named(new TfrPidFilter(tabPidFilter), "frPidFilter1");
    TabSet2 = Named(new QTabBar(tabPidFilter), "TabSet2");
    {
        const QSignalBlocker quiet(TabSet2);
        TabSet2->addTab(QStringLiteral("OUT01"));
        TabSet2->addTab(QStringLiteral("OUT02"));
        TabSet2->setCurrentIndex(0);
    }
    auto* page = new QVBoxLayout(tabPidFilter);
    page->addWidget(frPidFilter1, 1);
    page->addWidget(TabSet2);
    QObject::disconnect(frPidFilter1->btnGetPidFilterTable, &QPushButton::clicked, nullptr, nullptr);
    QObject::disconnect(frPidFilter1->btnWritePidFilterTable, &QPushButton::clicked, nullptr, nullptr);
    ConnectGuarded(frPidFilter1->btnGetPidFilterTable, &QPushButton::clicked, this, &TfmD93::btnGetPidFilterTableClick);
    ConnectGuarded(frPidFilter1->btnWritePidFilterTable, &QPushButton::clicked, this,
                   &TfmD93::btnWritePidFilterTableClick);
    // Choosing the other output reads its table at once. The connection is made after the tabs
    // were added, so building the page sends no request.
    connect(TabSet2, &QTabBar::currentChanged, this, Guarded([this](int) { btnGetPidFilterTableClick(); }));
    // Hands the write button to the read gate, which then controls it according to whether a table
    // is held.
    pidFilterRead_.SetButton(frPidFilter1->btnWritePidFilterTable);
    // The last unit's PIDs are none of this one's.
    pidFilterView_ = Views().Add([this] { frPidFilter1->Clear(); });
}

void TfmD93::BindBlocks()
{
    // The whole tuner block is one field. Writing starts from the bytes already in the buffer,
    // takes each input's kind from them and replaces the records with what the panels hold. When
    // the bytes do not decode, neither the panels nor the buffer are touched.
    blocks_.At(0).SetFields({Coded(
        0, kTunerBlockSize,
        [this](std::span<const std::uint8_t> bytes) {
            const std::optional<TunerBlock> block = TunerBlock::Decode(bytes);
            if (!block)
                return;
            for (std::size_t i = 0; i < kTuners; ++i)
                ShowOutputParams(TunerMuxKinds(), block->kinds[i], tuners[i], block->records[i]);
        },
        [this](std::span<std::uint8_t> bytes) {
            std::optional<TunerBlock> block = TunerBlock::Decode(bytes);
            if (!block)
                return;
            for (std::size_t i = 0; i < kTuners; ++i)
                ReadOutputParams(TunerMuxKinds(), block->kinds[i], tuners[i], block->records[i]);
            const auto encoded = block->Encode();
            std::copy(encoded.begin(), encoded.end(), bytes.begin());
        })
        .Unknown([this] {
            for (const TunerSlot& slot : tuners)
                slot.ShowUnknown();
        })});
    // Output i uses block i + 1, as block 0 is the tuner block. The first number of each field is
    // its byte offset; together the fields cover bytes 0 to 19 without a gap, so a changed width
    // shifts everything after it. A stream rate of 27500 stands for 27.5 Mbps.
    for (std::size_t i = 0; i < 2; ++i) {
        OutputControls& c = output[i];
        blocks_.At(i + 1).SetFields({
            HexNumber(0, 4, c.edtoriginal_network_id).Unpadded(),
            Scaled(4, 4, c.edtbOutput_stream, 3),  // kbit/s shown in Mbps
            HexNumber(8, 2, c.edtStreamId).Unpadded(),
            Flag(10, c.chkSdt),
            Flag(11, c.ChkNit),
            Ipv4(12, c.ipEdit).Little(),
            Integer(16, 2, c.edtout_port),
            Flag(18, c.chkout_ip_enable),
            Keep(19, 1),
        });
    }
    // Both Set buttons belong to the group, so they follow the same state on either page.
    blocks_.SetSetButton(btnSet);
    blocks_.AddSetButton(btnSet2);
}

// Applies one wait to the blocks, the polls, the PID filter, the NIT and the PID pass lists. A
// list already read is lost, because its binding is built anew.
void TfmD93::SetReplyWaits(int ms)
{
    for (std::size_t i = 0; i < blocks_.Size(); ++i) {
        blocks_.At(i).Exchange().getTimeoutMs = ms;
        blocks_.At(i).Exchange().setTimeoutMs = ms;
    }
    statusWaitMs_ = monitorWaitMs_ = pidFilterWaitMs_ = nitWaitMs_ = ms;
    // The lists are read again after this: their exchange is fixed at construction.
    pidPassView_.reset();
    // The view holds a reference to the old list binding, so it had to go before this assignment
    // destroys that binding.
    pidPassLists_ = std::make_unique<ItemListBinding>(*this, D93PidPassExchange(ms));
    if (fmPidPass)
        pidPassView_ = std::make_unique<TransparentTransmitBinding>(*fmPidPass, *pidPassLists_, OutputOldNewPidItems());
    // This timeout is kept outside the frame and is the same one edtMuxTimeout edits.
    SetTunerMuxListTimeout(ms);
}

// Before the controls exist, AfterContent takes the NIT editor's address for later and the method
// ends there. The lambda copies ip, since the caller's string may be gone by then.
void TfmD93::SetAddress(const std::string& ip, int port)
{
    TfmDev::SetAddress(ip, port);
    if (AfterContent([this, ip] { fmNIT1->SetDeviceIp(ip); }))
        return;
    fmNIT1->SetDeviceIp(ip);
    // The held filter table may belong to the address just left, so the write button is judged
    // again.
    pidFilterRead_.UpdateButton();
}

void TfmD93::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    const std::pair<QWidget*, const char*> pages[] = {
        {tabTuner, "Tuner"},
        {tbsChunnelData, "Channel Data"},
        {tbsRemoteParameters, "Output Parameters"},
        {tbsPidTransparentTransport, "PID Pass"},
        {tabPidFilter, "Pid Filter"},
        {tbsNitTable, "NIT Table"},
        {tbsRealTimeData, "Realtime Monitor"},
    };
    // Tabs are found by their page and not by number, so a new tab order in BuildPages needs no
    // change here.
    for (const auto& [page, text] : pages)
        PageControl1->setTabText(PageControl1->indexOf(page), QString::fromLatin1(text));
    gbLock->setTitle(QStringLiteral("Lock"));
    output[0].gbChunnel->setTitle(QStringLiteral("A Channel"));
    output[1].gbChunnel->setTitle(QStringLiteral("B Channel"));
    fmPidPass->LoadCaptions();
    lblTimeOut->setText(CatalogText(MsgId::TimeOutSecond));
    for (QPushButton* get : {btnGet, btnGet2})
        get->setText(CatalogText(MsgId::Get));
    for (QPushButton* set : {btnSet, btnSet2})
        set->setText(CatalogText(MsgId::Set));
    btnPsiEditor->setText(CatalogText(MsgId::PsiSiEditor));
    fmMonitor->LoadCaptions();
    fmMonitor->ResetChart();
    fmNIT1->LoadCaptions();
    // Shown in whole seconds: 5000 ms gives 5, and 1500 ms gives 1 because the integer division
    // drops the rest.
    edtMuxTimeout->setText(QString::number(TunerMuxListTimeout() / 1000));
}

// Tells a first showing of a unit from a repeated one. A first showing clears the programs and
// lists and reads the unit if it is online; a repeated one leaves the page alone except for a read
// still owed.
void TfmD93::SetActive(bool active)
{
    if (active)
        EnsureContent();
    TfmDev::SetActive(active);
    if (!active)
        return;
    // The monitor re-activates the shown frame whenever a unit comes online:
    // what the operator sees and edits stays; a unit that was offline when
    // its page showed is read now that it is online.
    if (IsReactivation()) {
        // The flag is cleared before the click, so the owed read is made once and later
        // activations do not overwrite the operator's edits.
        if (unreadSinceShown_ && IsDeviceOnline()) {
            unreadSinceShown_ = false;
            btnGet->click();
        }
        return;
    }
    // Programs and lists of the unit shown before are not this unit's.
    mul_->InitTrees();
    pidPassView_->Clear();
    workedTree_ = nullptr;
    // An offline unit is not asked now, as that would only end in a timeout; the flag leaves the
    // read to a later activation.
    unreadSinceShown_ = !IsDeviceOnline();
    if (!unreadSinceShown_)
        btnGet->click();
}

int TfmD93::AfterFactorySetting()
{
    // The main window sent 47 0B already: the frame only reads the unit again.
    if (ContentBuilt())
        btnGet->click();
    return 0;
}

// Only the pointer is kept, here and in the postponed call, so the image list must outlive the
// frame's use of it.
void TfmD93::SetImageList(const TImageList* images)
{
    if (AfterContent([this, images] { SetImageList(images); }))
        return;
    images_ = images;
    mul_->SetImages(images);
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program})
        ShowTreeImages(tree, images_);
}

// Another unit's blocks are never this one's to write.
void TfmD93::OnAddressChanged(bool)
{
    // Nothing the last unit gave stands as this one's until it answers.
    blocks_.DropLastRead();
    // The fields go blank together with the dropped read, and btnSetClick refuses until a new Get
    // has succeeded. The argument is ignored: the read is dropped whatever it says.
    blocks_.ShowUnknown();
}

void TfmD93::btnGetClick() { blocks_.Get(); }

// Without a held read there is nothing to lay the edits over, so Set stops with the message for a
// failed read. Of the results of a Set, only a missing reply is reported here.
void TfmD93::btnSetClick()
{
    if (!blocks_.HasLastRead()) {
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    if (blocks_.Set() == BlockBinding::SetResult::NoReply)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

// Typed seconds become milliseconds at each keystroke: typing 15 first sets 1000 and then 15000.
void TfmD93::edtMuxTimeoutChange() { SetTunerMuxListTimeout(TextToInt(edtMuxTimeout->text()) * 1000); }

// Only notes which tree got the focus; the event itself goes on to the base class, so the trees
// behave as usual.
bool TfmD93::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program})
            if (watched == tree)
                workedTree_ = tree;
    return TfmDev::eventFilter(watched, event);
}

// Null until a tree is used and again after another unit is shown. It can also be the input tree,
// since the filter and the press handler are on the three trees alike; callers have to allow for
// both.
const QTreeWidget* TfmD93::WorkedTree() const { return workedTree_.data(); }

// Two pages show the rates: the monitor in its chart, and the channel page in the root lines of
// its output trees. On other pages the monitor request is spared.
bool TfmD93::MonitorShowing() const
{
    QWidget* page = PageControl1->currentWidget();
    return page == tbsChunnelData || page == tbsRealTimeData;
}

void TfmD93::RefreshStatus()
{
    if (!ContentBuilt())
        return;
    // The unit is asked off the UI thread: a silent one keeps no input.
    PollAsk<std::vector<std::uint8_t>>(
        [ms = statusWaitMs_](const PollUnit& unit) {
            const std::uint8_t request[3] = {0x47, kTunerMuxType, 0x01};
            return PollData(unit.ip, unit.port, request, int(kTunerBlockSize), ms);
        },
        [this](std::vector<std::uint8_t> bytes) { ShowPolledStatus(bytes); });
    if (MonitorShowing())
        PollMonitor();
}

void TfmD93::ShowPolledStatus(const std::vector<std::uint8_t>& bytes)
{
    // Without the whole block the lamps, gauges and panels stay as they are.
    std::array<std::uint8_t, kTunerBlockSize> whole{};
    // Only a reply of exactly kTunerBlockSize bytes counts. An empty or short one leaves block
    // without a value, and both steps below are skipped.
    const bool read = bytes.size() == whole.size();
    if (read)
        std::copy(bytes.begin(), bytes.end(), whole.begin());
    const std::optional<TunerBlock> block = read ? TunerBlock::Decode(whole) : std::nullopt;
    if (block) {
        for (std::size_t i = 0; i < kTuners; ++i)
            tuners[i].SetLevels(block->levels[i].strength, block->levels[i].quality);
        for (int j = 1; j <= kLamps; ++j)
            SetLampColor(lamps[std::size_t(j - 1)], TunerMuxInputLocked(*block, j) ? 1 : 0, bgr::Lime, bgr::Red);
    }
    // The panel follows the kind the unit reports. The records are not passed on, so a poll does
    // not put the unit's parameters over what the operator is typing.
    if (block)
        for (std::size_t i = 0; i < kTuners; ++i)
            ShowTunerPanel(TunerMuxKinds(), block->kinds[i], tuners[i]);
}

// Feeds one sample to the chart and to the root lines of both output trees. It asks directly
// instead of through PollAsk, so monitorWaitMs_ limits how long a silent unit holds up the caller.
void TfmD93::PollMonitor()
{
    const std::uint8_t request[3] = {0x47, kTunerMuxType, 0x10};
    std::array<std::uint8_t, 64> reply{};
    const int n = UdpRequestBuf(GetIp(), GetPort(), request, 3, reply.data(), int(reply.size()), monitorWaitMs_);
    // A missing sample plots nothing: the shown rates are the last known.
    const std::optional<TwoOutputSample> sample = ParseTunerMuxMonitor(Received(reply.data(), n));
    if (!sample)
        return;
    fmMonitor->AddSample(*sample);
    const std::pair<QTreeWidget*, std::pair<const char*, int>> roots[] = {
        {tvOut1Program, {"Output A", sample->rateA}}, {tvOut2Program, {"Output B", sample->rateB}}};
    // A tree without a root line is passed over. The rates come in kbit/s, so 12500 for output A
    // reads as 12.5Mbps behind its name.
    for (const auto& [tree, text] : roots)
        if (QTreeWidgetItem* root = tree->topLevelItem(0))
            root->setText(0, QString::fromLatin1(text.first) + QStringLiteral(" %1Mbps").arg(FloatToText(text.second * 0.001)));
}

// Anything but the second tab means output 1, including the time before TabSet2 exists.
int TfmD93::PidFilterOutput() const { return TabSet2 && TabSet2->currentIndex() == 1 ? 2 : 1; }

// Reads the table of the chosen output and notes both the unit and the output it came from; the
// write handler checks these before it sends anything.
void TfmD93::btnGetPidFilterTableClick()
{
    const int o = PidFilterOutput();
    const std::uint8_t request[5] = {0x47, kTunerMuxType, 0x11, 0x00, std::uint8_t(o)};
    std::vector<std::uint8_t> reply(2048);
    const int n = UdpRequestBuf(GetIp(), GetPort(), request, 5, reply.data(), int(reply.size()), pidFilterWaitMs_);
    const std::optional<ReplyBytes> table = TunerMuxPidFilterTable(Received(reply.data(), n), o);
    if (!table) {
        // The list keeps what it shows, and no longer counts as this output's.
        pidFilterRead_.Drop();
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    const ParseResult read = frPidFilter1->ShowTable(*table);
    // A table that was only partly understood is still marked as read. The operator gets a
    // message, and the write handler turns it away through Whole().
    pidFilterRead_.Read(GetIp());
    pidFilterReadOutput_ = o;
    if (read != ParseResult::Complete)
        ShowMessage(CatalogText(MsgId::PidFilterNotReadWhole), this);
}

// Sends the list only if it was read from this unit for the output now chosen and was read whole.
// A list read for OUT01 is therefore refused while OUT02 is selected.
void TfmD93::btnWritePidFilterTableClick()
{
    const int o = PidFilterOutput();
    if (!pidFilterRead_.Held() || pidFilterReadOutput_ != o) {
        ShowMessage(CatalogText(MsgId::ReadTableFirst), this);
        return;
    }
    if (!frPidFilter1->Whole()) {
        ShowMessage(CatalogText(MsgId::PidFilterNotWholeNotSent), this);
        return;
    }
    // Five bytes less than the largest datagram, leaving room for what TunerMuxPidFilterWrite puts
    // around the table. PackTable reports the used part in length, and only that part is sent.
    std::vector<std::uint8_t> table(kTunerMuxPidFilterDatagram - 5);
    int length = 0;
    if (frPidFilter1->PackTable(table, length) < 0)
        return;
    const std::vector<std::uint8_t> datagram = TunerMuxPidFilterWrite(o, std::span(table).first(std::size_t(length)));
    if (datagram.empty())
        return;
    std::uint8_t reply[64];
    const int n =
        UdpRequestBuf(GetIp(), GetPort(), datagram.data(), int(datagram.size()), reply, int(sizeof reply), pidFilterWaitMs_);
    // Success needs an echo for this very output; silence or any other answer counts as a failed
    // setting.
    if (!IsTunerMuxPidFilterWriteEcho(Received(reply, n), o))
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

// Goes through output 1 and then output 2, skipping the unchecked one. A negative port means there
// is no unit to send to, and nothing is built.
void TfmD93::SendNit()
{
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    if (port < 0)
        return;
    for (int o = 1; o <= 2; ++o) {
        if (!(o == 1 ? fmNIT1->rbToCh1 : fmNIT1->rbToCh2)->isChecked())
            continue;
        std::vector<std::uint8_t> packets(65536);
        // The packets are built afresh for each output. If that yields nothing, the whole method
        // ends, so a failure at output 1 also leaves output 2 unsent.
        const int length = fmNIT1->BuildNitPackets(packets);
        if (length <= 0)
            return;
        const std::vector<std::uint8_t> datagram = TunerMuxNitDatagram(o, std::span(packets).first(std::size_t(length)));
        if (datagram.empty())
            return;
        std::uint8_t reply[64];
        // The reply is not looked at: a silent unit costs the wait, 500 ms by default, and the
        // next output still gets its table.
        UdpRequestBuf(GetIp(), port, datagram.data(), int(datagram.size()), reply, int(sizeof reply), nitWaitMs_);
    }
}

TfmDev* CreateD93Frame(QWidget* owner) { return new TfmD93(owner); }

}  // namespace vek
