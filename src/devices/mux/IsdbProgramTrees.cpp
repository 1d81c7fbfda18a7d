/*
 * Each button handler turns the current tree node into numbers (channel, layer, group, position),
 * lets the derived class build the request bytes, sends them through Send and then rereads the
 * lists, so the trees show what the unit reports, not what was asked of it. A refresh deletes
 * program nodes, so handlers take positions and record copies before they start one. Output nodes
 * carry their whole record as item data, which is what the remove and modify commands work from.
 * The channel nodes must exist before an input can be refreshed, and Send needs the owner to be
 * set.
 */
#include "devices/mux/IsdbProgramTrees.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "frames/UnitAddress.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/QtText.h"
#include "widgets/ItemData.h"
#include "widgets/NamedWidgets.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/ProgramInfo.h"
#include "widgets/TreeHelpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <cstring>

namespace vek {

namespace {

// Item data roles set on output program nodes only; each must differ from the other and from
// whatever roles the tree helpers use on the same items.
constexpr int kTreesOwnedRecordRole = Qt::UserRole + 7;
constexpr int kTreesListedBeyondRole = Qt::UserRole + 8;
constexpr int kTreesChannelImage = 3;
constexpr std::size_t kTreesReplyBuffer = 1024;
const char* const kTreesLayerNames[IsdbProgramTrees::kLayers] = {"Layer A", "Layer B", "Layer C"};

// The node value is the zero-based record index, while the subtree helper receives the number
// counted from one: index 0 passes 1 and stores 0.
QTreeWidgetItem* AddTreesProgram(QTreeWidgetItem* parent, int image, const IsdbProgramRecord& r, const QString& text)
{
    ProgramRecord shown{};
    ConvertProgramRecord(shown, r);
    QTreeWidgetItem* node = AddProgramSubtree(parent, image, shown, text, int(r.index) + 1);
    SetNodeValue(node, int(r.index));
    return node;
}

}  // namespace

QString IsdbProgramName(const IsdbProgramRecord& r)
{
    // The name may fill its array without a terminating zero, so the length is bounded by the
    // array size before trimming.
    return QString::fromLatin1(r.name, int(strnlen(r.name, sizeof r.name))).trimmed();
}

IsdbProgramTrees::IsdbProgramTrees(QWidget* parent, Shape shape) : QWidget(parent), shape_(shape)
{
    tvInputProgram = NewNamed<QTreeWidget>(this, "tvInputProgram");
    tvOut1Program = NewNamed<QTreeWidget>(this, "tvOut1Program");
    tvOut2Program = NewNamed<QTreeWidget>(this, "tvOut2Program");
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program})
        tree->setHeaderHidden(true);
    // The second tree is created even for a one-output unit and merely hidden, so code that walks
    // all three trees needs no null check.
    tvOut2Program->setVisible(shape.outputs > 1);
    btnParseIn = NamedButton(this, "btnParseIn", "Parse In");
    btnRefreshInput = NamedButton(this, "btnRefreshInput", "Refresh Input");
    btnRefreshOut = NamedButton(this, "btnRefreshOut", "Refresh Output");
    btnToA = NamedButton(this, "btnToA", "->A");
    btnToB = NamedButton(this, "btnToB", "->B");
    btnToC = NamedButton(this, "btnToC", "->C");
    btnUnSelect = NamedButton(this, "btnUnSelect", "<-");
    btnModifPrg = NamedButton(this, "btnModifPrg", "Modify Program");
    edtTimeout = NewNamed<QLineEdit>(this, "edtTimeout");
    edtTimeout->setText(QStringLiteral("60"));

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton* b : {btnToA, btnToB, btnToC, btnUnSelect})
        middle->addWidget(b);
    middle->addStretch(1);
    auto* outputs = new QVBoxLayout;
    outputs->addWidget(tvOut1Program, 1);
    outputs->addWidget(tvOut2Program, 1);
    auto* trees = new QHBoxLayout;
    trees->addWidget(tvInputProgram, 1);
    trees->addLayout(middle);
    trees->addLayout(outputs, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnParseIn);
    buttons->addWidget(btnRefreshInput);
    buttons->addWidget(new QLabel(QStringLiteral("Timeout")));
    buttons->addWidget(edtTimeout);
    buttons->addWidget(new QLabel(QStringLiteral("sec")));
    buttons->addStretch(1);
    buttons->addWidget(btnModifPrg);
    buttons->addWidget(btnRefreshOut);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(trees, 1);
    layout->addLayout(buttons);

    ConnectGuarded(btnParseIn, &QPushButton::clicked, this, &IsdbProgramTrees::btnParseInClick);
    ConnectGuarded(btnRefreshInput, &QPushButton::clicked, this, &IsdbProgramTrees::btnRefreshInputClick);
    ConnectGuarded(btnToA, &QPushButton::clicked, this, [this] { btnToAClick(0); });
    ConnectGuarded(btnToB, &QPushButton::clicked, this, [this] { btnToAClick(1); });
    ConnectGuarded(btnToC, &QPushButton::clicked, this, [this] { btnToAClick(2); });
    ConnectGuarded(btnRefreshOut, &QPushButton::clicked, this, &IsdbProgramTrees::btnRefreshOutClick);
    ConnectGuarded(btnUnSelect, &QPushButton::clicked, this, &IsdbProgramTrees::btnUnSelectClick);
    ConnectGuarded(btnModifPrg, &QPushButton::clicked, this, &IsdbProgramTrees::btnModifPrgClick);
    // The output number is captured by value, because the lambda outlives the loop. The signal
    // also fires when code clears a tree or sets its current item, which is why RefreshOutput
    // restores pickedOutput_.
    for (int o = 0; o < shape.outputs; ++o)
        connect(OutputTree(o), &QTreeWidget::currentItemChanged, this, [this, o] { pickedOutput_ = o; });
}

