/*
 * Builds and drives a remux page of four tabs: program trees with the mux mode, the PID pass list,
 * the output parameters and the NIT. Callers bind a context, load the captions and choose card and
 * output; requests are then made for the current card_ and output_. What the unit answered stays
 * in muxMode_, pidMapRead_ and paramsRead_, and paramsGate_ decides whether the parameters may be
 * sent back. A change of card or output drops the views of the old one without asking the unit for
 * the new, which is left to LoadMuxState and the Get and Refresh buttons.
 */
#include "devices/ipqam/FirstGenerationRemuxPage.h"

#include "devices/ipqam/RemuxWidgets.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "devices/ipqam/IpqamRemuxPage.h"
#include "devices/ipqam/MuxProgramRows.h"
#include "editors/TfmNIT.h"
#include "frames/BuiltLooks.h"
#include "frames/CodedRows.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/ItemData.h"
#include "widgets/NamedWidgets.h"
#include "widgets/NumberText.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/TreeHelpers.h"
#include "devices/ipqam/RemuxTrees.h"
#include "devices/ipqam/RemuxPassList.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <array>
#include <vector>

namespace vek {
namespace {

}  // namespace

FirstGenerationRemuxPage::FirstGenerationRemuxPage(const IpqamMember& member, QWidget* parent)
    : QWidget(parent), member_(member)
{
    // The slot kind puts the parameters before the pass list and names its NIT tab differently, so
    // code that looks for a tab should compare the widget, not the index.
    const bool slotKind = member.remux.kind == RemuxPageKind::D86Slots;
    setObjectName(QString::fromLatin1(member.className) + QStringLiteral("Mul"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = NewNamed<QTabWidget>(this, "PageControl1");
    layout->addWidget(PageControl1);

    tabMul = NewNamed<QWidget>(PageControl1, "tabMul");
    tabTransparentTransmit = NewNamed<QWidget>(PageControl1, "tabTransparentTransmit");
    tabParams = NewNamed<QWidget>(PageControl1, "tabParams");
    tabNIT = NewNamed<QWidget>(PageControl1, slotKind ? "tabNit" : "tabNIT");
    PageControl1->addTab(tabMul, QStringLiteral("Mux"));
    if (slotKind) {
        PageControl1->addTab(tabParams, QStringLiteral("Parameters"));
        PageControl1->addTab(tabTransparentTransmit, QStringLiteral("Transparent Transport Pass"));
        PageControl1->addTab(tabNIT, QStringLiteral("Nit"));
    } else {
        PageControl1->addTab(tabTransparentTransmit, QStringLiteral("Transparent Transport Pass"));
        PageControl1->addTab(tabParams, QStringLiteral("Parameters"));
        PageControl1->addTab(tabNIT, QStringLiteral("NIT"));
    }

    BuildMuxTab();

    fmTransparentTransmit1 = Named(new TfmTransparentTransmit(tabTransparentTransmit), "fmTransparentTransmit1");
    (new QVBoxLayout(tabTransparentTransmit))->addWidget(fmTransparentTransmit1);
    // The list has to exist by now, since its buttons are rewired here.
    BindTransparentList();

    BuildParamsTab();

    fmNIT1 = Named(new TfmNIT(tabNIT), "fmNIT1");
    (new QVBoxLayout(tabNIT))->addWidget(fmNIT1);
    // Takes away whatever the NIT editor connected to its Send button, so that a click runs the
    // page's handler alone.
    QObject::disconnect(fmNIT1->btnSend, &QPushButton::clicked, nullptr, nullptr);
    ConnectGuarded(fmNIT1->btnSend, &QPushButton::clicked, this, &FirstGenerationRemuxPage::fmNIT1btnSendClick);

    // Connected after the tabs are in: adding the first tab to a QTabWidget already emits
    // currentChanged.
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded([this](int index) { TabChanged(index); }));
}

FirstGenerationRemuxPage::~FirstGenerationRemuxPage() = default;

void FirstGenerationRemuxPage::BuildMuxTab()
{
    TreeView1 = RemuxProgramTree(tabMul, "TreeView1");
    tvOut = RemuxProgramTree(tabMul, "tvOut");
    btnRefreashInput = NamedButton(tabMul, "btnRefreashInput", "Refresh Input");
    btnRefreshOut = NamedButton(tabMul, "btnRefreshOut", "Refresh Out");
    btnSel = NamedButton(tabMul, "btnSel", "-->");
    btnUnSel = NamedButton(tabMul, "btnUnSel", "<--");
    btnModifPrg = NamedButton(tabMul, "btnModifPrg", "Modify Prg");
    lblTotal = NewNamed<QLabel>(tabMul, "lblTotal");
    btnParse = NamedButton(tabMul, "btnParse", "Parse");
    lblTimeout = RemuxLabel(tabMul, "lblTimeout", "Timeout");
    edtTimeout = NewNamed<QLineEdit>(tabMul, "edtTimeout");
    // Seconds; btnParseClick turns the text into milliseconds.
    edtTimeout->setText(QStringLiteral("60"));
    edtTimeout->setMaximumWidth(60);
    lblSec = RemuxLabel(tabMul, "lblSec", "sec");
    chkMul_ = NewNamed<QCheckBox>(tabMul, "chkMul_");
    chkMul_->setText(QStringLiteral("Mux"));
    // Hidden here, yet ShowMuxState keeps it in step with the two radios.
    chkMul_->hide();
    gbChOut = NewNamed<QGroupBox>(tabMul, "gbChOut");
    rbPassthrough = RemuxRadio(gbChOut, "rbPassthrough", "Passthrough");
    rbMultiplexing = RemuxRadio(gbChOut, "rbMultiplexing", "Multiplexing");
    auto* modeRow = new QVBoxLayout(gbChOut);
    modeRow->addWidget(rbPassthrough);
    modeRow->addWidget(rbMultiplexing);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton* b : {btnRefreashInput, btnSel, btnUnSel, btnRefreshOut, btnModifPrg})
        middle->addWidget(b);
    middle->addWidget(chkMul_);
    middle->addWidget(gbChOut);
    middle->addStretch(1);

    // Kept as a member, unlike the other layouts of this tab, so the row can still be reached
    // after building.
    muxButtonsRow_ = new QHBoxLayout;
    muxButtonsRow_->addWidget(btnParse);
    muxButtonsRow_->addWidget(lblTimeout);
    muxButtonsRow_->addWidget(edtTimeout);
    muxButtonsRow_->addWidget(lblSec);
    muxButtonsRow_->addStretch(1);
    muxButtonsRow_->addWidget(lblTotal);

    auto* trees = new QHBoxLayout;
    trees->addWidget(TreeView1, 1);
    trees->addLayout(middle);
    trees->addWidget(tvOut, 1);
    auto* column = new QVBoxLayout(tabMul);
    column->addLayout(trees, 1);
    column->addLayout(muxButtonsRow_);

    using P = FirstGenerationRemuxPage;
    // Through lambdas, so that a page built on this one gets its own handlers.
    connect(btnRefreashInput, &QPushButton::clicked, this, Guarded([this] { btnRefreashInputClick(); }));
    connect(btnRefreshOut, &QPushButton::clicked, this, Guarded([this] { btnRefreshOutClick(); }));
    connect(btnSel, &QPushButton::clicked, this, Guarded([this] { btnSelClick(); }));
    connect(btnUnSel, &QPushButton::clicked, this, Guarded([this] { btnUnSelClick(); }));
    connect(btnParse, &QPushButton::clicked, this, Guarded([this] { btnParseClick(); }));
    ConnectGuarded(btnModifPrg, &QPushButton::clicked, this, &P::btnModifPrgClick);
    // clicked comes from the operator only, so showing the unit's mode sends nothing.
    ConnectGuarded(chkMul_, &QCheckBox::clicked, this, &P::chkMul_Click);
    ConnectGuarded(rbPassthrough, &QRadioButton::clicked, this, &P::chkMul_Click);
    ConnectGuarded(rbMultiplexing, &QRadioButton::clicked, this, &P::chkMul_Click);
}

// The values set here (mapping on, SDT on, NIT insertion off, both ids 0) are only a starting
// look, not unit settings. Bind registers these fields to return to their built look, so a default
// altered here also alters what is shown after a change of output. btnSetParamsClick sends none of
// them before a Get has succeeded.
void FirstGenerationRemuxPage::BuildParamsTab()
{
    gbPidMapping = NewNamed<QGroupBox>(tabParams, "gbPidMapping");
    rbPidMap = RemuxRadio(gbPidMapping, "rbPidMap", "Yes");
    rbPidNotMap = RemuxRadio(gbPidMapping, "rbPidNotMap", "No");
    rbPidMap->setChecked(true);
    auto* mapRow = new QHBoxLayout(gbPidMapping);
    mapRow->addWidget(rbPidMap);
    mapRow->addWidget(rbPidNotMap);
    // Hidden rather than left out, so the radios exist on members without PID mapping too; the
    // requests for it are skipped by the same flag.
    gbPidMapping->setVisible(member_.remux.pidMapping);

    gbTS_ID = NewNamed<QGroupBox>(tabParams, "gbTS_ID");
    gbTS_ID->setTitle(QStringLiteral("TS_ID"));
    lblTS_ID = RemuxLabel(gbTS_ID, "lblTS_ID", "TS ID");
    edtStreamId = NewNamed<QLineEdit>(gbTS_ID, "edtStreamId");
    edtStreamId->setMaxLength(5);
    lblTS_ID->setBuddy(edtStreamId);
    edtStreamId->setText(QStringLiteral("0"));
    auto* tsRow = new QHBoxLayout(gbTS_ID);
    tsRow->addWidget(lblTS_ID);
    tsRow->addWidget(RemuxLabel(gbTS_ID, "lblTsIdPrefix", "0x"));
    tsRow->addWidget(edtStreamId);

    GroupBox1 = NewNamed<QGroupBox>(tabParams, "GroupBox1");
    lblTeleOrgNetworkId = RemuxLabel(GroupBox1, "lblTeleOrgNetworkId", "Original Network ID");
    edtOrgNetworkId = NewNamed<QLineEdit>(GroupBox1, "edtOrgNetworkId");
    lblTeleOrgNetworkId->setBuddy(edtOrgNetworkId);
    edtOrgNetworkId->setText(QStringLiteral("0"));
    auto* onidRow = new QHBoxLayout(GroupBox1);
    onidRow->addWidget(lblTeleOrgNetworkId);
    onidRow->addWidget(RemuxLabel(GroupBox1, "lblOnidPrefix", "0x"));
    onidRow->addWidget(edtOrgNetworkId);

    gbSDT = NewNamed<QGroupBox>(tabParams, "gbSDT");
    gbSDT->setTitle(QStringLiteral("SDT"));
    rbSDT_Send = RemuxRadio(gbSDT, "rbSDT_Send", "Enable");
    rbSDT_Not_Send = RemuxRadio(gbSDT, "rbSDT_Not_Send", "Disable");
    rbSDT_Send->setChecked(true);
    auto* sdtRow = new QHBoxLayout(gbSDT);
    sdtRow->addWidget(rbSDT_Send);
    sdtRow->addWidget(rbSDT_Not_Send);

    rgNitInsert = NewNamed<QGroupBox>(tabParams, "rgNitInsert");
    rbNitInsertEn = RemuxRadio(rgNitInsert, "rbNitInsertEn", "Enable");
    rbNitInsertDi = RemuxRadio(rgNitInsert, "rbNitInsertDi", "Disable");
    rbNitInsertDi->setChecked(true);
    auto* nitRow = new QHBoxLayout(rgNitInsert);
    nitRow->addWidget(rbNitInsertEn);
    nitRow->addWidget(rbNitInsertDi);

    btnGetParams = NamedButton(tabParams, "btnGetParams", "Get");
    btnSetParams = NamedButton(tabParams, "btnSetParams", "Set");
    QBoxLayout* buttons = ButtonRow({btnGetParams, btnSetParams});

    auto* grid = new QGridLayout(tabParams);
    grid->addWidget(gbPidMapping, 0, 0, 1, 2);
    grid->addWidget(gbTS_ID, 1, 0);
    grid->addWidget(gbSDT, 1, 1);
    grid->addWidget(GroupBox1, 2, 0);
    grid->addWidget(rgNitInsert, 2, 1);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);

