/*
 * Shows a card's input and output program trees, lets the operator move, edit and parse programs,
 * and hosts the scrambler, pass-list, parameter and NIT tabs. The constructor builds the widgets,
 * Bind supplies card and unit, and LoadCaptions then fills the texts, the channel nodes and the
 * address editor. card_ and output_ steer the requests, and changing either drops what was read
 * for the old one. Program changes go to the unit first, and the trees are then read again instead
 * of being edited in place.
 */
#include "devices/ipqam/IpqamRemuxPage.h"

#include "devices/ipqam/RemuxWidgets.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "devices/ipqam/MuxProgramRows.h"
#include "devices/ipqam/RemuxScramblerPage.h"
#include "editors/TfmNIT.h"
#include "editors/TransparentTransmitList.h"
#include "frames/TfmDev.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/ItemData.h"
#include "widgets/NamedWidgets.h"
#include "widgets/NumberText.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/TIPEdit.h"
#include "widgets/TreeHelpers.h"
#include "devices/ipqam/RemuxTrees.h"

#include <QCheckBox>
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

#include <algorithm>
#include <vector>

namespace vek {
IpqamRemuxPage::IpqamRemuxPage(const IpqamMember& member, QWidget* parent)
    : QWidget(parent), member_(member)
{
    // The name is the class name plus a suffix: TfmD4A gives TfmD4AMul.
    setObjectName(QString::fromLatin1(member.className) + QStringLiteral("Mul"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pgcMul = NewNamed<QTabWidget>(this, "pgcMul");
    layout->addWidget(pgcMul);

    tabMux = NewNamed<QWidget>(pgcMul, "tabMux");
    tabScrambler = NewNamed<QWidget>(pgcMul, "tabScrambler");
    tabTransparentTransmit = NewNamed<QWidget>(pgcMul, "tabTransparentTransmit");
    tabParams = NewNamed<QWidget>(pgcMul, "tabParams");
    tabNIT = NewNamed<QWidget>(pgcMul, "tabNIT");
    pgcMul->addTab(tabMux, QStringLiteral("Mux"));
    pgcMul->addTab(tabScrambler, QStringLiteral("Scrambler"));
    pgcMul->addTab(tabTransparentTransmit, QStringLiteral("Transparent Transport Pass"));
    pgcMul->addTab(tabParams, QStringLiteral("Parameters"));
    pgcMul->addTab(tabNIT, QStringLiteral("NIT"));

    BuildMuxTab();

    // The member row decides which scrambler page is created. It must exist before Bind,
    // LoadCaptions, SetCard and SetOutput, which all use it without a test.
    scrambler = CreateRemuxScrambler(member_, tabScrambler);
    (new QVBoxLayout(tabScrambler))->addWidget(scrambler);

    fmTransparentTransmit1 = Named(new TfmTransparentTransmit(tabTransparentTransmit), "fmTransparentTransmit1");
    (new QVBoxLayout(tabTransparentTransmit))->addWidget(fmTransparentTransmit1);
    // Must follow the creation of the list, whose buttons it rewires.
    BindTransparentList();

    BuildParamsTab();

    fmNIT1 = Named(new TfmNIT(tabNIT), "fmNIT1");
    (new QVBoxLayout(tabNIT))->addWidget(fmNIT1);
    // Without this the editor's own handler would also run on each click, next to the page's.
    QObject::disconnect(fmNIT1->btnSend, &QPushButton::clicked, nullptr, nullptr);
    ConnectGuarded(fmNIT1->btnSend, &QPushButton::clicked, this, &IpqamRemuxPage::fmNIT1btnSendClick);

    // Connected last, because Qt emits currentChanged when the first tab is added, and TabChanged
    // must not run on a half-built page.
    connect(pgcMul, &QTabWidget::currentChanged, this, Guarded([this](int index) { TabChanged(index); }));
}

IpqamRemuxPage::~IpqamRemuxPage() = default;

void IpqamRemuxPage::BuildMuxTab()
{
    TreeView1 = RemuxProgramTree(tabMux, "TreeView1");
    tvOut = RemuxProgramTree(tabMux, "tvOut");
    btnRefreashInput = NamedButton(tabMux, "btnRefreashInput", "Refresh Input");
    btnSel = NamedButton(tabMux, "btnSel", "-->");
    btnUnSel = NamedButton(tabMux, "btnUnSel", "<--");
    btnRefreshOut = NamedButton(tabMux, "btnRefreshOut", "Refresh Out");
    btnModifPrg = NamedButton(tabMux, "btnModifPrg", "Modify Prg");
    gbPidMapping = NewNamed<QGroupBox>(tabMux, "gbPidMapping");
    rbPidMap = NewNamed<QRadioButton>(gbPidMapping, "rbPidMap");
    rbPidNotMap = NewNamed<QRadioButton>(gbPidMapping, "rbPidNotMap");
    auto* mapRow = new QHBoxLayout(gbPidMapping);
    mapRow->addWidget(rbPidMap);
    mapRow->addWidget(rbPidNotMap);
    chkMul_ = NewNamed<QCheckBox>(tabMux, "chkMul_");
    chkMul_->setText(QStringLiteral("Mux"));
    // Hidden, but kept in step with the PID mapping by ShowPidMapping.
    chkMul_->hide();
    btnParse = NamedButton(tabMux, "btnParse", "Parse");
    lblTimeout = NewNamed<QLabel>(tabMux, "lblTimeout");
    lblTimeout->setText(QStringLiteral("Timeout"));
    edtTimeout = NewNamed<QLineEdit>(tabMux, "edtTimeout");
    // This is only the text; the number used for a parse is taken from it by edtTimeoutExit.
    edtTimeout->setText(QStringLiteral("60"));
    edtTimeout->setMaximumWidth(60);
    lblSec = NewNamed<QLabel>(tabMux, "lblSec");
    lblSec->setText(QStringLiteral("sec"));
    lblTotal = NewNamed<QLabel>(tabMux, "lblTotal");

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton* b : {btnRefreashInput, btnSel, btnUnSel, btnRefreshOut, btnModifPrg})
        middle->addWidget(b);
    middle->addWidget(gbPidMapping);
    middle->addWidget(chkMul_);
    middle->addStretch(1);

    auto* parseRow = new QHBoxLayout;
    parseRow->addWidget(btnParse);
    parseRow->addWidget(lblTimeout);
    parseRow->addWidget(edtTimeout);
    parseRow->addWidget(lblSec);
    parseRow->addStretch(1);
    parseRow->addWidget(lblTotal);

    inputColumn_ = new QVBoxLayout;
    inputColumn_->addWidget(TreeView1, 1);
    outputColumn_ = new QVBoxLayout;
    outputColumn_->addWidget(tvOut, 1);
    auto* trees = new QHBoxLayout;
    trees->addLayout(inputColumn_, 1);
    trees->addLayout(middle);
    trees->addLayout(outputColumn_, 1);
    auto* column = new QVBoxLayout(tabMux);
    column->addLayout(trees, 1);
    column->addLayout(parseRow);

    ConnectGuarded(btnRefreashInput, &QPushButton::clicked, this, &IpqamRemuxPage::btnRefreashInputClick);
    ConnectGuarded(btnRefreshOut, &QPushButton::clicked, this, &IpqamRemuxPage::btnRefreshOutClick);
    ConnectGuarded(btnSel, &QPushButton::clicked, this, &IpqamRemuxPage::btnSelClick);
    ConnectGuarded(btnUnSel, &QPushButton::clicked, this, &IpqamRemuxPage::btnUnSelClick);
    ConnectGuarded(btnParse, &QPushButton::clicked, this, &IpqamRemuxPage::btnParseClick);
    ConnectGuarded(btnModifPrg, &QPushButton::clicked, this, &IpqamRemuxPage::btnModifPrgClick);
    // clicked comes from the operator only, so showing the unit's state sends nothing.
    ConnectGuarded(rbPidMap, &QRadioButton::clicked, this, &IpqamRemuxPage::chkMul_Click);
    ConnectGuarded(rbPidNotMap, &QRadioButton::clicked, this, &IpqamRemuxPage::chkMul_Click);
    ConnectGuarded(chkMul_, &QCheckBox::clicked, this, &IpqamRemuxPage::chkMul_Click);
    // Leaving the field converts its text to milliseconds; btnParseClick does the same once more
    // before it waits.
    ConnectExit(edtTimeout, [this] { edtTimeoutExit(); });
}

void IpqamRemuxPage::Bind(const CardContext& context)
{
    context_ = context;
    // Stored directly instead of through SetCard, so binding does not drop the views.
    card_ = context.card;
    // The scrambler serves this page's card from the start: no read or AC
    // table of it goes to a card 0 the unit does not have.
    scrambler->SetCard(card_);
    // Without an owner frame the gate is not bound and no view is registered.
    if (TfmDev* frame = context.OwnerFrame()) {
        paramsGate_.Bind(*frame, btnSetParams);
        // Another unit's output parameters are none of this one's.
        paramsView_ = frame->Views().Add([this] { ShowNoParams(); });
    }
}

// Built anew on each call from the current card_, so a command made after SetCard addresses the
// new card. Do not keep one across a card change.
RemuxTarget IpqamRemuxPage::Target() const { return RemuxTarget::Of(context_, card_); }

RemuxCommands IpqamRemuxPage::Commands() const { return RemuxCommands(Target()); }

MuxRecordLayout IpqamRemuxPage::Layout() const
{
    // Anything but variant B is treated as A. Reading, displaying and writing a record must all
    // use this same layout, since B puts a 32-bit program number at offset 8.
    return member_.remux.variant == RecordVariant::B ? MuxRecordLayout::B : MuxRecordLayout::A;
}

QTreeWidgetItem* IpqamRemuxPage::InputRoot() const
{
    // Null until LoadCaptions has built the tree.
    return TreeView1->topLevelItemCount() > 0 ? TreeView1->topLevelItem(0) : nullptr;
}

void IpqamRemuxPage::LoadCaptions()
{
    scrambler->LoadCaptions();
    scrambler->SetOwnerFrame(context_.OwnerFrame());

    // Cleared first, so that calling this again replaces the channel nodes instead of doubling
    // them.
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, QStringList{RemuxCatalog(MsgId::InputProgramInformation)});
    SetNodeImage(root, kRemuxChannelImage);
    for (int ch = 1; ch <= member_.remux.inputChannels; ++ch) {
        auto* node = new QTreeWidgetItem(root, QStringList{RemuxCatalog(MsgId::Ch) + QString::number(ch)});
        SetNodeImage(node, kRemuxChannelImage);
    }
    root->setExpanded(true);
    ApplyImages(TreeView1);
    // When the output changes, this runs DropOutputViews, possibly before the address editor below
    // exists; that is why ShowNoParams tests for it.
    SetOutput(1);

    fmTransparentTransmit1->LoadCaptions();
    // Routes editing through the page's dialog, where the output is fixed.
    fmTransparentTransmit1->EditEntryHook = [this](TTransparentTransmitEntry& e) { return EditMuxTransparentEntry(e); };
    fmTransparentTransmit1->PaintRowHook = nullptr;
    fmTransparentTransmit1->btnClear->setText(QStringLiteral("Delete All"));
    // Add, Delete and Modify already send their change at once, so there is no table left to send
    // as a whole.
    fmTransparentTransmit1->btnSetTransparentTransmitTable->hide();

    pgcMul->setCurrentIndex(0);
    gbPidMapping->setTitle(RemuxCatalog(MsgId::PidMapping));
    rbPidMap->setText(RemuxCatalog(MsgId::Yes));
    rbPidNotMap->setText(RemuxCatalog(MsgId::No));
    lblTS_ID->setText(RemuxCatalog(MsgId::TsId));
    rbSDT_Send->setText(RemuxCatalog(MsgId::Enable));
    rbSDT_Not_Send->setText(RemuxCatalog(MsgId::Disable));
    lblTeleOrgNetworkId->setText(RemuxCatalog(MsgId::OriginalNetworkId));
    rgNitInsert->setTitle(RemuxCatalog(MsgId::NitInsertion));
    rbNitInsertEn->setText(RemuxCatalog(MsgId::Enable));
    rbNitInsertDi->setText(RemuxCatalog(MsgId::Disable));

    // Made once and kept on later calls. Get and Set of the parameters do nothing until it exists.
    if (!edtOut_ip_addr)
        edtOut_ip_addr = Named(TIPEdit::CreateIn(pnlOut_ip_addr), "edtOut_ip_addr");
    GetPortCheckTarget().Attach(edtOut_port);

    fmNIT1->LoadCaptions();
    fmNIT1->rbToCh1->hide();
    fmNIT1->rbToCh2->hide();
}

// The scrambler is told in any case, but the views are dropped only on a real change, so setting
// the same card again keeps the trees and the permission to Set.
void IpqamRemuxPage::SetCard(int card)
{
    scrambler->SetCard(card);
    const bool changed = card != card_;
    card_ = card;
    if (changed)
        DropOutputViews();
}

void IpqamRemuxPage::SetOutput(int output)
{
    scrambler->SetOutput(output);
    // Compared before output_ is overwritten, and the drop comes after, so anything it triggers
    // already sees the new output.
    const bool changed = output != output_;
    output_ = output;
    if (changed)
        DropOutputViews();
}

void IpqamRemuxPage::RefreshScrambler() { scrambler->btnRefresh->click(); }

void IpqamRemuxPage::RefreshStatus() { scrambler->RefreshStatus(); }

void IpqamRemuxPage::SetTreeImages(const TImageList* images)
{
    // Only the pointer is kept, so the image list must outlive its use here.
    images_ = images;
    ApplyImages(TreeView1);
    ApplyImages(tvOut);
}

void IpqamRemuxPage::ApplyImages(QTreeWidget* tree) const
{
    if (!images_)
        return;
    for (QTreeWidgetItem* node : AllNodes(tree)) {
        const int image = NodeImage(node);
        // A node without a usable image index keeps its icon: with five images, 0 to 4 are
        // accepted, and -1 or 5 are skipped.
        if (image >= 0 && image < images_->size())
            node->setIcon(0, images_->at(image));
    }
}

void IpqamRemuxPage::DropOutputViews()
{
    DropProgramTrees(TreeView1, tvOut);
    lblTotal->clear();
    // Locks the parameters' Set until the next complete Get for the new card or output.
    paramsGate_.Drop();
    pidMapping_.reset();
    ShowPidMapping(pidMapping_);  // another output's choice is none of this one's
    // Calls the list's own method instead of clicking the button: a click would run this page's
    // handler, which deletes the entries on the unit.
    fmTransparentTransmit1->btnClearClick();
    ShowNoParams();
}

void IpqamRemuxPage::DropUnitData()
{
    // Called explicitly because SetOutput drops the views only when the output changes; a page
    // already on output 1 would otherwise keep the old unit's data. From output 3 the clearing
    // simply runs twice.
    DropOutputViews();
    // The card's output tabs start again at the first.
    SetOutput(1);
}

// --- program trees ----------------------------------------------------------

void IpqamRemuxPage::btnRefreashInputClick()
{
    TTreePath path;
    // Refilling replaces the nodes below the channels, so the position is saved before it and
    // restored after it.
    path.Save(TreeView1);
    RefreshInputChannels();
    path.Restore();
}

void IpqamRemuxPage::RefreshInputChannels()
{
    QTreeWidgetItem* root = InputRoot();
    if (!root)
        return;
    for (int i = 0; i < root->childCount(); ++i)
        RefreshInputChannel(root->child(i));
}

void IpqamRemuxPage::RefreshInputChannel(QTreeWidgetItem* node)
{
    // Program and detail nodes are ignored; only a channel node can be refilled.
    if (!IsChannelNode(node))
        return;
    FillInputChannel(TreeView1, node, Commands(), output_, Layout());
    ApplyImages(TreeView1);
}

void IpqamRemuxPage::btnRefreshOutClick()
{
    // The input-list member's sources are list entries, not channels.
    const bool markSource = member_.remux.kind != RemuxPageKind::InputList;
    const int count = FillOutputPrograms(tvOut, Commands(), output_, Layout(), markSource);
    lblTotal->setText(QStringLiteral("Total:%1").arg(count));
    ApplyImages(tvOut);
}

void IpqamRemuxPage::btnSelClick()
{
    // Null when the current node carries no program data, for example with nothing selected; the
    // click then does nothing.
    const MuxProgramNodeData* data = MuxNodeDataOf(TreeView1->currentItem());
    if (!data)
        return;
    if (!Commands().SelectProgram(output_, data->first, data->index)) {
        ShowMessage(RemuxCatalog(MsgId::SettingFailure), this);
        return;
    }
    // The refresh replaces the nodes, so data must not be used from here on.
    btnRefreashInputClick();
    btnRefreshOutClick();

    // Fetched again because the earlier node may be gone. Moving on to the next sibling lets
    // repeated clicks walk through a channel.
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (!selected || !selected->parent())
        return;
    QTreeWidgetItem* parent = selected->parent();
    const int next = parent->indexOfChild(selected) + 1;
    // Wraps at the end: with four siblings, row 1 moves to row 2, and row 3 gives 4, which is past
    // the end, so row 0 is chosen.
    TreeView1->setCurrentItem(next < parent->childCount() ? parent->child(next) : parent->child(0));
}

void IpqamRemuxPage::btnUnSelClick()
{
    const MuxProgramNodeData* data = MuxNodeDataOf(tvOut->currentItem());
    if (!data)
        return;
    // Index and source are copied out now, because the refreshes below replace the node that holds
    // them.
    const int removed = data->index;
    const std::uint32_t source = data->record.source;
    // A record that was never read, or a source of 0xFFFF and above, names no channel to jump to.
    const bool sourceKnown = data->read && source < 0xFFFF;
    if (!Commands().UnselectProgram(data->first, removed)) {
        ShowMessage(RemuxCatalog(MsgId::SettingFailure), this);
        return;
    }
    // Sources count from 0 and channel nodes from 1, so source 2 selects channel 3. This happens
    // before the input refresh, which saves and restores the position and so returns to that
    // channel.
    if (sourceKnown)
        if (QTreeWidgetItem* channel = GetChannelNode(TreeView1, static_cast<int>(source) + 1))
            TreeView1->setCurrentItem(channel);
    btnRefreshOutClick();
    btnRefreashInputClick();

    // Must follow the refresh of the output tree, since it picks a row by the removed index among
    // the new nodes.
    SelectOutputAfterRemoval(tvOut, removed);
}

void IpqamRemuxPage::edtTimeoutExit()
{
    // Beyond what a wait may last, the link waits its 60 s, as for 0.
    const std::int64_t ms = static_cast<std::int64_t>(EditInt(edtTimeout)) * 1000;
    // The product is formed in 64 bits because 3000000 seconds make 3000000000 ms, which a 32-bit
    // int cannot hold. The cast is reached only after the range test; 60 gives 60000.
    parseTimeoutMs_ = ms > kMaxTimeoutMs || ms < 0 ? 0 : static_cast<int>(ms);
}

int IpqamRemuxPage::ParseTimeoutMs() const { return ClampTimeout(parseTimeoutMs_); }

void IpqamRemuxPage::btnParseClick()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!IsChannelNode(node))
        return;
    const int ch = ChannelNumberOf(node);
    // Takes the typed text now, so the wait does not depend on the field having lost focus first.
    edtTimeoutExit();
    // The input tree is read again only after a parse that succeeded, since only then can it show
    // something new.
    if (Commands().ParseInputChannel(output_, ch, context_.Timeout(ParseTimeoutMs())))
        btnRefreashInputClick();
}