void IsdbProgramTrees::LoadCaptions()
{
    tvInputProgram->clear();
    auto* root = new QTreeWidgetItem(tvInputProgram, {QStringLiteral("Input Program Information")});
    // Channel nodes carry the number from 1 as their value, and the text is padded to two digits:
    // 3 becomes "CH03".
    for (int n = 1; n <= shape_.inputs; ++n)
        AddTreeNode(QStringLiteral("CH%1").arg(n, 2, 10, QLatin1Char('0')), root, kTreesChannelImage, n);
    root->setExpanded(true);
    ApplyImages(tvInputProgram);
}

void IsdbProgramTrees::SetImages(const QList<QIcon>* images)
{
    images_ = images;
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program, tvOut2Program})
        ApplyImages(tree);
}

void IsdbProgramTrees::ApplyImages(QTreeWidget* tree) const
{
    // Nodes keep their image number even while no list is set, so SetImages can give icons to
    // trees filled earlier.
    if (!images_)
        return;
    for (QTreeWidgetItem* node : AllNodes(tree)) {
        const int image = NodeImage(node);
        // A number outside the list leaves the node's icon as it is.
        if (image >= 0 && image < images_->size())
            node->setIcon(0, images_->at(image));
    }
}

void IsdbProgramTrees::ForgetUnit()
{
    // Rebuilding the input tree drops its program nodes, and clearing the outputs drops the
    // records stored on them. The output trees stay without a root until the next output refresh.
    LoadCaptions();
    tvOut1Program->clear();
    tvOut2Program->clear();
}

std::optional<IsdbProgramRecord> IsdbProgramTrees::OwnedRecord(const QTreeWidgetItem* node)
{
    const QByteArray bytes = node ? node->data(0, kTreesOwnedRecordRole).toByteArray() : QByteArray();
    // A null node or one without the role yields an empty array, so the size test alone tells
    // record nodes from the rest.
    if (bytes.size() != int(sizeof(IsdbProgramRecord)))
        return std::nullopt;
    IsdbProgramRecord r;
    // The bytes are copied because the array's storage need not be aligned for a record; this
    // requires the record to stay trivially copyable.
    std::memcpy(&r, bytes.constData(), sizeof r);
    return r;
}

std::uint8_t IsdbProgramTrees::OwnedListedBeyond(const QTreeWidgetItem* node)
{
    // A node without the mark reads as 0, the same as a program with nothing listed beyond its
    // record.
    return node ? std::uint8_t(node->data(0, kTreesListedBeyondRole).toUInt()) : 0;
}

int IsdbProgramTrees::InputTimeoutMs() const
{
    bool ok = false;
    const int seconds = edtTimeout->text().trimmed().toInt(&ok);
    // "5" gives 5000 ms; empty text, "abc", "0" and "-3" fall back to 60000 ms.
    return ok && seconds > 0 ? seconds * 1000 : 60000;
}

bool IsdbProgramTrees::Send(const Request& request, int timeoutMs) const
{
    if (!owner_ || request.empty())
        return false;
    std::array<std::uint8_t, kTreesReplyBuffer> reply{};
    const int n = UdpRequestBuf(owner_->GetIp(), owner_->GetPort(), request.data(), int(request.size()), reply.data(),
                                int(reply.size()), timeoutMs);
    // Success means that the reply starts with the expected part of the request. The smaller of
    // the two lengths keeps the comparison inside the request whatever EchoOf returns.
    return EchoMatches(reply.data(), n, request.data(), int(std::min(request.size(), EchoOf(request))));
}

