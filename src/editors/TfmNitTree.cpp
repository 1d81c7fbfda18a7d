/*
 * Shows a NIT as an editable tree and exchanges it with a unit over UDP. Get and Parse collect
 * sections, ShowSections rebuilds the tree from them, and Set turns the tree back into sections,
 * packets and numbered datagrams. A value node carries a typed record that holds the real data,
 * while its caption is only drawn from it. The child order laid down when nodes are added is what
 * DescriptorsOf and SectionOf read back by index. For each unit, sent_ keeps the tables last read
 * by Get or sent by Set, and Set chooses versions by comparing with them.
 */
#include "editors/TfmNitTree.h"

#include "core/DecimalText.h"
#include "core/DeviceLink.h"
#include "core/DvbText.h"
#include "core/NameText.h"
#include "core/HexText.h"
#include "core/MessageCatalog.h"
#include "core/NumberedParts.h"
#include "core/SectionHead.h"
#include "core/SectionTally.h"
#include "core/Selection.h"
#include "editors/EditorText.h"
#include "frames/CodedRows.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/ItemData.h"
#include "widgets/NamedWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace vek {

namespace {

// Value blocks of the nodes; the format gives the node's caption.
struct IntField {
    std::int32_t value = 0;
    const char* format = "";  // its caption; the field's name up to the colon
    std::int32_t max = 0xFFFF;  // the largest value its bits hold
};
struct RealField {
    double value = 0;
    const char* format = "";
};
// The name as the descriptor's bytes, in the character table they select:
// a name the operator leaves alone goes back as the unit gave it.
struct NameField {
    std::vector<std::uint8_t> bytes;
    QString Shown() const { return QString::fromStdString(DvbText(bytes).Shown()); }
};
struct OtherBlock {
    // The tag that goes back to the unit. The node's own tag can differ: AddDescriptor puts 0
    // there for a delivery or name tag.
    std::uint8_t tag = 0;
    std::vector<std::uint8_t> data;
};
// The table id a section node was read with, not shown: another network's
// table (0x41) goes back as one. A node without it is the actual network's.
struct SectionTable {
    std::uint8_t tableId = kNitTableId;
};

constexpr int kGetReplySize = 1006;
// A Parse reply is one whole section, and 1024 bytes is the longest a NIT section can be.
constexpr int kParseReplySize = 1024;
// Parse asks for the sections by index, 0 to 9.
constexpr int kParseSections = 10;
// With the six-byte head of SendPackets this makes datagrams of at most 1006 bytes, the size of a
// Get reply.
constexpr std::size_t kSetChunk = 1000;
// The most packet bytes a Get takes: 255 parts, each of a 1006-byte reply.
constexpr std::size_t kGetCapacity = 255 * (kGetReplySize - NumberedParts::kDataAt);

// IdFieldOf recognises the two id fields by the address of these constants, not by their text. A
// node built with a literal of the same wording would lose its catalog name and its 16-bit id
// check in btnPostClick.
const char* const kNetworkIdFormat = "network_id: 0x%4.4X";
const char* const kStreamFormat = "transport_stream_id: 0x%4.4X";
const char* const kOriginalIdFormat = "orignal_network_id: 0x%4.4X";

// Separates descriptor nodes from the structural ones: a tag that fits one byte marks a node the
// menu may delete.
bool IsDescriptorKind(int tag) { return tag >= 0 && tag <= 255; }

// The format must hold exactly one conversion for an unsigned value, as the IntField formats do
// with %X.
QString Formatted(const char* format, unsigned value) { return QString::asprintf(format, value); }

// The caption of a value node from its block; empty for nodes without one.
QString ValueCaption(const TTagTreeNode* node)
{
    // A stream node holds an IntField as well, so its caption shows the transport_stream_id rather
    // than the plain name it was added with.
    if (const auto* f = NodeRecord<IntField>(node))
        return Formatted(f->format, static_cast<unsigned>(f->value));
    if (const auto* f = NodeRecord<RealField>(node))
        return QString::asprintf(f->format, f->value);
    if (const auto* f = NodeRecord<NameField>(node))
        return QStringLiteral("network_name: \"%1\"").arg(f->Shown());
    if (const auto* b = NodeRecord<OtherBlock>(node))
        return Formatted("other descriptor(descriptor_tag:0x%2.2X)", b->tag);
    return {};
}

TTagTreeNode* AddNode(TTagTreeView* view, TTagTreeNode* parent, const QString& text, int tag)
{
    TTagTreeNode* node = view->Items().AddChild(parent, text);
    // The tag is the node's kind; the menu and the reading back of the tree both test it.
    node->tag = tag;
    return node;
}

template <class T>
TTagTreeNode* AddValue(TTagTreeView* view, TTagTreeNode* parent, const char* name, int tag, T block)
{
    TTagTreeNode* node = AddNode(view, parent, QString::fromLatin1(name), tag);
    // The record has to be attached before the text is set, because ValueCaption reads it. The
    // name passed in is only a placeholder that this caption replaces.
    SetNodeRecord(node, std::move(block));
    node->SetText(ValueCaption(node));
    return node;
}

// A null child, or one without an IntField, reads as 0. Child indexes that fall out of step with
// AddDescriptor therefore give zeros or another field's value, not an error.
std::int32_t IntAt(const TTagTreeNode* parent, int index)
{
    const TTagTreeNode* child = parent ? parent->GetItem(index) : nullptr;
    const auto* f = child ? NodeRecord<IntField>(child) : nullptr;
    return f ? f->value : 0;
}

// There is no conversion between record types: an IntField at this index also reads as 0.
double RealAt(const TTagTreeNode* parent, int index)
{
    const TTagTreeNode* child = parent ? parent->GetItem(index) : nullptr;
    const auto* f = child ? NodeRecord<RealField>(child) : nullptr;
    return f ? f->value : 0;
}

// Turns the children of a descriptor loop back into descriptors, in tree order. A null loop gives
// an empty list.
std::vector<NitDescriptor> DescriptorsOf(const TTagTreeNode* loop)
{
    std::vector<NitDescriptor> out;
    for (int i = 0; loop && i < loop->childCount(); ++i) {
        const TTagTreeNode* node = loop->GetItem(i);
        if (!node)
            continue;
        NitDescriptor d;
        // The record is tested before the node's tag, so a block goes back with the tag and bytes
        // it holds, even where the node itself carries 0.
        if (const auto* block = NodeRecord<OtherBlock>(node)) {
            d.kind = NitDescriptor::Kind::Other;
            d.tag = block->tag;
            d.data = block->data;
        } else if (node->tag == kNitNetworkNameDescNode) {
            d.kind = NitDescriptor::Kind::NetworkName;
            const TTagTreeNode* nameNode = node->GetItem(0);
            const auto* name = nameNode ? NodeRecord<NameField>(nameNode) : nullptr;
            // Without a name record the descriptor is still returned, with an empty name.
            if (name) {
                d.name.assign(name->bytes.begin(), name->bytes.end());
            }
        } else if (node->tag == kNitSatelliteNode) {
            d.kind = NitDescriptor::Kind::Satellite;
            // The indexes 0 to 6 are the order in which AddDescriptor adds the children, and the
            // braces fill the struct in its member order. A field added or moved there must be
            // moved here too, or values change places silently.
            d.satellite = {RealAt(node, 0),          RealAt(node, 1), std::uint32_t(IntAt(node, 2)),
                           std::uint32_t(IntAt(node, 3)), std::uint32_t(IntAt(node, 4)), RealAt(node, 5),
                           std::uint32_t(IntAt(node, 6))};
        } else if (node->tag == kNitCableNode) {
            d.kind = NitDescriptor::Kind::Cable;
            // The same contract with five children: frequency, outer FEC, modulation, symbol rate,
            // inner FEC.
            d.cable = {RealAt(node, 0), std::uint32_t(IntAt(node, 1)), std::uint32_t(IntAt(node, 2)), RealAt(node, 3),
                       std::uint32_t(IntAt(node, 4))};
        } else {
            // A node of another kind leaves no descriptor behind, not even an empty one.
            continue;
        }
        out.push_back(std::move(d));
    }
    return out;
}

// The 16-bit id a node holds, by the catalog name of its field.
std::optional<MsgId> IdFieldOf(const TTagTreeNode* node, const IntField& f)
{
    // The stream's id sits on the stream node itself, so the node's kind identifies it; the other
    // ids sit on child nodes and are known by their format.
    if (node->tag == kNitStreamNode)
        return MsgId::TsId;
    if (f.format == kNetworkIdFormat)
        return MsgId::NetworkId;
    if (f.format == kOriginalIdFormat)
        return MsgId::OriginalNetworkId;
    return std::nullopt;
}

// The next reply of the unit on the socket, or -1.
int Exchange(CUdpSocket& socket, const std::uint8_t* request, int length, std::uint8_t* reply, int size)
{
    // A partial send counts as a failure at once, without waiting out the receive timeout.
    if (socket.Send(request, length) != length)
        return -1;
    return socket.Recv(reply, size);
}

// The unit's NIT as transport-stream packets, asked part by part with
// 47 44 09 on the one socket; nothing unless every numbered part came.
std::optional<std::vector<std::uint8_t>> ReadNitParts(CUdpSocket& socket)
{
    // The request names no part: the same three bytes ask for each one, and the replies carry
    // their own numbers.
    const std::vector<std::uint8_t> request = {0x47, 0x44, 0x09};
    NumberedParts parts(request, kGetCapacity);
    std::array<std::uint8_t, kGetReplySize> reply{};
    auto step = NumberedParts::Step::NeedMore;
    while (step == NumberedParts::Step::NeedMore || step == NumberedParts::Step::Repeat) {
        // A part that came again was delivered twice: the answer to the
        // last request may still be on its way, so it is not asked again.
        if (step == NumberedParts::Step::NeedMore &&
            socket.Send(request.data(), int(request.size())) != int(request.size()))
            return std::nullopt;
        // Silence or an empty reply gives up the whole read, and the parts already collected are
        // dropped.
        const int n = socket.Recv(reply.data(), kGetReplySize);
        if (n <= 0)
            return std::nullopt;
        step = parts.Offer(Received(reply.data(), n));
    }
    // The loop also ends on a step that is neither a request for more nor Complete; such an answer
    // yields nothing.
    if (step != NumberedParts::Step::Complete)
        return std::nullopt;
    return parts.Joined();
}

}  // namespace

