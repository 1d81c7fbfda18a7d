/*
 * Keeps three slot roots in the input tree, each with a combo box laid over its line, in step with
 * the unit's slot bindings. LoadMuxState reads the bindings, sets the selectors and lists each
 * slot's programs; an operator's pick first goes through the bind-and-parse step and then through
 * the same listing. The bindings last read and the per-slot chosen_ marks together decide what a
 * selector on "NO" sends when all three slots are bound at once. Selecting a program always binds
 * the slots first, and unselecting one reloads both trees.
 */
#include "devices/ipqam/TfmD86Mul.h"

#include "devices/ipqam/RemuxTrees.h"
#include "editors/TransparentTransmitList.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/ItemData.h"
#include "widgets/NamedWidgets.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/TreeHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace vek {
namespace {

// Highest channel a selector offers; a binding above it means the slot is unbound.
constexpr int kLastChannel = 14;
constexpr int kParseTimeoutMs = 10000;

// A root has level 0, but so does a null node, so callers test the node first.
int Level(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

}  // namespace

TfmD86Mul::TfmD86Mul(QWidget* parent) : FirstGenerationRemuxPage(IpqamMemberOf(0x86), parent)
{
    // The three roots belong to the form; LoadCaptions leaves them alone.
    for (int k = 1; k <= kSlots; ++k)
        new QTreeWidgetItem(TreeView1, QStringList{QStringLiteral("IN")});

    // Children of the viewport share its coordinates, so the rectangles from visualItemRect can be
    // used for them unchanged.
    cbChSel01 = NewNamed<QComboBox>(TreeView1->viewport(), "cbChSel01");
    cbChSel02 = NewNamed<QComboBox>(TreeView1->viewport(), "cbChSel02");
    cbChSel03 = NewNamed<QComboBox>(TreeView1->viewport(), "cbChSel03");
    selectors_ = {cbChSel01, cbChSel02, cbChSel03};
    for (int k = 1; k <= kSlots; ++k) {
        // The roots must already exist at this point: SlotRoot finds them by position, and the row
        // height is set on them in this loop.
        QComboBox* selector = Selector(k);
        selector->setMinimumContentsLength(4);
        selector->adjustSize();
        // Room for the selector on its root's line.
        SlotRoot(k)->setSizeHint(0, QSize(-1, selector->height()));
        // activated comes from the operator only; a selection shown from the
        // unit runs the reload by itself.
        connect(selector, &QComboBox::activated, this, Guarded([this, k](int) {
                    // The order matters: Click may bind the slot and parse the input, and only
                    // then does Change list the programs. The other way round, an input not parsed
                    // yet would be listed as empty.
                    chosen_[static_cast<std::size_t>(k - 1)] = true;
                    cbChSel01Click(k);
                    cbChSel01Change(k);
                }));
    }

    Button1 = NamedButton(tabMul, "Button1", "Bind Source CH");
    muxButtonsRow_->insertWidget(1, Button1);
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    btnParse->setFocusPolicy(Qt::NoFocus);
    // The timeout controls are hidden because parsing on this page uses kParseTimeoutMs.
    lblTimeout->hide();
    edtTimeout->hide();
    lblSec->hide();

    // Scrolling, expanding and collapsing move the root lines, and the tree does not lay out these
    // combo boxes itself, so they are placed again each time.
    connect(TreeView1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { TreeView1CustomDraw(); });
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this] { TreeView1CustomDraw(); });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this] { TreeView1CustomDraw(); });
    TreeView1->viewport()->installEventFilter(this);
}

bool TfmD86Mul::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                                             event->type() == QEvent::LayoutRequest))
        TreeView1CustomDraw();
    // The event is only observed; whether it goes on to the viewport is left to the base class.
    return FirstGenerationRemuxPage::eventFilter(watched, event);
}