void IsdbProgramTrees::btnParseInClick()
{
    const int channel = ChannelOfNode(tvInputProgram->currentItem());
    if (channel < 1)
        return;
    // The status byte behind the echo says nothing the next refresh does not.
    Send(ParseRequest(channel), InputTimeoutMs());
}

void IsdbProgramTrees::btnRefreshInputClick()
{
    QTreeWidgetItem* channel = ChannelNodeOf(tvInputProgram->currentItem());
    if (channel)
        RefreshInput(channel);
}

void IsdbProgramTrees::RefreshInput(QTreeWidgetItem* channel)
{
    const int n = ChannelNumberOf(channel);
    // Taken before the children are deleted, since the current item may be one of them. Without a
    // selection the index becomes 0.
    const int selected = std::max(0, AbsoluteIndexOf(tvInputProgram, tvInputProgram->currentItem()));
    // From here pointers to the channel's former program nodes are dangling; only the channel node
    // itself survives.
    qDeleteAll(channel->takeChildren());
    ProgramList list = ReadInput(n);
    // At most one parse and one further read follow, and only for an input that answered with an
    // empty list. An unanswered read is not retried, which would add another wait.
    if (list.answered && list.programs.empty() && ParsesEmptyInput()) {
        Send(ParseRequest(n), InputTimeoutMs());
        list = ReadInput(n);
    }
    for (const ListedProgram& listed : list.programs) {
        IsdbProgramRecord record = listed.record;
        // The tree's channel number replaces whatever the record held, so the derived class's
        // image and text functions see the channel the program is listed under.
        record.channel = std::uint32_t(n);
        AddTreesProgram(channel, InputProgramImage(record), record, InputProgramNodeText(record));
    }
    // A list that did not come counts nothing: the channel shows its name alone.
    const QString name = QStringLiteral("CH%1").arg(n, 2, 10, QLatin1Char('0'));
    channel->setText(0, list.answered ? name + QStringLiteral(" Program Count%1").arg(list.programs.size()) : name);
    channel->setExpanded(true);
    ApplyImages(tvInputProgram);
    SelectAbsolute(tvInputProgram, selected);
    // Told last, when the tree is complete again. Programs that arrived before the failure stay
    // visible, though without a count.
    if (!list.answered)
        ShowMessage(QtText(Msg(MsgId::GettingFailure)), this);
}

void IsdbProgramTrees::btnToAClick(int layer)
{
    QTreeWidgetItem* program = tvInputProgram->currentItem();
    if (!IsProgramNode(program))
        return;
    QTreeWidgetItem* channel = program->parent();
    // The position is read first because RefreshInput deletes the program node; the channel node
    // remains usable after it.
    const int position = SiblingIndex(program);
    // The result is not checked: both refreshes below show what the unit now holds.
    Send(SelectRequest(ChannelNumberOf(channel), position, layer), InputTimeoutMs());
    RefreshInput(channel);
    btnRefreshOutClick();
    // Repeated clicks place consecutive programs.
    if (position + 1 < channel->childCount())
        tvInputProgram->setCurrentItem(channel->child(position + 1));
}

void IsdbProgramTrees::btnRefreshOutClick()
{
    // Stops at the first output that fails, so one press waits out one missing answer and shows
    // one message.
    for (int o = 0; o < shape_.outputs; ++o)
        if (!RefreshOutput(o)) {
            ShowMessage(QtText(Msg(MsgId::GettingFailure)), this);
            return;
        }
}