// --- TNitTreeView ------------------------------------------------------------

void TNitTreeView::Clear()
{
    Items().Clear();
}

TTagTreeNode* TNitTreeView::AddRoot()
{
    TTagTreeNode* root = Items().AddChild(nullptr, QStringLiteral("NIT"));
    root->tag = kNitPlainNode;
    return root;
}

void TNitTreeView::InitEmpty()
{
    // The section gets its three children in the order SectionOf expects: the id at 0, the
    // descriptors at 1, the streams at 2.
    Clear();
    TTagTreeNode* root = AddRoot();
    TTagTreeNode* section = AddNode(this, root, QStringLiteral("section"), kNitSectionNode);
    TTagTreeNode* id = AddNode(this, section, QStringLiteral("Network_id"), kNitIntNode);
    // Set without AddValue, so the node reads "Network_id" until a Post redraws it. The section
    // has no SectionTable record either, so SectionOf leaves the default table id in place.
    SetNodeRecord(id, IntField{0, kNetworkIdFormat});
    AddNode(this, section, QStringLiteral("network_descriptors"), kNitDescLoopNode);
    AddNode(this, section, QStringLiteral("transport_streams"), kNitStreamLoopNode);
    root->setExpanded(true);
    section->setExpanded(true);
}

TTagTreeNode* TNitTreeView::AddDescriptor(TTagTreeNode* loop, const NitDescriptor& d)
{
    // The order of the AddValue calls in each case is the layout DescriptorsOf reads by index, so
    // both must change together.
    switch (d.kind) {
    case NitDescriptor::Kind::NetworkName: {
        TTagTreeNode* node = AddNode(this, loop, QStringLiteral("network_name_descriptor"), kNitNetworkNameDescNode);
        node->SetText(Formatted("network_name_descriptor(descriptor_tag:0x%2.2X)", kNetworkNameTag));
        AddValue(this, node, "network_name", kNitNameNode,
                 NameField{std::vector<std::uint8_t>(d.name.begin(), d.name.end())});
        return node;
    }
    case NitDescriptor::Kind::Satellite: {
        const NitSatelliteDelivery& s = d.satellite;
        TTagTreeNode* node =
            AddNode(this, loop, QStringLiteral("satellite_delivery_system_descriptor"), kNitSatelliteNode);
        node->SetText(Formatted("satellite_delivery_system_descriptor(descriptor_tag:0x%2.2X)", kSatelliteDeliveryTag));
        AddValue(this, node, "frequency", kNitRealNode, RealField{s.frequency, "frequency: %4.4f ghz"});
        AddValue(this, node, "orbital_position", kNitRealNode,
                 RealField{s.orbitalPosition, "orbital_position: %2.1f degree"});
        // The last number of an IntField is the largest value Post accepts: 1 for a single bit, 3
        // for two bits, 0xF for four and 0x1F for five. Fields that leave it out accept up to
        // 0xFFFF.
        AddValue(this, node, "west_east_flag", kNitIntNode,
                 IntField{std::int32_t(s.westEastFlag), "west_east_flag: 0x%2.2X", 1});
        AddValue(this, node, "polarization", kNitIntNode, IntField{std::int32_t(s.polarization), "polarization: 0x%2.2X", 3});
        AddValue(this, node, "modulation", kNitIntNode, IntField{std::int32_t(s.modulation), "modulation: 0x%2.2X", 0x1F});
        AddValue(this, node, "symbol_rate", kNitRealNode, RealField{s.symbolRate, "symbol_rate: %4.4f msymbol/s"});
        AddValue(this, node, "FEC_inner", kNitIntNode, IntField{std::int32_t(s.fecInner), "fec_inner: 0x%1.1X", 0xF});
        return node;
    }
    case NitDescriptor::Kind::Cable: {
        const NitCableDelivery& c = d.cable;
        TTagTreeNode* node = AddNode(this, loop, QStringLiteral("cable_delivery_system_descriptor"), kNitCableNode);
        node->SetText(Formatted("cable_delivery_system_descriptor(descriptor_tag:0x%2.2X)", kCableDeliveryTag));
        AddValue(this, node, "frequency", kNitRealNode, RealField{c.frequency, "frequency: %4.4f mhz"});
        AddValue(this, node, "FEC_outer", kNitIntNode, IntField{std::int32_t(c.fecOuter), "FEC_outer: 0x%1.1X", 0xF});
        AddValue(this, node, "modulation", kNitIntNode, IntField{std::int32_t(c.modulation), "modulation: 0x%2.2X", 0xFF});
        AddValue(this, node, "symbol_rate", kNitRealNode, RealField{c.symbolRate, "symbol_rate: %4.4f msymbol/s"});
        AddValue(this, node, "FEC_inner", kNitIntNode, IntField{std::int32_t(c.fecInner), "fec_inner: 0x%1.1X", 0xF});
        return node;
    }
    case NitDescriptor::Kind::Other:
        break;
    }
    // The node keeps the tag it came with; a delivery descriptor not of its
    // 11 bytes, or whose numbers are not all decimal digits, is shown as a
    // plain block under tag 0 so that it is not mistaken for a full one.
    const bool delivery = d.tag == kNetworkNameTag || d.tag == kSatelliteDeliveryTag || d.tag == kCableDeliveryTag;
    TTagTreeNode* node = AddValue(this, loop, "other descriptor", delivery ? 0 : d.tag, OtherBlock{d.tag, d.data});
    // The child is the line that shows the bytes. It must exist before FormatCaptions, which
    // writes its text into child 0.
    AddNode(this, node, QString(), kNitPlainNode);
    FormatCaptions(node);
    return node;
}