// Slot k is top-level item k - 1. A number out of range gives null.
QTreeWidgetItem* TfmD86Mul::SlotRoot(int slot) const
{
    return slot >= 1 && slot <= TreeView1->topLevelItemCount() ? TreeView1->topLevelItem(slot - 1) : nullptr;
}

void TfmD86Mul::LoadCaptions()
{
    // Each item's data is its channel number, with 0 for "NO". Refilling sends nothing to the
    // unit, because only activated is connected and it does not fire for changes made by code.
    for (QComboBox* selector : selectors_) {
        selector->clear();
        selector->addItem(QStringLiteral("NO"), 0);
        for (int ch = 1; ch <= kLastChannel; ++ch)
            selector->addItem(QString::asprintf("CH%2.2d", ch), ch);
        selector->setCurrentIndex(0);
    }
    FirstGenerationRemuxPage::LoadCaptions();
    TreeView1CustomDraw();
}

void TfmD86Mul::TreeView1CustomDraw()
{
    const int height = TreeView1->viewport()->height();
    for (int k = 1; k <= kSlots; ++k) {
        QTreeWidgetItem* root = SlotRoot(k);
        QComboBox* selector = Selector(k);
        if (!root)
            continue;
        const QRect r = TreeView1->visualItemRect(root);
        // A selector shows only if it fits completely: with a viewport height of 100 and a box
        // height of 24, a top of 75 is shown and a top of 76 is hidden.
        const bool inside = r.isValid() && r.top() >= 0 && r.top() + selector->height() < height;
        selector->move(r.topLeft());
        selector->setVisible(inside);
    }
}

int TfmD86Mul::SelectedChannel(int slot) const
{
    const QComboBox* selector = Selector(slot);
    return selector->currentIndex() < 0 ? -1 : selector->currentData().toInt();
}

// Builds all three bindings or none, because they are sent as one set: a single selector without a
// choice stops the whole command.
std::optional<SlotBindings> TfmD86Mul::BindingsFromSelectors()
{
    SlotBindings c{};
    for (int k = 1; k <= kSlots; ++k) {
        const int a = SelectedChannel(k);
        if (a < 0) {
            ShowMessage(CatalogText(MsgId::SourceChannelsNotRead), this);
            return std::nullopt;
        }
        const std::size_t i = static_cast<std::size_t>(k - 1);
        // Tells an unbound slot left untouched from a deliberate "NO". A slot read as 20 and not
        // picked since sends 20 back; a slot read as 5 and then set to "NO" sends kNoSlotChannel.
        const bool unitsOwnNone = bindingsRead_ && !chosen_[i] && ((*bindingsRead_)[i] == 0 ||
                                                                   (*bindingsRead_)[i] > kLastChannel);
        c[i] = a != 0 ? a : unitsOwnNone ? (*bindingsRead_)[i] : kNoSlotChannel;
    }
    return c;
}

int TfmD86Mul::SlotOf(const QTreeWidgetItem* node) const
{
    while (node && node->parent())
        node = node->parent();
    for (int k = 1; k <= kSlots; ++k)
        if (node && node == SlotRoot(k))
            return k;
    return 0;
}