bool IsdbProgramTrees::RefreshOutput(int o)
{
    QTreeWidget* tree = OutputTree(o);
    // The operator's place: layer, group and program position.
    const std::optional<Placement> place = PlacementOf(o, tree->currentItem());
    // Clearing the tree and setting its current item below both trigger the handler that writes
    // pickedOutput_. Without saving it, refreshing output 2 after output 1 would make output 2 the
    // picked one.
    const int picked = pickedOutput_;
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Output Program Information")});
    bool answered = true;
    for (int layer = 0; layer < kLayers && answered; ++layer) {
        QTreeWidgetItem* layerNode =
            AddTreeNode(QString::fromLatin1(kTreesLayerNames[layer]), root, kTreesChannelImage, layer);
        // Both loops test answered, so after a failed read no further group or layer node is
        // created. The failed group keeps its plain "CH" label and any programs that did arrive.
        for (int g = 0; g < shape_.groups && answered; ++g) {
            const int n = g + 1;
            QTreeWidgetItem* group = AddTreeNode(QStringLiteral("CH%1").arg(n), layerNode, kTreesChannelImage, n);
            const ProgramList list = ReadOutput(layer, g, o);
            int shown = 0;
            for (const ListedProgram& listed : list.programs) {
                IsdbProgramRecord record = listed.record;
                if (!ShownInGroup(record))
                    continue;
                // A record without a channel takes the group's number: 0 in the second group
                // becomes 2, while 5 stays 5. This precedes the storing of the bytes, so later
                // commands get the filled-in channel.
                record.channel = record.channel ? record.channel : std::uint32_t(n);
                QTreeWidgetItem* node = AddTreesProgram(group, 0, record, IsdbProgramName(record));
                node->setData(0, kTreesOwnedRecordRole,
                              QByteArray(reinterpret_cast<const char*>(&record), int(sizeof record)));
                node->setData(0, kTreesListedBeyondRole, uint(listed.listedBeyond));
                // Counts only the programs the group shows: of five listed with two filtered out,
                // the label says 3.
                ++shown;
            }
            answered = list.answered;
            if (answered)
                group->setText(0, QStringLiteral("CH%1 Program Count%2").arg(n).arg(shown));
        }
        layerNode->setExpanded(true);
    }
    root->setExpanded(true);
    ApplyImages(tree);
    if (place) {
        QTreeWidgetItem* layerNode = root->child(place->layer);
        // Either node can be missing when the refresh ended early, in which case nothing is
        // selected.
        QTreeWidgetItem* group = layerNode ? layerNode->child(place->group) : nullptr;
        if (group && group->childCount() > 0) {
            group->setExpanded(true);
            // The list may have become shorter: position 4 in a group that now has four programs
            // selects position 3, the last.
            tree->setCurrentItem(group->child(std::min(place->position, group->childCount() - 1)));
        }
    }
    pickedOutput_ = picked;
    return answered;
}

int IsdbProgramTrees::PickedOutput() const
{
    // Keyboard focus decides first. Clicking a button can take the focus from the tree, and then
    // the last tree whose current item changed counts; the result is -1 while there is none.
    for (int o = 0; o < shape_.outputs; ++o)
        if (QApplication::focusWidget() == OutputTree(o))
            return o;
    return pickedOutput_;
}

std::optional<IsdbProgramTrees::Placement> IsdbProgramTrees::PlacementOf(int output, const QTreeWidgetItem* node) const
{
    // Only program nodes have a placement: the parent is the group and the grandparent the layer.
    // A group, a layer or a node below a program yields nothing.
    if (NodeLevel(node) != 3)
        return std::nullopt;
    return Placement{SiblingIndex(node->parent()->parent()), SiblingIndex(node->parent()), output, SiblingIndex(node)};
}

void IsdbProgramTrees::btnUnSelectClick()
{
    const int o = PickedOutput();
    QTreeWidgetItem* node = o >= 0 ? OutputTree(o)->currentItem() : nullptr;
    const std::optional<Placement> at = PlacementOf(o, node);
    // Placement and record are copies, so they stay valid when the refreshes below delete the
    // node.
    const std::optional<IsdbProgramRecord> record = OwnedRecord(node);
    if (!at || !record)
        return;
    Send(UnselectRequest(*record, *at), outputTimeoutMs);
    // Group indexes start at 0 and channels at 1, and there may be more groups than inputs: with
    // four inputs, group index 5 selects channel 4. The selection also decides which channel the
    // input refresh reads.
    tvInputProgram->setCurrentItem(GetChannelNode(tvInputProgram, std::min(at->group + 1, shape_.inputs)));
    btnRefreshInputClick();
    btnRefreshOutClick();
}

void IsdbProgramTrees::btnModifPrgClick()
{
    const int o = PickedOutput();
    QTreeWidgetItem* node = o >= 0 ? OutputTree(o)->currentItem() : nullptr;
    const std::optional<Placement> at = PlacementOf(o, node);
    std::optional<IsdbProgramRecord> record = OwnedRecord(node);
    if (!at || !record || !ShowProgramInfo2(*record, OwnedListedBeyond(node)))
        return;
    // With the default limit, the size of the name array, this test never refuses; it matters for
    // a derived class that returns a smaller one.
    if (::strnlen(record->name, sizeof record->name) > ModifyNameChars()) {
        ShowMessage(CatalogFormat(MsgId::FmtFieldDoesNotFit, CatalogText(MsgId::ProgramName)), this);
        return;
    }
    const Request request = ModifyRequest(*record, *at);
    // A request the derived class could not build is told in the same way as one the unit did not
    // echo.
    if (request.empty() || !Send(request, ModifyTimeoutMs()))
        ShowMessage(QtText(Msg(MsgId::SettingFailure)), this);
    // Runs after a failure too, so the tree shows the unit's state and not the edited copy.
    btnRefreshOutClick();
}

}  // namespace vek