TTagTreeNode* TNitTreeView::AddStream(TTagTreeNode* loop, const NitTransportStream& s)
{
    // The stream's id goes on this node, which leaves child 0 for the original network id and
    // child 1 for the descriptors, as SectionOf reads them.
    TTagTreeNode* node = AddValue(this, loop, "transport_stream", kNitStreamNode,
                                  IntField{std::int32_t(s.tsId), kStreamFormat});
    AddValue(this, node, "orignal_network_id", kNitIntNode, IntField{std::int32_t(s.originalNetworkId), kOriginalIdFormat});
    TTagTreeNode* descriptors = AddNode(this, node, QStringLiteral("network_descriptors"), kNitDescLoopNode);
    for (const NitDescriptor& d : s.descriptors)
        AddDescriptor(descriptors, d);
    return node;
}

void TNitTreeView::AddSection(const NitSection& section)
{
    // Sections are appended under one root, so several tables can stand side by side in the tree;
    // TreeTables sorts them out again.
    TTagTreeNode* root = Root();
    if (!root)
        root = AddRoot();
    TTagTreeNode* node = AddNode(this, root, QStringLiteral("section"), kNitSectionNode);
    // Kept on the node so that a table read with another table id is sent back with the same one.
    SetNodeRecord(node, SectionTable{section.tableId});
    AddValue(this, node, "network_id", kNitIntNode, IntField{std::int32_t(section.networkId), kNetworkIdFormat});
    TTagTreeNode* descriptors = AddNode(this, node, QStringLiteral("network_descriptors"), kNitDescLoopNode);
    for (const NitDescriptor& d : section.descriptors)
        AddDescriptor(descriptors, d);
    TTagTreeNode* streams = AddNode(this, node, QStringLiteral("transport_streams"), kNitStreamLoopNode);
    for (const NitTransportStream& s : section.streams)
        AddStream(streams, s);
    root->setExpanded(true);
}

