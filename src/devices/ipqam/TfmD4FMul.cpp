/*
 * Extends the inherited remux page with list buttons, a context menu, a total-rate row and a
 * selection tab, then runs three flows over one tree. A reload empties the input root, reads the
 * entry count and hangs one marked node per entry under it; a status pass rereads the entries by
 * position and rewrites the texts with rates. Edits work on the current marked node, send one
 * command and end by clicking the inherited refresh button. The selection tab must read before it
 * writes: Get fills the check list and opens a gate, and Set sends nothing unless that gate holds.
 */
#include "devices/ipqam/TfmD4FMul.h"

#include "devices/ipqam/RemuxWidgets.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/ItemData.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TreeHelpers.h"
#include "widgets/dialogs/IpAddressDialogs.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {
namespace {

constexpr int kOutputRateTimeoutMs = 1000;
// Upper limit for a port the operator types; the lower one is 0.
constexpr int kMaxPort = 65535;

// The highest byte prints first, so 0x01020304 gives the octets 1, 2, 3, 4. The first shift needs
// no mask, because shifting an unsigned 32-bit value by 24 leaves just eight bits.
QString DottedAddress(std::uint32_t a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

QString AddressAndPort(const InputListEntry& e)
{
    // The Latin-1 temporary lives until the end of the full expression, so the pointer handed to
    // asprintf stays valid for the call.
    return QString::asprintf("%s:%u", DottedAddress(e.address).toLatin1().constData(), e.port);
}

// Each figure is padded to at least five characters so short rates line up: 3.5 and 12 give "
// 3.50/12.00Mbps".
QString Rates(double valid, double total) { return QString::asprintf("%5.2f/%5.2fMbps", valid, total); }

// Shared by the entry list and the input selection. Both store an index from 0 as data; only
// RefreshInputList adds the record that makes a node editable.
QTreeWidgetItem* AddChannelNode(QTreeWidgetItem* root, const QString& text, int data)
{
    auto* node = new QTreeWidgetItem(root, QStringList{text});
    SetNodeValue(node, data);
    SetNodeImage(node, kRemuxChannelImage);
    return node;
}

// A node that stands for an entry of an output's input list; the input
// selection's nodes stand for none.
struct InputListEntryNode {
    // The output whose list the node was read from. Change and delete send this number rather than
    // the page's current output.
    int output = 0;
};

void MarkListEntry(QTreeWidgetItem* node, int output) { SetNodeRecord(node, InputListEntryNode{output}); }

// Null means "not an editable entry": no node, a node of another kind, or a channel node without
// the record. The buttons, the menu and the edit handlers all rely on this one test.
const InputListEntryNode* ListEntryOf(const QTreeWidgetItem* node)
{
    return node && IsChannelNode(node) ? NodeRecord<InputListEntryNode>(node) : nullptr;
}

}  // namespace

TfmD4FMul::TfmD4FMul(QWidget* parent) : IpqamRemuxPage(IpqamMemberOf(0x4F), parent)
{
    btnAddIpAndPort = NamedButton(tabMux, "btnAddIpAndPort", "+");
    btnDelIp = NamedButton(tabMux, "btnDelIp", "-");
    btnModifIp = NamedButton(tabMux, "btnModifIp", "M");
    auto* listButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAddIpAndPort, btnDelIp, btnModifIp}) {
        b->setMaximumWidth(32);
        listButtons->addWidget(b);
    }
    listButtons->addStretch(1);
    // Index 0 puts the buttons above whatever the base page already placed in the input column.
    inputColumn_->insertLayout(0, listButtons);

    PopupMenu2 = NewNamed<QMenu>(this, "PopupMenu2");
    muiAddIpAndPort = PopupMenu2->addAction(QStringLiteral("Add Ip"));
    muiAddIpAndPort->setObjectName(QStringLiteral("muiAddIpAndPort"));
    muiModifIp = PopupMenu2->addAction(QStringLiteral("Modif Ip"));
    muiModifIp->setObjectName(QStringLiteral("muiModifIp"));
    muiDel = PopupMenu2->addAction(QStringLiteral("Del"));
    muiDel->setObjectName(QStringLiteral("muiDel"));

    lblOutTotal = NewNamed<QLabel>(tabMux, "lblOutTotal");
    shpOverflow = Named(new TYesNoShape(tabMux), "shpOverflow");
    shpOverflow->setFixedSize(16, 16);
    auto* outRow = new QHBoxLayout;
    outRow->addWidget(lblOutTotal, 1);
    outRow->addWidget(shpOverflow);
    outputColumn_->addLayout(outRow);

    tabInputSelect = NewNamed<QWidget>(pgcMul, "tabInputSelect");
    lstInSelect = NewNamed<QListWidget>(tabInputSelect, "lstInSelect");
    btnInputSelectGet = NamedButton(tabInputSelect, "btnInputSelectGet", "Get");
    btnInputSelectSet = NamedButton(tabInputSelect, "btnInputSelectSet", "Set");
    auto* selectColumn = new QVBoxLayout(tabInputSelect);
    selectColumn->addWidget(lstInSelect, 1);
    selectColumn->addLayout(ButtonRow({btnInputSelectGet, btnInputSelectSet}));
    // The tab stays hidden, but its widgets are still in use: BuildSelectedInputTree clicks its
    // Get button and reads its list, and click() works on an enabled button whether it is visible
    // or not.
    pgcMul->setTabVisible(pgcMul->addTab(tabInputSelect, QStringLiteral("Input Select")), false);

    ConnectGuarded(btnAddIpAndPort, &QPushButton::clicked, this, &TfmD4FMul::btnAddIpAndPortClick);
    ConnectGuarded(btnModifIp, &QPushButton::clicked, this, &TfmD4FMul::btnModifIpClick);
    ConnectGuarded(btnDelIp, &QPushButton::clicked, this, &TfmD4FMul::btnDelIpClick);
    ConnectGuarded(muiAddIpAndPort, &QAction::triggered, this, &TfmD4FMul::muiAddIpAndPortClick);
    ConnectGuarded(muiModifIp, &QAction::triggered, this, &TfmD4FMul::muiModifIpClick);
    ConnectGuarded(muiDel, &QAction::triggered, this, &TfmD4FMul::muiDelClick);
    ConnectGuarded(TreeView1, &QTreeWidget::currentItemChanged, this, &TfmD4FMul::TreeView1Change);
    // Qt emits customContextMenuRequested only under this policy; without it the menu would not
    // open.
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& pos) { TreeView1MouseDown(pos); }));
    ConnectGuarded(btnInputSelectGet, &QPushButton::clicked, this, &TfmD4FMul::btnInputSelectGetClick);
    ConnectGuarded(btnInputSelectSet, &QPushButton::clicked, this, &TfmD4FMul::btnInputSelectSetClick);
    // itemChanged also fires for changes made by code, which is why the handler has to look at
    // fillingSelection_.
    connect(lstInSelect, &QListWidget::itemChanged, this,
            Guarded([this](QListWidgetItem* item) { lstInSelectClickCheck(item); }));
}