// Rebuilds one slot's programs. With "NO" or no choice, the root is just left empty.
void TfmD86Mul::cbChSel01Change(int slot)
{
    QTreeWidgetItem* root = SlotRoot(slot);
    if (!root)
        return;
    const int a = SelectedChannel(slot);
    // Clearing the root frees its nodes, so the current one is remembered by its place in the
    // whole tree, not by pointer. Without a current node the place is 0.
    const auto before = AllNodes(TreeView1);
    const auto current = std::find(before.begin(), before.end(), TreeView1->currentItem());
    const int selected = current == before.end() ? 0 : static_cast<int>(current - before.begin());

    ClearTreeNode(root);
    if (a > 0) {
        const RemuxCommands cmd = Commands();
        const FirstGenerationCommands first = FirstCommands();
        const int count = cmd.ReadInputProgramCount(output_, a);
        for (int idx = 0; idx < count; ++idx) {
            MuxProgramNodeData data{a, idx, {}};
            // A program whose record cannot be read still gets a node, with the failure kept in
            // data.read.
            data.read = cmd.ReadInputProgram(output_, a, idx, data.record);
            QTreeWidgetItem* program = AddRemuxProgramNode(TreeView1, root, data, MuxRecordLayout::B);
            // The text is rewritten only if the flag was read; otherwise the node keeps the text
            // it was created with.
            if (const std::optional<bool> in = first.ReadSelectedFlag(output_, SlotOf(program), idx))
                program->setText(0, RemuxProgramText(data) + (*in ? QStringLiteral(" ->") : QString()));
        }
        root->setExpanded(true);
        const auto after = AllNodes(TreeView1);
        // Selects whatever now stands at the old place, which may be another program. If the tree
        // has become shorter than that, the current item is not set here.
        if (selected >= 0 && selected < static_cast<int>(after.size()))
            TreeView1->setCurrentItem(after[static_cast<std::size_t>(selected)]);
    }
    ApplyImages(TreeView1);
    TreeView1CustomDraw();
}

// Binds the picked channel if the slot is free, then makes sure the input has been parsed. A slot
// already on channel 1 to 14, or reported as 0, is not rebound here; Button1 or a program
// selection sends the new choice.
void TfmD86Mul::cbChSel01Click(int slot)
{
    const FirstGenerationCommands first = FirstCommands();
    SlotBindings c = first.ReadSlotBindings(output_).value_or(SlotBindings{});
    // A reference into the array: writing to it changes this slot only, and the other two go back
    // as just read.
    int& mine = c[static_cast<std::size_t>(slot - 1)];
    // Only a slot the unit reports unbound is bound here; a missing reply
    // binds nothing.
    if (mine > kLastChannel) {
        mine = SelectedChannel(slot);
        first.BindSlots(output_, c);
    }
    const int a = SelectedChannel(slot);
    if (a == 0)
        return;
    const RemuxCommands cmd = Commands();
    // An input the unit has not looked at yet is parsed once.
    if (cmd.ReadInputProgramCount(output_, a) == 0)
        cmd.ParseInputChannel(output_, a, context_.Timeout(kParseTimeoutMs));
}

void TfmD86Mul::Button1Click()
{
    // An empty result needs no message here, as BindingsFromSelectors has already told the
    // operator.
    if (const std::optional<SlotBindings> c = BindingsFromSelectors())
        if (!FirstCommands().BindSlots(output_, *c))
            ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

void TfmD86Mul::btnRefreashInputClick()
{
    for (int k = 1; k <= kSlots; ++k)
        cbChSel01Change(k);
}

void TfmD86Mul::btnRefreshOutClick()
{
    tvOut->clear();
    const RemuxCommands cmd = Commands();
    const int count = cmd.ReadOutputProgramCount(output_);
    for (int idx = 0; idx < count; ++idx) {
        // Output nodes carry the output number where input nodes carry the channel; btnUnSelClick
        // passes it back to the unit.
        MuxProgramNodeData data{output_, idx, {}};
        data.read = cmd.ReadOutputProgram(output_, idx, data.record);
        AddRemuxProgramNode(tvOut, nullptr, data, MuxRecordLayout::B);
    }
    lblTotal->setText(QStringLiteral("Total:%1").arg(count));
    ApplyImages(tvOut);
}

void TfmD86Mul::btnSelClick()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    // A node below a program stands for that program, so the walk stops at level 1. A slot root is
    // level 0 and selects nothing.
    while (node && Level(node) > 1)
        node = node->parent();
    const MuxProgramNodeData* data = node && Level(node) == 1 ? MuxNodeDataOf(node) : nullptr;
    if (!data)
        return;
    const std::optional<SlotBindings> bindings = BindingsFromSelectors();
    if (!bindings)
        return;
    // The program is named by slot and index, so the slots must first be bound to the channels
    // shown. If binding fails, the selection is not sent.
    const bool taken =
        FirstCommands().BindSlots(output_, *bindings) && Commands().SelectProgram(output_, SlotOf(node), data->index);
    if (!taken) {
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
        return;
    }
    node->setText(0, RemuxProgramText(*data) + QStringLiteral(" ->"));
    btnRefreshOut->click();

    QTreeWidgetItem* root = node->parent();
    // Moves on to the next program so repeated presses walk through the slot, wrapping at the end:
    // after the last of five, index 5 is out of range and the first child becomes current.
    const int next = root->indexOfChild(node) + 1;
    TreeView1->setCurrentItem(next < root->childCount() ? root->child(next) : root->child(0));
}