NitSection TNitTreeView::SectionOf(const TTagTreeNode* sectionNode) const
{
    // Reads the table id, the network id, the descriptors and the streams. The version and the
    // section numbers have no nodes; TableSections supplies them when the bytes are made.
    NitSection section;
    if (const auto* table = NodeRecord<SectionTable>(sectionNode))
        section.tableId = table->tableId;
    section.networkId = std::uint32_t(IntAt(sectionNode, 0));
    section.descriptors = DescriptorsOf(sectionNode->GetItem(1));
    const TTagTreeNode* streams = sectionNode->GetItem(2);
    for (int i = 0; streams && i < streams->childCount(); ++i) {
        const TTagTreeNode* node = streams->GetItem(i);
        // Only stream nodes count here; anything else in the loop is passed over.
        if (!node || node->tag != kNitStreamNode)
            continue;
        NitTransportStream s;
        if (const auto* id = NodeRecord<IntField>(node))
            s.tsId = std::uint32_t(id->value);
        s.originalNetworkId = std::uint32_t(IntAt(node, 0));
        s.descriptors = DescriptorsOf(node->GetItem(1));
        section.streams.push_back(std::move(s));
    }
    return section;
}

void TNitTreeView::FormatCaptions(TTagTreeNode* node)
{
    // btnPostClick also passes the parent of the selected node, which may be null.
    if (!node)
        return;
    // An empty caption means the node has no value record, so its fixed text, such as
    // "transport_streams", stays.
    if (const QString caption = ValueCaption(node); !caption.isEmpty())
        node->SetText(caption);
    // A block's only child is the line of hex bytes, which has no record of its own, so it is
    // written here and the loop below is skipped.
    if (const auto* block = NodeRecord<OtherBlock>(node)) {
        if (TTagTreeNode* line = node->GetItem(0))
            line->SetText(QStringLiteral("descriptor_data(hex): ")
                          + QString::fromStdString(BytesToHexSpaced(block->data)));
        return;
    }
    // One level is enough: a caption depends only on the node's own record, and a Post changes one
    // record at a time.
    for (int i = 0; i < node->childCount(); ++i) {
        TTagTreeNode* child = node->GetItem(i);
        if (const QString caption = child ? ValueCaption(child) : QString(); !caption.isEmpty())
            child->SetText(caption);
    }
}

// --- TfmNitTree --------------------------------------------------------------