    ConnectGuarded(btnGetParams, &QPushButton::clicked, this, &FirstGenerationRemuxPage::btnGetParamsClick);
    ConnectGuarded(btnSetParams, &QPushButton::clicked, this, &FirstGenerationRemuxPage::btnSetParamsClick);
}

// The list's own handlers are removed before the page's are connected. In the other order the
// disconnect would take the page's handlers away as well.
void FirstGenerationRemuxPage::BindTransparentList()
{
    TfmTransparentTransmit* list = fmTransparentTransmit1;
    // Each change goes to the unit, so the page takes the list's buttons over.
    for (QPushButton* b : {list->btnAdd, list->btnDel, list->btnModify, list->btnClear})
        QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
    connect(list->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            Guarded([this] { fmTransparentTransmit1btnGetTransparentTransmitTableClick(); }));
    connect(list->btnClear, &QPushButton::clicked, this, Guarded([this] { fmTransparentTransmit1btnClearClick(); }));
    using P = FirstGenerationRemuxPage;
    ConnectGuarded(list->btnAdd, &QPushButton::clicked, this, &P::fmTransparentTransmit1btnAddClick);
    ConnectGuarded(list->btnDel, &QPushButton::clicked, this, &P::fmTransparentTransmit1btnDelClick);
    ConnectGuarded(list->btnModify, &QPushButton::clicked, this, &P::fmTransparentTransmit1btnModifyClick);
}