void TfmD4FMul::LoadCaptions()
{
    IpqamRemuxPage::LoadCaptions();
    if (TfmDev* frame = Context().OwnerFrame())
        selectGate_.Bind(*frame, btnInputSelectSet);
    // No entry is current yet. TreeView1Change enables both buttons once a marked node becomes
    // current.
    btnDelIp->setEnabled(false);
    btnModifIp->setEnabled(false);
    lblOutTotal->setText(QStringLiteral("Total"));
    shpOverflow->setBrushColor(Qt::red);
}

// --- input list ---------------------------------------------------------------

QTreeWidgetItem* TfmD4FMul::FindInputListNode(int index) const
{
    // Matches the stored data, not the position. The two agree for an entry list, but in a
    // selection tree with IN02 and IN05 the children hold 1 and 4, so index 4 finds the second
    // child.
    QTreeWidgetItem* root = InputRoot();
    if (!root)
        return nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (NodeValue(root->child(i)) == index)
            return root->child(i);
    return nullptr;
}

// Works in two passes: the first creates all nodes under plain channel names, the second replaces
// each name with the address read for it. The root is emptied before the count is read, so a
// failed read leaves no entries rather than old ones.
void TfmD4FMul::RefreshInputList()
{
    QTreeWidgetItem* root = InputRoot();
    if (!root)
        return;
    const RemuxTarget t = Target();
    // Whatever stood under the root (the input selection, an earlier list)
    // is no entry of the list read now.
    ClearTreeNode(root);
    const std::optional<int> count = D4FReadInputListCount(t, Output());
    // A missing reply differs from a count of 0: the first is reported, the second just leaves an
    // empty root.
    if (!count) {
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    // Node data counts from 0, while the captions and the unit's entry numbers count from 1: the
    // first node holds 0, is captioned 1 and is read as entry 1.
    for (int i = 0; i < *count; ++i)
        MarkListEntry(AddChannelNode(root, RemuxCatalog(MsgId::Ch) + QString::number(i + 1), i), Output());
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* node = root->child(i);
        // The address is written after RefreshInputChannel, so it replaces any text that call
        // gives the node.
        const std::optional<InputListEntry> entry = D4FReadInputListEntry(t, Output(), i + 1);
        RefreshInputChannel(node);
        // Without the entry the node keeps its channel name rather than a made-up address.
        if (entry)
            node->setText(0, AddressAndPort(*entry));
    }
    root->setExpanded(true);
    ApplyImages(TreeView1);
}