TfmNitTree::TfmNitTree(QWidget* parent)
    : QWidget(parent),
      Panel6(Named(new QWidget(this), "Panel6")),
      lblDescriptor_tag(Named(new QLabel(QStringLiteral("descriptor_tag:0x"), this), "lblDescriptor_tag")),
      edtDescriptor_tag(Named(new QLineEdit(this), "edtDescriptor_tag")),
      lblValue(Named(new QLabel(this), "lblValue")),
      edtValue(Named(new QLineEdit(this), "edtValue")),
      btnPost(Named(new QToolButton(this), "btnPost")),
      btnGet(Named(new QPushButton(this), "btnGet")),
      btnSet(Named(new QPushButton(this), "btnSet")),
      btnParse(Named(new QPushButton(this), "btnParse")),
      pmNit(Named(new QMenu(this), "pmNit")),
      pmiAddDesc(Named(pmNit->addMenu(QStringLiteral("Add Desc")), "pmiAddDesc")),
      pmiNetwork_name_descriptor(
          Named(pmiAddDesc->addAction(QStringLiteral("Network Name Descriptor")), "pmiNetwork_name_descriptor")),
      pmiSatellite_delivery_system_descriptor(Named(
          pmiAddDesc->addAction(QStringLiteral("Satellite Delivery System Descriptor")),
          "pmiSatellite_delivery_system_descriptor")),
      pmiCable_delivery_system_descriptor(Named(
          pmiAddDesc->addAction(QStringLiteral("Cable Delivery System Descriptor")),
          "pmiCable_delivery_system_descriptor")),
      pmiOtherDescriptor(Named(pmiAddDesc->addAction(QStringLiteral("Other Descriptor")), "pmiOtherDescriptor")),
      pmiAddTransport_stream(
          Named(pmNit->addAction(QStringLiteral("Add Transport_stream")), "pmiAddTransport_stream")),
      pmiDel(Named(pmNit->addAction(QStringLiteral("Del")), "pmiDel"))
{
    setObjectName(QStringLiteral("fmNitTree1"));
    btnGet->setText(CatalogText(MsgId::Get));
    btnSet->setText(CatalogText(MsgId::Set));
    btnParse->setText(CatalogText(MsgId::Parse));
    lblValue->setText(CatalogText(MsgId::Value));
    btnPost->setText(QStringLiteral("Post"));
    // Three characters a byte: at most 255 data bytes.
    edtValue->setMaxLength(765);
    // Two hex digits, enough for a one-byte tag.
    edtDescriptor_tag->setMaxLength(2);
    (new QVBoxLayout(Panel6))->setContentsMargins(0, 0, 0, 0);

    auto* grid = new QGridLayout(this);
    // Panel6 stays empty until InitTree puts the tree into it, so the code below has to allow for
    // a null tree_.
    grid->addWidget(Panel6, 0, 0, 1, 6);
    grid->setRowStretch(0, 1);
    grid->addWidget(lblDescriptor_tag, 1, 0);
    grid->addWidget(edtDescriptor_tag, 1, 1);
    grid->addWidget(lblValue, 1, 2);
    grid->addWidget(edtValue, 1, 3);
    grid->addWidget(btnPost, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnParse);
    grid->addLayout(buttons, 2, 0, 1, 6);

    ConnectGuarded(btnGet, &QPushButton::clicked, this, &TfmNitTree::btnGetClick);
    ConnectGuarded(btnSet, &QPushButton::clicked, this, &TfmNitTree::btnSetClick);
    ConnectGuarded(btnParse, &QPushButton::clicked, this, &TfmNitTree::btnParseClick);
    ConnectGuarded(btnPost, &QToolButton::clicked, this, &TfmNitTree::btnPostClick);
    // Return in the value box does the same as the Post button.
    ConnectGuarded(edtValue, &QLineEdit::returnPressed, this, &TfmNitTree::btnPostClick);
    ConnectGuarded(pmiNetwork_name_descriptor, &QAction::triggered, this,
                   &TfmNitTree::pmiNetwork_name_descriptorClick);
    ConnectGuarded(pmiSatellite_delivery_system_descriptor, &QAction::triggered, this,
                   &TfmNitTree::pmiSatellite_delivery_system_descriptorClick);
    ConnectGuarded(pmiCable_delivery_system_descriptor, &QAction::triggered, this,
                   &TfmNitTree::pmiCable_delivery_system_descriptorClick);
    ConnectGuarded(pmiOtherDescriptor, &QAction::triggered, this, &TfmNitTree::pmiOtherDescriptorClick);
    ConnectGuarded(pmiAddTransport_stream, &QAction::triggered, this, &TfmNitTree::pmiAddTransport_streamClick);
    ConnectGuarded(pmiDel, &QAction::triggered, this, &TfmNitTree::pmiDelClick);
}

void TfmNitTree::InitTree()
{
    // The tree is made and connected once; later calls only reset its contents. Connecting again
    // would run TreeChange and TreeMouseDown several times for each signal.
    if (!tree_) {
        tree_ = Named(new TNitTreeView(Panel6), "tvNit");
        Panel6->layout()->addWidget(tree_);
        connect(tree_, &TTagTreeView::changed, this,
                Guarded([this](TTagTreeView*, TTagTreeNode* node) { TreeChange(node); }));
        connect(tree_, &TTagTreeView::mouseDown, this,
                Guarded([this](Qt::MouseButton button, const QPoint& position) { TreeMouseDown(button, position); }));
    }
    tree_->InitEmpty();
    // The nodes shown before are gone, so the edit boxes are switched off until a value node is
    // selected.
    TreeChange(nullptr);
}

void TfmNitTree::TreeChange(TTagTreeNode* node)
{
    // The tag box is off by default; only a node with an OtherBlock turns it on below.
    lblDescriptor_tag->setEnabled(false);
    edtDescriptor_tag->setEnabled(false);
    bool editable = true;
    if (const auto* f = node ? NodeRecord<IntField>(node) : nullptr) {
        // Hex without a prefix, so 31 appears as 1F, the form btnPostClick reads back.
        edtValue->setText(QString::number(static_cast<std::uint32_t>(f->value), 16).toUpper());
    } else if (const auto* r = node ? NodeRecord<RealField>(node) : nullptr) {
        edtValue->setText(QString::fromStdString(FormatDecimal(r->value)));
    } else if (const auto* n = node ? NodeRecord<NameField>(node) : nullptr) {
        edtValue->setText(n->Shown());
    } else if (const auto* b = node ? NodeRecord<OtherBlock>(node) : nullptr) {
        edtDescriptor_tag->setText(QString::number(b->tag, 16).toUpper());
        edtValue->setText(QString::fromStdString(BytesToHexSpaced(b->data)));
        lblDescriptor_tag->setEnabled(true);
        edtDescriptor_tag->setEnabled(true);
    } else {
        // The root, the sections, the loops and the delivery descriptors themselves hold no value,
        // so there is nothing to post.
        editable = false;
    }
    edtValue->setEnabled(editable);
    lblValue->setEnabled(editable);
    btnPost->setEnabled(editable);
}