void FirstGenerationRemuxPage::TabChanged(int index)
{
    // Compared by widget because the pass list is the second tab on most kinds and the third on
    // the slot kind.
    if (PageControl1->widget(index) == tabTransparentTransmit)
        tabTransparentTransmitShow();
}

// Stores the context and ties the page to the owner frame, if there is one: the Set button goes
// under the parameter gate, and the output views are blanked along with the frame's other views.
// The card is copied into card_, which SetCard may later change; requests take card_, not the card
// in the context.
void FirstGenerationRemuxPage::Bind(const CardContext& context)
{
    context_ = context;
    card_ = context.card;
    if (TfmDev* frame = context.OwnerFrame()) {
        paramsGate_.Bind(*frame, btnSetParams);
        // Another unit's or output's mux mode and parameters are none of this
        // one's: the page shows them as it was built until they are read.
        outputViewsOfUnit_ = frame->Views().Add([this] { outputViews_.Blank(); });
        builtLooks_ = ShowAsBuiltForAnotherUnit(
            outputViews_, {.edits = {edtStreamId, edtOrgNetworkId},
                             .checks = {chkMul_, rbPassthrough, rbMultiplexing, rbPidMap, rbPidNotMap, rbSDT_Send,
                                        rbSDT_Not_Send, rbNitInsertEn, rbNitInsertDi}});
    }
}