// Walks the nodes already shown and does not reread the count, so entries added at the unit since
// the last reload do not appear here.
void TfmD4FMul::RefreshInputListStatus()
{
    QTreeWidgetItem* root = InputRoot();
    if (!root)
        return;
    const RemuxTarget t = Target();
    double validSum = 0;
    double totalSum = 0;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* node = root->child(i);
        const std::optional<InputListEntry> entry = D4FReadInputListEntry(t, Output(), i + 1);
        const IpInputStatus status = D4FReadInputEntryStatus(t, Output(), i + 1);
        // Kilobits become megabits for display: 4500 shows as 4.50.
        const double valid = status.validRateKbps * 0.001;
        const double total = status.totalRateKbps * 0.001;
        validSum += valid;
        totalSum += total;
        // An entry whose address cannot be read keeps its old text, but its rates have already
        // gone into the sums.
        if (entry)
            node->setText(0, QStringLiteral("IP%1 %2 %3").arg(i + 1).arg(AddressAndPort(*entry), Rates(valid, total)));
    }
    // The root carries the sums: inputs at 3.5/4 and 1.25/2 give " 4.75/ 6.00Mbps".
    root->setText(0, RemuxCatalog(MsgId::InputProgramInformation) + QLatin1Char(' ') + Rates(validSum, totalSum));
    ShowOutputRate();
}

// Asks the owner frame's address and port directly instead of going through Target(); without an
// owner frame it does nothing.
void TfmD4FMul::ShowOutputRate()
{
    const TfmDev* owner = Context().OwnerFrame();
    if (!owner)
        return;
    const std::optional<std::uint32_t> rate =
        D4FReadOutputRate(owner->GetIp(), owner->GetPort(), Card(), Output(), Context().Timeout(kOutputRateTimeoutMs));
    // Without a reply the label keeps the last rate it showed.
    if (rate)
        lblOutTotal->setText(QString::number(*rate / 1000) + QStringLiteral(" Mbps"));
}

void TfmD4FMul::RefreshStatus()
{
    RefreshInputListStatus();
    IpqamRemuxPage::RefreshStatus();
    ShowOverflowLamp();
}

// Takes the lamp from this output's row of the list status. If there is no reply, or no row for
// the output, the lamp keeps its last colour.
void TfmD4FMul::ShowOverflowLamp()
{
    const std::optional<std::vector<std::uint8_t>> list = ReadListStatus(Context());
    if (!list)
        return;
    const auto records = DecodeInputStatus(*list, 28, kListStatusRows);
    // Outputs count from 1 and rows from 0, so output 3 uses row 2. For output 0 the cast wraps to
    // a huge number, hence the separate test for at least 1 below.
    const std::size_t row = static_cast<std::size_t>(Output() - 1);
    if (Output() >= 1 && row < records.size())
        SetLampColor(shpOverflow, records[row].overflow != 0 ? 1 : 0, bgr::Red, bgr::Silver);
}

// --- entry editing --------------------------------------------------------------

void TfmD4FMul::TreeView1Change()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    // With no current node the buttons stay as they are; DropOutputViews therefore disables them
    // itself, and the edit handlers test the node again.
    if (!node)
        return;
    const bool entry = ListEntryOf(node) != nullptr;
    btnDelIp->setEnabled(entry);
    btnModifIp->setEnabled(entry);
}

void TfmD4FMul::TreeView1MouseDown(const QPoint& pos)
{
    // Goes by the current item, not by the one at pos. The add action stays visible in either
    // case, since it needs no entry.
    const bool entry = ListEntryOf(TreeView1->currentItem()) != nullptr;
    muiDel->setVisible(entry);
    muiModifIp->setVisible(entry);
    PopupMenu2->popup(TreeView1->viewport()->mapToGlobal(pos));
}

