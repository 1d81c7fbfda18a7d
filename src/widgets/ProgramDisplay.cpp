/*
 * Turns program records into tree nodes: a head node with child lines for number, name, PIDs and
 * streams. The plain and the subtree form share AddProgramHead and keep the record's index as node
 * value; the remux form stores a copy of its whole data on the node, which MuxNodeDataOf hands
 * back. Parents own the nodes added under them, and counts read from a record or table are capped
 * before a loop uses them. Program nodes are only appended, so a caller that refills a channel
 * must remove the old ones first.
 */
#include "widgets/ProgramDisplay.h"

#include "core/MessageCatalog.h"
#include "core/StreamTypeNames.h"
#include "platform/Convert.h"
#include "platform/NameField.h"
#include "widgets/ItemData.h"

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

QString Fmt(const char* format, unsigned value)
{
    // The format must hold exactly one conversion taking an unsigned int; the parameter widens the
    // narrower record fields to that type.
    return QString::asprintf(format, value);
}

QString Catalog(const std::string& text) { return QString::fromUtf8(text); }

int StreamCountOf(const ProgramRecord& record)
{
    // A record may announce more than kMaxStreams; the cap keeps the loops over its stream arrays
    // below that limit.
    return std::min<int>(record.streamCount, static_cast<int>(kMaxStreams));
}

int EcmCountOf(const ProgramRecord& record)
{
    return std::min<int>(record.ecmPidCount, static_cast<int>(kMaxEcmPids));
}

QTreeWidgetItem* AddProgramHead(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                const QString& name, int number, int detailImage)
{
    // The catalog formats UTF-8: the name goes in as the text it shows.
    const QByteArray nameBytes = name.toUtf8();
    const QString text = Catalog(FormatMsg(MsgId::FmtProgramNode, number, nameBytes.constData()));
    // Only the head carries record.index; the detail lines get value 0, so a value of 0 alone does
    // not tell a detail line from the program with index 0.
    QTreeWidgetItem* node = AddTreeNode(text, parent, image, static_cast<int>(record.index));
    const QByteArray recordName = ProgramNameText(record).toUtf8();
    AddTreeNode(Catalog(FormatMsg(MsgId::FmtPrgNum, static_cast<unsigned>(record.programNumber))), node,
                detailImage, 0);
    // The head shows the name the caller passed, this line the record's own, so the two can
    // differ.
    AddTreeNode(Catalog(FormatMsg(MsgId::FmtPrgName, recordName.constData())), node, detailImage, 0);
    return node;
}

QString RemuxStreamTypeLabel(std::uint8_t type) { return QString::fromStdString(StreamTypeName(type)); }

}  // namespace

QString ProgramNameText(const ProgramRecord& record)
{
    return DvbFieldShown(record.name, kMaxNameChars);
}

QTreeWidgetItem* AddTreeNode(const QString& text, QTreeWidgetItem* parent, int image, int value)
{
    // Constructing with a parent appends the node as its last child and gives the parent
    // ownership, so the order of calls is the order of the lines shown.
    auto* node = new QTreeWidgetItem(parent, QStringList{text});
    SetNodeValue(node, value);
    SetNodeImage(node, image);
    return node;
}

QTreeWidgetItem* AddProgramNode(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                const QString& name, int number)
{
    QTreeWidgetItem* node = AddProgramHead(parent, image, record, name, number, image);
    AddTreeNode(Fmt("PmtPid: 0x%.4X", record.pmtPid), node, image, 0);
    AddTreeNode(Fmt("Pcr_Pid: 0x%.4X", record.pcrPid), node, image, 0);
    for (int i = 0; i < StreamCountOf(record); ++i) {
        // Skipped streams leave no gap, so the position of a detail line cannot serve as a stream
        // index.
        if (record.streamTypes[i] == 0)
            continue;
        const QString label = QString::fromStdString(StreamTypeName(record.streamTypes[i]));
        // Two digits are a minimum width: PID 0x64 shows as 0x64, PID 0x1FF as 0x1FF.
        AddTreeNode(label + Fmt(": 0x%02X", record.streamPids[i]), node, image, 0);
    }
    return node;
}

const ProgramDetailLabels& RemuxProgramLabels()
{
    // The values are positional: the first flag turns the service lines on, the last two give
    // details the program's image and list ECM PIDs of 0 as well. The object is static because
    // callers receive a reference to it.
    static const ProgramDetailLabels labels{"PMT PID: 0x%.4X", "PCR PID: 0x%.4X", true, RemuxStreamTypeLabel,
                                            "ECM PID 0x%.4X", false, false};
    return labels;
}

QTreeWidgetItem* AddProgramSubtree(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                   const QString& name, int number)
{
    return AddProgramSubtree(parent, image, record, name, number, RemuxProgramLabels());
}