void TfmD86Mul::btnUnSelClick()
{
    QTreeWidgetItem* node = tvOut->currentItem();
    while (node && node->parent())
        node = node->parent();
    const MuxProgramNodeData* data = MuxNodeDataOf(node);
    if (!data)
        return;
    // Copied because the refresh below clears the output tree and frees the node together with its
    // data.
    const int removed = data->index;
    if (!Commands().UnselectProgram(data->first, removed)) {
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
        return;
    }
    btnRefreshOut->click();
    // The input tree is reloaded too, since the removed program may still carry its " ->" mark
    // there.
    btnRefreashInput->click();

    SelectOutputAfterRemoval(tvOut, removed);
}

void TfmD86Mul::btnParseClick()
{
    // The button takes no focus, so the focus still shows the selector last used.
    QWidget* focus = window()->focusWidget();
    // If none of the selectors holds the focus, nothing is parsed. The program list is not
    // reloaded here.
    for (int k = 1; k <= kSlots; ++k)
        if (focus == Selector(k)) {
            Commands().ParseInputChannel(output_, SelectedChannel(k), context_.Timeout(kParseTimeoutMs));
            return;
        }
}

void TfmD86Mul::LoadMuxState()
{
    ShowMuxMode();
    // Without the bindings the selectors show no choice rather than "NO",
    // which Bind Source CH would send.
    const std::optional<SlotBindings> c = FirstCommands().ReadSlotBindings(output_);
    // Marks from an earlier load must not outlive it: a stale chosen_ would send kNoSlotChannel in
    // place of the byte just read.
    bindingsRead_ = c;
    chosen_ = {};
    for (int k = 1; k <= kSlots; ++k) {
        QComboBox* selector = Selector(k);
        // A binding of 5 finds CH05, and one of 20 matches no item and shows "NO". Without a reply
        // the index is -1, which leaves the selector blank and its slot empty.
        const int item = c ? selector->findData((*c)[static_cast<std::size_t>(k - 1)]) : -1;
        selector->setCurrentIndex(c && item < 0 ? 0 : item);
        cbChSel01Change(k);
    }
    btnRefreshOut->click();
}

void TfmD86Mul::DropOutputViews()
{
    bindingsRead_.reset();
    chosen_ = {};
    for (int k = 1; k <= kSlots; ++k) {
        ClearTreeNode(SlotRoot(k));
        // A blank selector makes BindingsFromSelectors refuse, so nothing can be bound from this
        // page until a choice is shown again.
        Selector(k)->setCurrentIndex(-1);
    }
    FirstGenerationRemuxPage::DropOutputViews();
    TreeView1CustomDraw();
}

void TfmD86Mul::fmTransparentTransmit1btnClearClick()
{
    // Emptying the list here sends nothing; entries go one by one with Del.
    fmTransparentTransmit1->btnClearClick();
}

void TfmD86Mul::tabTransparentTransmitShow()
{
    // The table is read each time this runs, through the button's own handler.
    fmTransparentTransmit1->btnGetTransparentTransmitTable->click();
}

}  // namespace vek