SiInsertionRadios FirstGenerationRemuxPage::SiRadios() const
{
    // The order is SDT on, SDT off, NIT on, NIT off. Get shows through this group and Set builds
    // from it, so both read the same pairs.
    return {rbSDT_Send, rbSDT_Not_Send, rbNitInsertEn, rbNitInsertDi};
}

OnOffRadios FirstGenerationRemuxPage::PidRadios() const { return {rbPidMap, rbPidNotMap}; }

// Made anew for each use, so a change of card or context counts from the next request on.
RemuxCommands FirstGenerationRemuxPage::Commands() const { return RemuxCommands(RemuxTarget::Of(context_, card_)); }

FirstGenerationCommands FirstGenerationRemuxPage::FirstCommands() const
{
    return FirstGenerationCommands(RemuxTarget::Of(context_, card_));
}

MuxRecordLayout FirstGenerationRemuxPage::Layout() const
{
    // Each variant but B is treated as A. The tree refreshes and the Modify dialog take the layout
    // from here and so agree on how a record is read.
    return member_.remux.variant == RecordVariant::B ? MuxRecordLayout::B : MuxRecordLayout::A;
}

QString FirstGenerationRemuxPage::TransparentRangeText() const
{
    // With 8 pass channels the hint reads 1..8.
    return QStringLiteral("1..%1").arg(member_.remux.transparentChannels);
}

// Besides setting texts, this builds the input tree and chooses the first output. The slot kind
// gets no input tree here. Nothing is asked of the unit; LoadMuxState does that.
void FirstGenerationRemuxPage::LoadCaptions()
{
    if (member_.remux.kind != RemuxPageKind::D86Slots) {
        // Cleared first, so a second call rebuilds the tree instead of adding another root.
        TreeView1->clear();
        auto* root = new QTreeWidgetItem(TreeView1, QStringList{RemuxCatalog(MsgId::InputProgramInformation)});
        SetNodeImage(root, kRemuxChannelImage);
        for (int ch = 1; ch <= member_.remux.inputChannels; ++ch) {
            auto* node = new QTreeWidgetItem(root, QStringList{QString::fromLatin1(member_.remux.channelPrefix) +
                                                               QString::number(ch)});
            SetNodeImage(node, kRemuxChannelImage);
        }
        root->setExpanded(true);
        ApplyImages(TreeView1);
    }
    // When output 1 is already shown this returns at once; when another output is shown, it also
    // drops what was read for that one.
    SetOutput(1);
    PageControl1->setCurrentIndex(0);

    fmTransparentTransmit1->LoadCaptions();
    // The hook holds this page; the list sits under one of its tabs and goes away with it.
    fmTransparentTransmit1->EditEntryHook = [this](TTransparentTransmitEntry& e) { return EditTransparentEntry(e); };
    fmTransparentTransmit1->PaintRowHook = &IpqamRemuxPage::ShowMuxTransparentItem;
    fmTransparentTransmit1->btnClear->setText(QStringLiteral("Delete All"));
    // Each change goes to the unit at once, so there is no table left to send as a whole.
    fmTransparentTransmit1->btnSetTransparentTransmitTable->hide();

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

    fmNIT1->LoadCaptions();
    // The NIT goes to the page's own output, so the editor's channel choice is not offered.
    fmNIT1->rbToCh1->hide();
    fmNIT1->rbToCh2->hide();
}