QTreeWidgetItem* AddProgramSubtree(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                   const QString& name, int number, const ProgramDetailLabels& labels)
{
    const int detail = labels.detailsImageZero ? 0 : image;
    QTreeWidgetItem* node = AddProgramHead(parent, image, record, name, number, detail);
    AddTreeNode(Fmt(labels.pmtPid, record.pmtPid), node, detail, 0);
    AddTreeNode(Fmt(labels.pcrPid, record.pcrPid), node, detail, 0);
    if (labels.serviceLines) {
        AddTreeNode(Fmt("service type: 0x%.4X", record.serviceType), node, detail, 0);
        AddTreeNode("service provider: " + DvbFieldShown(record.serviceProvider, kMaxProviderChars), node,
                    detail, 0);
    }
    for (int i = 0; i < StreamCountOf(record); ++i)
        AddTreeNode(labels.streamLabel(record.streamTypes[i]) + Fmt(" 0x%.4X", record.streamPids[i]), node,
                    detail, 0);
    // When entry i belongs to CA system i, a 0 is a gap: 0x100, 0, 0x102 gives two lines.
    // Otherwise the same three entries give three lines.
    for (int i = 0; i < EcmCountOf(record); ++i)
        if (!labels.ecmPidPerCaSystem || record.ecmPids[i] != 0)
            AddTreeNode(Fmt(labels.ecmPid, record.ecmPids[i]), node, detail, 0);
    return node;
}

QString ChannelCountText(int channel, int count)
{
    return Catalog(Msg(MsgId::Ch)) + QString::number(channel) + " " + Catalog(Msg(MsgId::ProgramCount)) +
           QString::number(count);
}

int FillProgramTree(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel)
{
    // The limit is applied as std::size_t before narrowing, so an oversized count cannot become a
    // negative int.
    const int count = static_cast<int>(std::min<std::size_t>(table.programCount, kMaxPrograms));
    for (int i = 0; i < count; ++i) {
        const ProgramRecord& record = table.programs[i];
        // The number shown is the table position from 1, which need not match record.index, the
        // value kept on the node.
        AddProgramSubtree(channelNode, 0, record, ProgramNameText(record), i + 1);
    }
    // Set for an empty table too, which then shows a count of 0. The count covers this table's
    // programs, not children the node already had.
    channelNode->setText(0, ChannelCountText(channel, count));
    return count;
}

QString MuxProgramNodeText(const MuxProgramRecord& record)
{
    const QByteArray name = MuxProgramNameShown(record).toUtf8();
    // The number here is the record's programNumber, not a position as in FillProgramTree.
    return Catalog(FormatMsg(MsgId::FmtProgramNode, static_cast<int>(record.programNumber), name.constData()));
}

QString MuxProgramNameShown(const MuxProgramRecord& record) { return RecordNameShown(record.programName); }

QTreeWidgetItem* AddMuxProgramNode(QTreeWidget* tree, QTreeWidgetItem* parent, const MuxProgramNodeData& data,
                                   MuxRecordLayout layout)
{
    const MuxProgramRecord& r = data.record;
    // The tree matters only when parent is null; the node then becomes a top-level item of it.
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, MuxProgramNodeText(r));
    SetNodeImage(node, 0);
    // The node holds its own copy, so a later change through MuxNodeDataOf does not alter the
    // texts built here; whoever makes one must redraw them.
    SetNodeRecord(node, data);
    if (layout == MuxRecordLayout::A)
        AddTreeNode(Fmt("service type: 0x%.4X", r.serviceType), node, 0, 0);
    AddTreeNode(Catalog(FormatMsg(MsgId::FmtPrgNum, r.programNumber)), node, 0, 0);
    const QByteArray name = MuxProgramNameShown(r).toUtf8();
    AddTreeNode(Catalog(FormatMsg(MsgId::FmtPrgName, name.constData())), node, 0, 0);
    AddTreeNode(Fmt("PmtPid: 0x%.4X", r.pmtPid), node, 0, 0);
    AddTreeNode(Fmt("Pcr_Pid: 0x%.4X", r.pcrPid), node, 0, 0);
    for (std::uint32_t i = 0; i < std::min(r.streamCount, kMuxMaxStreams); ++i) {
        const MuxStream& s = r.streams[i];
        // StreamTypeName takes one byte. A wider type such as 0x1A0 is printed as type:0x1A0,
        // since cutting it to 0xA0 would name another type.
        const std::string label = s.type <= 0xFF ? StreamTypeName(static_cast<std::uint8_t>(s.type))
                                                 : QString::asprintf("type:0x%2.2X", s.type).toStdString();
        AddTreeNode(QString::fromStdString(label) + Fmt(" 0x%.4X", s.pid), node, 0, 0);
    }
    return node;
}

MuxProgramNodeData* MuxNodeDataOf(const QTreeWidgetItem* node)
{
    return node ? NodeRecord<MuxProgramNodeData>(node) : nullptr;
}

QTreeWidgetItem* AddMuxProgramNodeA(QTreeWidgetItem* parent, const MuxProgramNodeData& data)
{
    // No tree is passed, so parent must not be null; the node would otherwise have neither a place
    // nor an owner.
    return AddMuxProgramNode(nullptr, parent, data, MuxRecordLayout::A);
}

QTreeWidgetItem* AddMuxProgramNodeB(QTreeWidgetItem* parent, const MuxProgramNodeData& data)
{
    return AddMuxProgramNode(nullptr, parent, data, MuxRecordLayout::B);
}

int ShowCaSystemList(const CaSystemList& list, QTreeWidget* view)
{
    ClearListItems(view);
    const int count = std::min<int>(list.count, static_cast<int>(kMaxCaEntries));
    for (int i = 0; i < count; ++i) {
        auto* row = new QTreeWidgetItem(view);
        // EditCaList reads these two columns back as hexadecimal text, so their order and number
        // base must stay in step with it.
        row->setText(0, Fmt("%.4X", list.caPid[i]));
        row->setText(1, Fmt("%.4X", list.caSystemId[i]));
    }
    return count;
}

}  // namespace vek