// Changes the caller's entry only at the end. Cancel returns before any assignment, and a port
// that fails to convert throws before the first one, so in both cases the entry keeps its old
// values.
bool TfmD4FMul::EditInputIpAndPort(InputListEntry& entry)
{
    TfrmModifyIpAndPort dialog;
    dialog.SetAddress(entry.address);
    // The unit's port word and multicast byte show whole and go back as
    // given until the operator changes them.
    const QString portShown = QString::number(entry.port);
    ShowWholeText(dialog.edtIpPort, portShown);
    const bool multicastShown = entry.multicast != 0;
    dialog.chkMulticast->setChecked(multicastShown);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // Only a changed text is parsed and clamped: 80000 typed in becomes 65535 and -5 becomes 0,
    // while a word of 70000 read from the unit and left alone goes back as 70000.
    std::uint32_t port = entry.port;
    if (dialog.edtIpPort->text() != portShown)
        port = static_cast<std::uint32_t>(std::clamp(EditInt(dialog.edtIpPort), 0, kMaxPort));
    entry.address = dialog.Address();
    entry.port = port;
    // Compares with the state first shown, so a byte of 2 shows ticked and stays 2 unless the
    // final state differs; unticking it gives 0.
    if (dialog.chkMulticast->isChecked() != multicastShown)
        entry.multicast = dialog.chkMulticast->isChecked() ? 1 : 0;
    return true;
}

// Proposes a copy of the last entry with the next port, or a default entry when the list is empty.
// The count comes from the nodes shown, not from the unit.
void TfmD4FMul::muiAddIpAndPortClick()
{
    const RemuxTarget t = Target();
    QTreeWidgetItem* root = InputRoot();
    const int count = root ? root->childCount() : 0;
    InputListEntry proposal;
    bool ask = true;
    if (count >= 1) {
        // The next port after the last entry's; an unreadable entry proposes nothing.
        const std::optional<InputListEntry> last = D4FReadInputListEntry(t, Output(), count);
        if (last) {
            proposal = *last;
            // The mask keeps the proposal within 16 bits: 1234 proposes 1235, and 65535 wraps to
            // 0.
            proposal.port = (last->port + 1) & 0xFFFF;
        }
        ask = last.has_value();
        if (!last) {
            ShowMessage(CatalogText(MsgId::GettingFailure), this);
            return;
        }
    }
    // Short-circuiting matters here: a cancelled dialog sends nothing and falls through to the
    // refresh, while a failed add is reported and skips it.
    if (ask && EditInputIpAndPort(proposal) && !D4FAddInputListEntry(t, Output(), proposal)) {
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
        return;
    }
    btnRefreashInput->click();
}

void TfmD4FMul::muiModifIpClick()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    const InputListEntryNode* entry = ListEntryOf(node);
    if (!entry)
        return;
    const RemuxTarget t = Target();
    // Output and position are copied out before the dialog runs. Nothing after it touches the
    // node, which a rebuild of the tree during the dialog could have freed.
    const int output = entry->output;
    const int idx = SiblingIndex(node) + 1;
    // The unit finds the entry by the address and port read here: no read, no change.
    const std::optional<InputListEntry> old = D4FReadInputListEntry(t, output, idx);
    if (!old) {
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    // The edit is made on a copy because the command needs both the old entry and the new one.
    InputListEntry edited = *old;
    if (EditInputIpAndPort(edited) && !D4FModifyInputListEntry(t, output, *old, edited)) {
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
        return;
    }
    btnRefreashInput->click();
}

void TfmD4FMul::muiDelClick()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    const InputListEntryNode* entry = ListEntryOf(node);
    if (!entry)
        return;
    // The position among the siblings is the entry number, so the third child deletes entry 3.
    // That is also why the tree has to be reloaded afterwards before another entry is edited.
    if (!D4FDeleteInputListEntry(Target(), entry->output, SiblingIndex(node) + 1)) {
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
        return;
    }
    btnRefreashInput->click();
}

// Returns the page to the state LoadCaptions gives it. Dropping the gate along with the list keeps
// Set from sending one output's selection to another.
void TfmD4FMul::DropOutputViews()
{
    IpqamRemuxPage::DropOutputViews();
    if (QTreeWidgetItem* root = InputRoot()) {
        ClearTreeNode(root);
        root->setText(0, RemuxCatalog(MsgId::InputProgramInformation));
    }
    btnDelIp->setEnabled(false);
    btnModifIp->setEnabled(false);
    lblOutTotal->setText(QStringLiteral("Total"));
    shpOverflow->setBrushColor(Qt::red);
    lstInSelect->clear();
    selectGate_.Drop();
    selectRead_.clear();
}