void TfmNitTree::btnPostClick()
{
    TTagTreeNode* node = tree_ ? tree_->GetSelected() : nullptr;
    if (!node)
        return;
    // Each branch checks the text before it writes to the record. A refusal that throws leaves the
    // function before the captions are redrawn, and the node keeps its old value.
    const QString text = edtValue->text();
    if (auto* f = NodeRecord<IntField>(node)) {
        // Refused under the field's own name, whatever the digits typed.
        const auto id = IdFieldOf(node, *f);
        // The part of the format before the colon names the field: "polarization: 0x%2.2X" gives
        // "polarization".
        const QString field = id ? CatalogText(*id) : QString::fromLatin1(f->format).section(QLatin1Char(':'), 0, 0);
        const long long value = TypedHexFor(text, field);
        if (id)
            NitId16(value, *id, text);
        else
            FieldValue(value, unsigned(f->max), field, text);
        // Reached only when neither check above has thrown, so the narrowing from long long loses
        // nothing within the field's range.
        f->value = int(value);
    } else if (auto* r = NodeRecord<RealField>(node)) {
        r->value = TextToFloat(text);
    } else if (auto* n = NodeRecord<NameField>(node)) {
        // Only a changed name is written again: a name read in the table it
        // came in, a new one in the first table that holds it.
        if (text != n->Shown()) {
            // At most 255 bytes, the most a one-byte descriptor length can state. The old bytes
            // are passed along because they select the character table.
            EncodedName edited = EncodeDvbName(text.toStdString(), 255, n->bytes);
            if (edited.refusal == NameRefusal::Length)
                throw ConvertError(CatalogFormat(MsgId::FmtFieldDoesNotFit, QStringLiteral("network_name")));
            // With no old name there is no table to stay in, so the message speaks of the
            // character; otherwise it says that the name does not fit the present table.
            if (!edited.ok())
                throw ConvertError(n->bytes.empty()
                                       ? CatalogFormat(MsgId::FmtNameCharNotHeld, QStringLiteral("network_name"))
                                       : CatalogText(MsgId::NameNotInCharTable));
            n->bytes = std::move(edited.bytes);
        }
    } else if (auto* b = NodeRecord<OtherBlock>(node)) {
        // Pairs with one separator; a lone last digit is a high nibble.
        QString pairs = text.trimmed();
        // Each full pair but the first adds three characters, so a remainder of 2 means a lone
        // digit at the end: "0A 1" has four characters, (4 - 2) % 3 is 2, and it becomes "0A 10".
        // A single "1" becomes "10".
        if (pairs.size() == 1 || (pairs.size() >= 2 && (pairs.size() - 2) % 3 == 2))
            pairs += QLatin1Char('0');
        const auto bytes = SpacedHexToBytes(pairs.toStdString());
        if (!bytes)
            ThrowNotInteger(pairs);
        // The bytes are already converted and the tag is checked before it is stored, so a bad
        // value in either box leaves the whole block as it was.
        b->tag = static_cast<std::uint8_t>(TypedHexWithin(edtDescriptor_tag, 0xFF));
        b->data = *bytes;
        // Shows the completed text, including an added zero, so the box agrees with the stored
        // bytes.
        edtValue->setText(pairs);
    } else {
        return;
    }
    // The node redraws itself and, for a block, its line of bytes; the parent then redraws its own
    // caption and those of its children.
    tree_->FormatCaptions(node);
    tree_->FormatCaptions(node->GetParent());
}

TTagTreeNode* TfmNitTree::SelectedOfKind(int kind) const
{
    TTagTreeNode* node = tree_ ? tree_->GetSelected() : nullptr;
    // Null for a missing tree, no selection or another kind, so one test covers all three for the
    // callers.
    return node && node->tag == kind ? node : nullptr;
}

bool TfmNitTree::PreparePopup()
{
    const TTagTreeNode* node = tree_ ? tree_->GetSelected() : nullptr;
    // Without a selection no entry could apply, and returning false keeps the menu closed.
    if (!node)
        return false;
    // Descriptors can be added only to a descriptor loop, of the section or of a stream, and
    // streams only to the stream loop. Deleting is open to streams and descriptors, so the id
    // nodes and loops that are read by index stay in place.
    pmiAddDesc->setEnabled(node->tag == kNitDescLoopNode);
    pmiAddTransport_stream->setEnabled(node->tag == kNitStreamLoopNode);
    pmiDel->setEnabled(node->tag == kNitStreamNode || IsDescriptorKind(node->tag));
    return true;
}

void TfmNitTree::TreeMouseDown(Qt::MouseButton button, const QPoint& position)
{
    // The position is relative to the viewport, while the menu needs screen coordinates.
    if (button == Qt::RightButton && PreparePopup())
        pmNit->popup(tree_->viewport()->mapToGlobal(position));
}

void TfmNitTree::AddToSelectedLoop(const NitDescriptor& d)
{
    // Checks the selection again rather than relying on the menu's enabled state, and does nothing
    // when it is not a descriptor loop.
    if (TTagTreeNode* loop = SelectedOfKind(kNitDescLoopNode)) {
        tree_->AddDescriptor(loop, d);
        loop->setExpanded(true);
    }
}

void TfmNitTree::pmiNetwork_name_descriptorClick()
{
    NitDescriptor d;
    d.kind = NitDescriptor::Kind::NetworkName;
    AddToSelectedLoop(d);
}

void TfmNitTree::pmiSatellite_delivery_system_descriptorClick()
{
    // Only the kind is set; the values shown are those a new NitDescriptor starts with, for the
    // operator to fill in.
    NitDescriptor d;
    d.kind = NitDescriptor::Kind::Satellite;
    AddToSelectedLoop(d);
}

void TfmNitTree::pmiCable_delivery_system_descriptorClick()
{
    NitDescriptor d;
    d.kind = NitDescriptor::Kind::Cable;
    AddToSelectedLoop(d);
}

// Relies on the kind that a new NitDescriptor has by default.
void TfmNitTree::pmiOtherDescriptorClick() { AddToSelectedLoop(NitDescriptor{}); }

void TfmNitTree::pmiAddTransport_streamClick()
{
    if (TTagTreeNode* loop = SelectedOfKind(kNitStreamLoopNode)) {
        // An empty stream still gets its original id and descriptor loop, so it can be edited and
        // read back at once.
        tree_->AddStream(loop, NitTransportStream{});
        loop->setExpanded(true);
    }
}

void TfmNitTree::pmiDelClick()
{
    TTagTreeNode* node = tree_ ? tree_->GetSelected() : nullptr;
    // The same condition as for the menu entry in PreparePopup; the two must stay alike.
    if (node && (node->tag == kNitStreamNode || IsDescriptorKind(node->tag)))
        tree_->Items().Delete(node);
}