void IpqamRemuxPage::btnModifPrgClick()
{
    QTreeWidgetItem* node = tvOut->currentItem();
    const MuxProgramNodeData* data = MuxNodeDataOf(node);
    // A record that was not read must not be edited, because the whole record is written back and
    // would overwrite the unit's values.
    if (!data || !ProgramRecordWasRead(*data, this))
        return;
    MuxProgramRecord record = data->record;
    // The program goes back to the output it was read from.
    const int output = data->first;
    // Output and index are copied before the dialog opens, so the write does not rely on the tree
    // node still being there when it closes.
    const int index = data->index;
    auto rows = MuxProgramInfoRows(record, Layout());
    // Cancelling leaves the tree's data untouched, as the rows were made from a copy of the
    // record.
    if (!TAboutBox13::Edit(rows, this))
        return;
    ReadMuxProgramInfoRows(rows, record, Layout());
    // A record the unit never answered for, or one that cannot go back whole, is no edit made.
    if (!Commands().ModifyProgram(output, index, record))
        ShowMessage(RemuxCatalog(MsgId::SettingFailure), this);
    // Runs after a failed write too, so the tree shows what the unit holds and not what was typed.
    btnRefreshOutClick();
}

void IpqamRemuxPage::LoadMuxState()
{
    // A read that failed shows neither choice: "No" would be no reading of the unit.
    pidMapping_ = Commands().ReadPidMapping(output_);
    ShowPidMapping(pidMapping_);
    // Called directly, with no saved position: unlike Refresh Input, this load does not restore
    // the earlier selection in the input tree.
    btnRefreshOutClick();
    RefreshInputChannels();
}

// An empty flag means unknown and turns both radios off, while 0 is a real answer and selects No.
void IpqamRemuxPage::ShowPidMapping(std::optional<int> flag)
{
    chkMul_->setChecked(flag.value_or(0) != 0);
    if (flag) {
        OnOffRadios{rbPidMap, rbPidNotMap}.Show(static_cast<std::uint8_t>(*flag));
        return;
    }
    SetRadioState(rbPidMap, false);
    SetRadioState(rbPidNotMap, false);
}

// Shared by both radios and the hidden check box, but the value sent comes from the radios alone.
void IpqamRemuxPage::chkMul_Click()
{
    // Neither picked: nothing the operator chose to send.
    const std::optional<std::uint8_t> map = OnOffRadios{rbPidMap, rbPidNotMap}.Picked();
    if (!map)
        return;
    // pidMapping_ changes only when the unit accepted the value, so after a refusal it still holds
    // the last known state. If that was unknown, both radios go off again.
    if (Commands().WritePidMapping(output_, *map)) {
        pidMapping_ = *map;
        return;
    }
    // The switch shows what the unit holds, not what it never took.
    ShowPidMapping(pidMapping_);
    ShowMessage(RemuxCatalog(MsgId::SettingFailure), this);
}

}  // namespace vek