// --- input selection --------------------------------------------------------------

void TfmD4FMul::btnInputSelectGetClick()
{
    const std::string ip = Context().GetDeviceIp();
    std::optional<std::vector<std::uint8_t>> flags = D4FReadInputSelect(Target(), Output());
    // No reply: nothing of this output's selection was read, and the list stays as read.
    if (!flags) {
        selectGate_.Drop();
        selectRead_.clear();
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    selectGate_.Read(ip, Card(), Output());
    selectRead_ = std::move(*flags);
    // Setting flags and check states raises itemChanged for each row. Without this guard, a unit
    // reporting more than kMaxSelectedInputs inputs would have the surplus rows unticked while the
    // list is being filled.
    fillingSelection_ = true;
    lstInSelect->clear();
    for (std::size_t i = 0; i < selectRead_.size(); ++i) {
        auto* item = new QListWidgetItem(QString::asprintf("IN%2.2d", static_cast<int>(i + 1)), lstInSelect);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A flag that is neither shows partly checked and goes back as given
        // until the operator sets it.
        const std::uint8_t flag = selectRead_[i];
        item->setCheckState(flag == kInputSelected      ? Qt::Checked
                            : flag == kInputNotSelected ? Qt::Unchecked
                                                        : Qt::PartiallyChecked);
    }
    fillingSelection_ = false;
}

// Partly checked rows do not count towards the limit.
int TfmD4FMul::CheckedCount() const
{
    int n = 0;
    for (int i = 0; i < lstInSelect->count(); ++i)
        n += lstInSelect->item(i)->checkState() == Qt::Checked ? 1 : 0;
    return n;
}

void TfmD4FMul::lstInSelectClickCheck(QListWidgetItem* item)
{
    if (fillingSelection_ || !item || item->checkState() != Qt::Checked)
        return;
    // The new tick is already stored when the signal arrives, so it is part of the count and the
    // test is "greater than". Unticking raises the signal again, but that call returns at the
    // check above because the item is no longer checked.
    if (CheckedCount() > kMaxSelectedInputs)
        item->setCheckState(Qt::Unchecked);
}

void TfmD4FMul::btnInputSelectSetClick()
{
    if (!selectGate_.Held(Card(), Output()))
        return;
    // Starts from the flags as read, so a partly checked row keeps its original byte. The resize
    // gives each row a valid slot before the loop writes by row index.
    std::vector<std::uint8_t> flags = selectRead_;
    flags.resize(static_cast<std::size_t>(lstInSelect->count()), kInputNotSelected);
    for (int i = 0; i < lstInSelect->count(); ++i) {
        const Qt::CheckState mark = lstInSelect->item(i)->checkState();
        if (mark != Qt::PartiallyChecked)
            flags[static_cast<std::size_t>(i)] = mark == Qt::Checked ? kInputSelected : kInputNotSelected;
    }
    D4FWriteInputSelect(Target(), Output(), flags);
    // Reads the selection back from the unit, so after a successful read the list and the tree
    // show what the unit now holds.
    BuildSelectedInputTree();
}

void TfmD4FMul::BuildSelectedInputTree()
{
    // click() runs the handler before it returns, so the gate tested next already reflects this
    // read.
    btnInputSelectGet->click();  // tells its own failure
    if (!selectGate_.Held(Card(), Output()))
        return;  // nothing read: the tree stays as it was
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, QStringList{RemuxCatalog(MsgId::InputProgramInformation)});
    SetNodeImage(root, kRemuxChannelImage);
    int k = 0;
    for (int i = 0; i < lstInSelect->count(); ++i) {
        if (lstInSelect->item(i)->checkState() != Qt::Checked)
            continue;
        // k numbers only the checked inputs, while the data keeps the input's own index: with IN02
        // and IN05 checked, the nodes are numbered 1 and 2 and hold 1 and 4. They get no entry
        // record, so the edit buttons stay off for them.
        ++k;
        AddChannelNode(root,
                       RemuxCatalog(MsgId::Ch) + QString::number(k) + QStringLiteral("  ( ") +
                           QString::asprintf("IN%2.2d", i + 1) + QStringLiteral(" )"),
                       i);
    }
    root->setExpanded(true);
    ApplyImages(TreeView1);
}

}  // namespace vek