void TfmNitTree::btnGetClick()
{
    // Every reply carries its part of the table's packets from byte 6, its
    // number in byte 4 and in byte 5 how many parts make up the table.
    readWhole_ = false;
    // Address and port together are the key in sent_, so two units keep separate tables and
    // versions.
    const Unit unit{DevIp, GetCurDevPort()};
    std::optional<std::vector<std::uint8_t>> transfer;
    CUdpSocket socket;
    if (socket.Open(unit.ip, unit.port)) {
        socket.SetTimeout(getTimeoutMs_);
        transfer = ReadNitParts(socket);
    }
    socket.Close();

    bool ok = transfer.has_value();
    std::vector<NitSection> sections;
    SentTables read;
    // Sections and tables are gathered in locals first. One section that does not parse fails the
    // whole Get and leaves both the tree and sent_ as they were.
    for (const auto& bytes : ok ? SectionsFromTsPackets(*transfer) : Sections{}) {
        NitSection section;
        ok = ok && ParseNitSection(bytes, section);
        if (!ok)
            break;
        // Each table as the unit sends it, byte for byte without the stuffing
        // behind it, at the version of its first section.
        auto& table = read.try_emplace(TableKey{section.tableId, std::uint16_t(section.networkId)},
                                       SentTable{section.version, Sections{}})
                          .first->second;
        // The section length is twelve bits, the low four of byte 1 and all of byte 2: F0 25 gives
        // 0x025, so 37 bytes follow the head. Bytes behind that are stuffing and would make the
        // comparison in btnSetClick fail.
        const std::size_t size = kSectionHeadSize + (std::size_t(bytes[1] & 0x0F) << 8 | bytes[2]);
        table.sections.emplace_back(bytes.begin(), bytes.begin() + long(size));
        sections.push_back(std::move(section));
    }
    if (!ok) {
        ShowMessage(CatalogText(MsgId::GetNitFail), this);
        return;
    }
    ShowSections(sections);
    // Replaces all that was known of this unit: a table it no longer sends is forgotten, and a
    // later Set starts it at 0 again.
    sent_[unit] = std::move(read);
    readWhole_ = true;
}

void TfmNitTree::btnParseClick()
{
    // The unit ends its list with a reply shorter than a section. Each table
    // ends where its own section numbers say: a table cut by that end, by a
    // silence or by the tenth section is no table read.
    readWhole_ = false;
    std::vector<NitSection> sections;
    // Judges completeness from the sections' own numbers, since the replies do not say how many
    // there are.
    SectionTally tally;
    bool ok = true;
    for (int i = 0; ok && i < kParseSections; ++i) {
        CUdpSocket socket;
        if (!socket.Open(DevIp, GetCurDevPort())) {
            ok = false;
            break;
        }
        socket.SetTimeout(parseTimeoutMs_);
        // The fourth byte is the section index, so the fourth request is 47 44 07 03.
        const std::uint8_t request[4] = {0x47, 0x44, 0x07, static_cast<std::uint8_t>(i)};
        std::array<std::uint8_t, kParseReplySize> reply{};
        const int n = Exchange(socket, request, 4, reply.data(), kParseReplySize);
        if (n < 0) {
            // The unit ends its list with a short reply, never with a
            // silence: a silence is an answer lost, wherever it falls.
            ok = false;
            break;
        }
        // From 0 to 5 bytes is the end of the list, not an error; whether the tables are complete
        // is settled after the loop.
        if (n < 6)
            break;
        const auto bytes = std::span(reply).first(std::size_t(std::min(n, kParseReplySize)));
        NitSection section;
        const SectionTally::Take take = tally.Offer(bytes);
        ok = take != SectionTally::Take::Refused && ParseNitSection(bytes, section);
        // A section that is accepted but not new must still parse, but is not added, so a repeat
        // does not appear twice in the tree.
        if (ok && take == SectionTally::Take::New)
            sections.push_back(std::move(section));
    }
    // Both are needed: no reply was refused or lost, and no table was left with sections missing.
    // Otherwise the tree keeps its former contents.
    if (!ok || !tally.Whole()) {
        ShowMessage(CatalogText(MsgId::GetNitFail), this);
        return;
    }
    // What the unit finds in its input is not what it sends: the versions a
    // Set steps from stay those of the unit's own tables.
    ShowSections(sections);
    // Set last, so a failure at an earlier step leaves the flag false.
    readWhole_ = true;
}

void TfmNitTree::ShowSections(const std::vector<NitSection>& sections)
{
    // A host that never built the tree (not every frame calls InitTree).
    if (!tree_)
        InitTree();
    tree_->Clear();
    // The root is added even for an empty list, so the tree then shows a bare NIT node.
    tree_->AddRoot();
    for (const NitSection& section : sections)
        tree_->AddSection(section);
}