void FirstGenerationRemuxPage::SetCard(int card)
{
    // Setting the same card again keeps the views. For another card, card_ changes first, the old
    // card's data is dropped, and output_ stays as it is.
    if (card != card_) {
        card_ = card;
        DropOutputViews();
    }
}

void FirstGenerationRemuxPage::SetOutput(int output)
{
    if (output == output_)
        return;
    // The first output LoadCaptions sets follows no shown one.
    const bool shownBefore = output_ != 0;
    // Changed before the views are dropped, so code run by the drop already sees the new output.
    output_ = output;
    // Padded to two digits: output 3 shows as CH03.
    gbChOut->setTitle(QString::asprintf("CH%2.2d", output));
    if (shownBefore)
        DropOutputViews();
}

void FirstGenerationRemuxPage::SetTreeImages(const TImageList* images)
{
    // Only the pointer is kept, so the image list must outlive its use here. Null leaves the nodes
    // as they are.
    images_ = images;
    ApplyImages(TreeView1);
    ApplyImages(tvOut);
}

void FirstGenerationRemuxPage::ApplyImages(QTreeWidget* tree) const
{
    if (!images_)
        return;
    // Nodes carry only an image number, so this has to run again after each refill of a tree. A
    // number outside the list leaves the node's icon alone.
    for (QTreeWidgetItem* node : AllNodes(tree)) {
        const int image = NodeImage(node);
        if (image >= 0 && image < images_->size())
            node->setIcon(0, images_->at(image));
    }
}

// --- mux mode ---------------------------------------------------------------

void FirstGenerationRemuxPage::ShowMuxMode()
{
    // No reply reads as passthrough; nothing is written back from here.
    muxMode_ = FirstCommands().ReadMuxMode(output_);
    // Without a reply the radios show passthrough while muxMode_ stays empty. chkMul_Click relies
    // on that difference when a write fails.
    ShowMuxState(muxMode_.value_or(0));
}

void FirstGenerationRemuxPage::ShowMuxState(int mode)
{
    // A non-zero mode ticks the box. Multiplexing is the on side of the radio pair and passthrough
    // the off side.
    chkMul_->setChecked(mode != 0);
    OnOffRadios{rbMultiplexing, rbPassthrough}.Show(static_cast<std::uint8_t>(mode));
}

void FirstGenerationRemuxPage::LoadMuxState()
{
    // Members that cannot report a mode are not asked, and muxMode_ then stays empty until a write
    // is answered.
    if (member_.remux.muxModeRead)
        ShowMuxMode();
    // Goes through the button, so the connected handler runs; click() does nothing while the
    // button is disabled.
    btnRefreshOut->click();
    RefreshInputChannels();
}

void FirstGenerationRemuxPage::chkMul_Click()
{
    // Neither picked: nothing the operator chose to send.
    const std::optional<std::uint8_t> mode = OnOffRadios{rbMultiplexing, rbPassthrough}.Picked();
    if (!mode)
        return;
    // Picked gives 1 for multiplexing. muxMode_ takes the new mode only once the unit has
    // answered, so after a failure it still holds the earlier one.
    if (FirstCommands().WriteMuxMode(output_, *mode == 1)) {
        muxMode_ = *mode;
        return;
    }
    // The switch shows what the unit holds, not what it never took.
    if (muxMode_) {
        ShowMuxState(*muxMode_);
    } else {
        // The unit's mode is not known, so neither radio is left looking like its answer.
        chkMul_->setChecked(false);
        SetRadioState(rbMultiplexing, false);
        SetRadioState(rbPassthrough, false);
    }
    ShowMessage(RemuxCatalog(MsgId::SettingFailure), this);
}