std::optional<std::vector<TfmNitTree::TreeTable>> TfmNitTree::TreeTables()
{
    // Groups the section nodes into tables by table id and network id, because sections are
    // numbered within their table. On a fault it leaves the message in fault_ for btnSetClick to
    // show.
    std::vector<TreeTable> tables;
    TTagTreeNode* root = tree_ ? tree_->Root() : nullptr;
    std::size_t place = 0;
    for (int i = 0; root && i < root->childCount(); ++i) {
        const TTagTreeNode* node = root->GetItem(i);
        if (!node || node->tag != kNitSectionNode)
            continue;
        NitSection section = tree_->SectionOf(node);
        // Checked before the key is made, as that cuts the network id down to 16 bits.
        if (!NitNumbersFit(section)) {
            fault_ = CatalogText(MsgId::NitNumberDoesNotFit);
            return std::nullopt;
        }
        const TableKey key{section.tableId, static_cast<std::uint16_t>(section.networkId)};
        // A search in a vector keeps the tables in the order they first appear in the tree.
        auto table = std::find_if(tables.begin(), tables.end(), [&key](const TreeTable& t) { return t.key == key; });
        if (table == tables.end())
            table = tables.insert(tables.end(), TreeTable{key, {}, {}});
        // section_number is one byte: a table has at most 256 sections.
        if (table->sections.size() == 256) {
            fault_ = CatalogText(MsgId::NitSectionTooLong);
            return std::nullopt;
        }
        table->sections.push_back(std::move(section));
        // Remembers the section's position in the whole tree. With sections of tables A, B, A,
        // table A gets places 0 and 2 and table B gets 1, and btnSetClick uses them to restore
        // that order.
        table->places.push_back(place++);
    }
    return tables;
}

std::optional<TfmNitTree::Sections> TfmNitTree::TableSections(const TreeTable& table, std::uint8_t version)
{
    Sections sections;
    // The highest section number, counted from 0: three sections are numbered 0, 1 and 2, and each
    // names 2 as the last.
    const auto last = static_cast<std::uint8_t>(table.sections.empty() ? 0 : table.sections.size() - 1);
    for (const NitSection& section : table.sections) {
        // The number of sections already made is the number of this one, so the push at the end of
        // the loop has to come after it.
        auto bytes = SerialiseNitSection(section, {version, static_cast<std::uint8_t>(sections.size()), last});
        if (!bytes) {
            fault_ = CatalogText(MsgId::NitSectionTooLong);
            return std::nullopt;
        }
        sections.push_back(std::move(*bytes));
    }
    return sections;
}

void TfmNitTree::btnSetClick()
{
    // Each table goes out numbered on its own, at the version the unit sends
    // it at (its last Get, or the last Set it took), and at the next version
    // once it differs: a receiver that holds a version ignores a table that
    // carries it again. A table the unit is not known to send starts at 0.
    const Unit unit{DevIp, GetCurDevPort()};
    // A number that does not fit stops the Set here, before a socket is opened.
    const auto tables = TreeTables();
    if (!tables) {
        ShowMessage(fault_, this);
        return;
    }
    // Stands in for a unit with no entry; it must outlive the reference known below.
    const SentTables none;
    const auto held = sent_.find(unit);
    const SentTables& known = held == sent_.end() ? none : held->second;
    std::size_t count = 0;
    for (const TreeTable& table : *tables)
        count += table.sections.size();
    // Sized in advance because the tables fill their places out of order.
    Sections out(count);
    SentTables sending;
    for (const TreeTable& table : *tables) {
        const auto was = known.find(table.key);
        std::uint8_t version = was == known.end() ? 0 : was->second.version;
        auto sections = TableSections(table, version);
        // Built first at the old version, so the comparison shows differences in content and not
        // in the version alone. An unchanged table keeps its version.
        if (sections && was != known.end() && *sections != was->second.sections) {
            // The version has five bits: 4 becomes 5, and 31 goes round to 0. The sections are
            // built again because the version is part of their bytes.
            version = (version + 1) & 0x1F;
            sections = TableSections(table, version);
        }
        if (!sections) {
            ShowMessage(fault_, this);
            return;
        }
        // Puts each section back where it stood in the tree, even when the tables are interleaved.
        for (std::size_t i = 0; i < sections->size(); ++i)
            out[table.places[i]] = (*sections)[i];
        sending[table.key] = SentTable{version, std::move(*sections)};
    }
    // Versions are recorded only after a complete send. After a failure the next Set compares with
    // the old tables again and arrives at the same version.
    if (!SendPackets(NitSectionsToTsPackets(out)))
        return;
    // A table the tree no longer holds keeps its version: sent again later,
    // it still steps from there.
    SentTables& unitTables = sent_[unit];
    for (auto& [key, table] : sending)
        unitTables[key] = std::move(table);
}

bool TfmNitTree::SendPackets(const std::vector<std::uint8_t>& packets)
{
    // Thirteen packets of 188 bytes are 2444 bytes: 2444 / 1000 + 1 makes three datagrams, with
    // 1000, 1000 and 444 bytes. An empty list still makes one, holding just the head.
    const std::size_t count = packets.size() / kSetChunk + 1;
    // The count travels in one byte, so more than 255 parts cannot be announced.
    if (count > 255) {
        ShowMessage(CatalogText(MsgId::NitSectionTooLong), this);
        return false;
    }
    CUdpSocket socket;
    bool sent = socket.Open(DevIp, GetCurDevPort());
    for (std::size_t i = 0; sent && i < count; ++i) {
        const std::size_t at = i * kSetChunk;
        // The last part takes what is left. The cuts ignore packet borders, so the parts make
        // sense only when joined in order.
        const std::size_t n = std::min(kSetChunk, packets.size() - at);
        // Byte 4 is the part's number from 0 and byte 5 the number of parts, the same places as in
        // a Get reply.
        std::vector<std::uint8_t> datagram = {0x47, 0x44, 0x08, 0x00, static_cast<std::uint8_t>(i),
                                              static_cast<std::uint8_t>(count)};
        datagram.insert(datagram.end(), packets.begin() + long(at), packets.begin() + long(at + n));
        // A short send ends the loop, and the remaining parts are not sent. No reply is awaited,
        // so true means that every datagram was handed to the socket.
        sent = socket.Send(datagram.data(), int(datagram.size())) == int(datagram.size());
    }
    socket.Close();
    if (!sent)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
    return sent;
}

}  // namespace vek