// Empties what belongs to the card and output shown: both trees, the total, the mux mode, the pass
// rows and the parameter fields. paramsRead_ and pidMapRead_ keep their old values, but with the
// gate dropped btnSetParamsClick does not use them until a Get has succeeded again.
void FirstGenerationRemuxPage::DropOutputViews()
{
    DropProgramTrees(TreeView1, tvOut);
    lblTotal->clear();
    paramsGate_.Drop();
    muxMode_.reset();
    // Calls the list's own method, not the button: a click would run the page's Delete All and
    // send deletes to the unit.
    fmTransparentTransmit1->btnClearClick();
    outputViews_.Blank();
}

void FirstGenerationRemuxPage::DropUnitData()
{
    // Called outright because SetOutput(1) returns early when output 1 is already shown and would
    // then drop nothing.
    DropOutputViews();
    SetOutput(1);  // the card's output tabs start again at the first
}

// --- program trees ----------------------------------------------------------

void FirstGenerationRemuxPage::btnRefreashInputClick()
{
    TTreePath path;
    // The refresh may replace the nodes, so the operator's place is saved as a path and looked up
    // again afterwards. btnSelClick counts on this to find its program still current.
    path.Save(TreeView1);
    RefreshInputChannels();
    path.Restore();
}

void FirstGenerationRemuxPage::RefreshInputChannels()
{
    // Before LoadCaptions has built the tree there is no root, and nothing is asked.
    QTreeWidgetItem* root = TreeView1->topLevelItemCount() > 0 ? TreeView1->topLevelItem(0) : nullptr;
    if (!root)
        return;
    for (int i = 0; i < root->childCount(); ++i)
        RefreshInputChannel(root->child(i));
}

void FirstGenerationRemuxPage::RefreshInputChannel(QTreeWidgetItem* node)
{
    // Nodes that stand for no input channel are passed over without a request.
    if (!IsChannelNode(node))
        return;
    FillInputChannel(TreeView1, node, Commands(), output_, Layout());
    ApplyImages(TreeView1);
}

void FirstGenerationRemuxPage::btnRefreshOutClick()
{
    // Refills the tree from the unit and gives the number shown as the total.
    const int count = FillOutputPrograms(tvOut, Commands(), output_, Layout(), true);
    lblTotal->setText(QStringLiteral("Total:%1").arg(count));
    ApplyImages(tvOut);
}

void FirstGenerationRemuxPage::btnSelClick()
{
    // The data belongs to a tree node that the refreshes below may replace, so it is used only
    // before them.
    const MuxProgramNodeData* data = MuxNodeDataOf(TreeView1->currentItem());
    if (!data)
        return;
    if (!Commands().SelectProgram(output_, data->first, data->index)) {
        ShowMessage(RemuxCatalog(MsgId::SettingFailure), this);
        return;
    }
    // Both trees are read again, since taking a program into the output can change what either of
    // them shows.
    btnRefreashInput->click();
    btnRefreshOut->click();

    // Fetched again after the refresh; the earlier item may be gone.
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (!selected || !selected->parent())
        return;
    QTreeWidgetItem* parent = selected->parent();
    const int next = parent->indexOfChild(selected) + 1;
    // Moves on to the next program, so repeated clicks walk through a channel. After the last it
    // wraps: among 5 programs, row 4 gives next = 5, and row 0 is chosen.
    TreeView1->setCurrentItem(next < parent->childCount() ? parent->child(next) : parent->child(0));
}

void FirstGenerationRemuxPage::btnUnSelClick()
{
    const MuxProgramNodeData* data = MuxNodeDataOf(tvOut->currentItem());
    if (!data)
        return;
    // Copied now, because the refreshes below may free the node these values come from.
    const int removed = data->index;
    const std::uint32_t source = data->record.source;
    // A record that was not read, or a source of 0xFFFF and above, names no input to jump to.
    const bool sourceKnown = data->read && source < 0xFFFF;
    if (!Commands().UnselectProgram(data->first, removed)) {
        ShowMessage(RemuxCatalog(MsgId::SettingFailure), this);
        return;
    }
    // The source counts from 0 and the channel nodes from 1, so source 2 leads to channel 3. It is
    // made current before the input refresh, which saves and restores that place.
    if (sourceKnown)
        if (QTreeWidgetItem* channel = GetChannelNode(TreeView1, static_cast<int>(source) + 1))
            TreeView1->setCurrentItem(channel);
    btnRefreshOut->click();
    btnRefreashInput->click();

    // Comes last, when tvOut already holds the list without the removed program.
    SelectOutputAfterRemoval(tvOut, removed);
}

void FirstGenerationRemuxPage::btnParseClick()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!IsChannelNode(node))
        return;
    const int ch = ChannelNumberOf(node);
    // Read now: a text that is no number stops here, before anything is sent.
    const std::int64_t ms = static_cast<std::int64_t>(EditInt(edtTimeout)) * 1000;
    // Beyond what a wait may last, the link waits its 60 s, as for 0.
    const int timeout = ClampTimeout(ms > kMaxTimeoutMs || ms < 0 ? 0 : static_cast<int>(ms));
    // The default text of 60 gives 60000 ms. The product is formed in 64 bits, so a large number
    // of seconds cannot overflow before it is compared with the limit.
    Commands().ParseInputChannel(output_, ch, context_.Timeout(timeout));
    // The unit may finish after the wait; its programs are shown either way.
    btnRefreashInput->click();
}

void FirstGenerationRemuxPage::btnModifPrgClick()
{
    const MuxProgramNodeData* data = MuxNodeDataOf(tvOut->currentItem());
    // A program whose record never arrived is refused, as an edit would otherwise start from
    // values the unit did not give.
    if (!data || !ProgramRecordWasRead(*data, this))
        return;
    // The dialog's changes go into a copy, so cancelling leaves the node's record as it was read.
    MuxProgramRecord record = data->record;
    // The program goes back to the output it was read from.
    const int output = data->first;
    // Taken with the output before the dialog opens: its event loop can change the tree, and with
    // it the data behind the pointer.
    const int index = data->index;
    auto rows = MuxProgramInfoRows(record, Layout());
    if (!TAboutBox13::Edit(rows, this))
        return;
    ReadMuxProgramInfoRows(rows, record, Layout());
    // A record the unit never answered for, or one that cannot go back whole, is no edit made.
    if (!Commands().ModifyProgram(output, index, record))
        ShowMessage(RemuxCatalog(MsgId::SettingFailure), this);
    // Done after a failure too, so the tree shows what the unit holds rather than the attempted
    // edit.
    btnRefreshOut->click();
}

// --- output parameters ------------------------------------------------------

void FirstGenerationRemuxPage::btnGetParamsClick()
{
    // Taken before the requests, so the gate records the address as it was when the Get began.
    const std::string ip = context_.GetDeviceIp();
    const FirstGenerationCommands cmd = FirstCommands();
    // A failed read keeps what is shown: zeros shown as the unit's settings
    // would go back to it with the next Set.
    bool failed = false;
    if (member_.remux.pidMapping) {
        const std::optional<int> map = cmd.ReadPidMapping(output_);
        if (map) {
            // Kept apart from the radios, as Set falls back on this flag when neither of them is
            // picked.
            pidMapRead_ = static_cast<std::uint8_t>(*map);
            PidRadios().Show(pidMapRead_);
        }
        failed = !map;
    }
    // Read even when the PID mapping failed: what did arrive is shown, but Set stays closed.
    const std::optional<OutputParams> p = cmd.ReadParams(output_);
    if (p) {
        // The box's five digits bound what is typed; the unit's 32-bit id shows whole.
        ShowWholeText(edtStreamId, QString::asprintf("%X", p->tsId));
        // Shown in hexadecimal without a prefix, which the label beside the field supplies; 4660
        // appears as 1234.
        ShowWholeText(edtOrgNetworkId, QString::asprintf("%X", p->originalNetworkId));
        SiRadios().Show(*p);
        // The base of the next Set, which replaces only the fields this tab edits and returns the
        // others as read.
        paramsRead_ = *p;
    }
    // One failed part is enough to close the gate, even if an earlier Get for this output had
    // opened it.
    if (failed || !p) {
        paramsGate_.Drop();
        ShowMessage(RemuxCatalog(MsgId::GettingFailure), this);
        return;
    }
    // From here on Set is accepted for this unit, card and output.
    paramsGate_.Read(ip, card_, output_);
}

void FirstGenerationRemuxPage::btnSetParamsClick()
{
    // Nothing goes out unless a complete Get was made for the card and output now shown.
    if (!paramsGate_.Held(card_, output_))
        return;
    // Both numbers first: a bad text stops the Set before anything is sent.
    OutputParams p = paramsRead_;
    p.tsId = TypedHexWithin(edtStreamId, 0xFFFFFFFFu);
    p.originalNetworkId = TypedHexWithin(edtOrgNetworkId, 0xFFFFFFFFu);
    // Written over the copy of paramsRead_ made above, so the shared copy still holds what was
    // read.
    SiRadios().Build(p);
    const FirstGenerationCommands cmd = FirstCommands();
    // Two writes in turn: the parameters follow only a PID mapping taken.
    if (member_.remux.pidMapping && !cmd.WritePidMapping(output_, PidRadios().Picked().value_or(pidMapRead_))) {
        ShowMessage(CatalogFormat(MsgId::FmtUnitDidNotAnswer, RemuxCatalog(MsgId::PidMappingStepStopped)), this);
        return;
    }
    // A failure here does not undo the PID mapping written before it.
    if (!cmd.WriteParams(output_, p))
        ShowMessage(RemuxCatalog(MsgId::SettingFailure), this);
}

// --- PID pass list ----------------------------------------------------------

bool FirstGenerationRemuxPage::EditTransparentEntry(TTransparentTransmitEntry& entry)
{
    // Made at the first edit and then reused, which is why the captions, the output and the range
    // are set again on each call.
    if (!entryDialog_)
        entryDialog_ = new TfrmTransparentTransmitTpl(this);
    TfrmTransparentTransmitTpl& d = *entryDialog_;
    d.LoadCaptions();
    d.setWindowTitle(QStringLiteral("Transparent Transport Pass"));
    d.lblInput_chunnel->setText(QStringLiteral("Source"));
    d.lblOutput_chunnel->setEnabled(false);
    // The output is the page's; the field only shows it.
    d.edtOutChId->clear();
    // The list is cut down to the entry's own output, carried both as text and as data.
    d.edtOutChId->addItem(QString::number(entry.outputChoice), entry.outputChoice);
    d.edtOutChId->setEnabled(false);
    d.lblInChIdRange->setText(TransparentRangeText());
    return d.EditEntry(entry);
}

void FirstGenerationRemuxPage::fmTransparentTransmit1btnGetTransparentTransmitTableClick()
{
    // Cleared before reading, so rows of an earlier read do not stay beside the new ones.
    fmTransparentTransmit1->lvTransparentTransmit->clear();
    const RemuxCommands cmd = Commands();
    // Asks channel by channel, so the rows come in channel order. A channel that returns no
    // entries adds no row and raises no message. The channel is stored in one byte, which limits
    // the count to 255.
    for (int ch = 1; ch <= member_.remux.transparentChannels; ++ch)
        for (const TransparentPid& pid : cmd.ReadTransparentEntries(output_, ch))
            fmTransparentTransmit1->AddItem({static_cast<std::uint8_t>(ch), 0, output_, pid.oldPid, pid.newPid});
}

void FirstGenerationRemuxPage::fmTransparentTransmit1btnAddClick()
{
    // Adding needs the page's output; delete and modify are handed the list without it.
    AddPassEntry(this, *fmTransparentTransmit1, Commands(), output_);
}

void FirstGenerationRemuxPage::fmTransparentTransmit1btnDelClick()
{
    DeletePassEntry(this, *fmTransparentTransmit1, Commands());
}

void FirstGenerationRemuxPage::fmTransparentTransmit1btnClearClick()
{
    QTreeWidget* list = fmTransparentTransmit1->lvTransparentTransmit;
    // A unit that stops answering is told once: the rest stay.
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
        // DeletePassEntry is given no row, so the one to delete is made current first. Going from
        // the last row up keeps the positions of the remaining rows unchanged: with three rows the
        // order is 2, 1, 0.
        list->setCurrentItem(list->topLevelItem(i));
        if (!DeletePassEntry(this, *fmTransparentTransmit1, Commands()))
            return;
    }
}

void FirstGenerationRemuxPage::fmTransparentTransmit1btnModifyClick()
{
    // Gets the same painting function as PaintRowHook, so a modified row looks like the others.
    ModifyPassEntry(this, *fmTransparentTransmit1, Commands(), IpqamRemuxPage::ShowMuxTransparentItem);
}

// --- NIT --------------------------------------------------------------------

void FirstGenerationRemuxPage::fmNIT1btnSendClick()
{
    // The target output is the one the page shows at the moment of the click.
    SendRemuxNit(this, *fmNIT1, Commands(), output_);
}

}  // namespace vek
