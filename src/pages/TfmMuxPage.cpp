/*
 * Lists the programs of each input channel and of the multiplexer's output in two trees, routes
 * programs in and out, edits one program's record, and saves or replays a whole configuration
 * file. Requests go to the host's selected node as datagrams led by 47 and a command byte. List
 * replies are parsed into tables_, with tableRead_ saying which channels were really read, and the
 * trees, route changes, edits and saves all draw on those. FollowSelectedUnit must run before that
 * state is used, because it drops everything once another node is selected. Route changes and
 * edits end by reading the output again, and a file load ends by reading the unit back and
 * comparing.
 */
#include "pages/TfmMuxPage.h"

#include "core/ByteCursor.h"
#include "core/CompactOutputList.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/MuxConfigFile.h"
#include "core/AtomicFile.h"
#include "core/DecimalText.h"
#include "core/PageTimeouts.h"
#include "core/ProgramListCodecs.h"
#include "editors/TfrPidFilter.h"
#include "frames/BuiltLooks.h"
#include "frames/CodedRows.h"
#include "pages/MuxNitSheet.h"
#include "pages/MuxPidPassSheet.h"
#include "pages/MuxRateMonitor.h"
#include "pages/MuxRemoteSettings.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/NameField.h"
#include "platform/WaitPainting.h"
#include "widgets/ItemData.h"
#include "widgets/LineChart.h"
#include "widgets/NamedWidgets.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/TeleChProgramNodes.h"
#include "widgets/TreeHelpers.h"
#include "widgets/dialogs/TAboutBox3.h"

#include <QButtonGroup>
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
#include <cstring>
#include <vector>

namespace vek {

namespace {

// A list buffer serves both ways: the request is written into its first bytes and the reply comes
// back in the same memory, so nothing of the request may be needed after the call.
constexpr int kMuxListBuffer = 8192;
constexpr int kMuxRemoteListBuffer = 2048;
constexpr int kMuxProgramWriteReply = 136;
// One program entry: two PIDs of 2 bytes, eight stream words (16 bytes), 15 name bytes and the
// routed byte, 36 in all. The fixed offsets in MuxProgramWrite depend on this sum.
constexpr int kMuxEntrySize = 36;
constexpr int kMuxNameBytes = 15;
constexpr int kMuxStreamWords = 8;
// The part before the CA systems takes 46 bytes: 4 of header, 36 of entry, 4 for the program
// number block and 2 for the CA mark and length. At 7 bytes a system, twelve end at byte 130 and a
// thirteenth would need 137.
constexpr int kMuxMaxCaSystems = 12;  // what the 136-byte program datagram holds
constexpr int kMuxChannelImage = 3;
constexpr int kMuxReadImage = 7;
// A PID is 13 bits wide. In a stream word the three bits above it hold the stream type, so a PID
// that is not masked would change the type.
constexpr std::uint16_t kMuxPidMask = 0x1FFF;

QString MuxStreamLabel(std::uint8_t type)
{
    switch (type) {
    case 1: case 2: return QStringLiteral("VideoPid");
    case 3: case 4: return QStringLiteral("AudioPid");
    case 5: return QStringLiteral("private sections");
    case 6: return QStringLiteral("pes private");
    default: return QString::asprintf("type:0x%2.2X", type);
    }
}

const ProgramDetailLabels kMuxProgramLabels{"PmtPid: 0x%.4X", "Pcr_Pid: 0x%.4X", false, MuxStreamLabel,
                                            "EcmPid 0x%.4X", true, true};

// Pads to four digits but does not cut: a value above FFFF would show all its digits, so
// EditProgram masks the program number before it calls this.
QString Hex4(unsigned value) { return QString::asprintf("%04X", value); }

// ECM PID edit e of the program dialog, as its label names it.
QString MuxEcmField(std::size_t e) { return e == 0 ? QStringLiteral("ECM1 PID") : QStringLiteral("ECM2 PID"); }

// A name that begins with a DVB table selector is DVB text in that table
// (a zero byte may follow the selector); any other is record text, one byte
// a character.
bool InDvbTable(std::span<const std::uint8_t> name) { return !name.empty() && name[0] != 0 && name[0] < 0x20; }

// A listed name's bytes: its length, not its first zero byte.
std::span<const std::uint8_t> ListedMuxName(const ProgramRecord& r)
{
    const std::span<const std::uint8_t> field(reinterpret_cast<const std::uint8_t*>(r.name), kMaxNameChars);
    return field.first(DvbNameExtent(field));
}

// A program name as a configuration file holds it: DVB text to its last
// byte that is not padding (zeros inside are its own). Record text ends at
// its terminating zero; when that zero lies within the unit's field, the
// field's bytes are kept as a unit listed them (a zero inside included) and
// what lies beyond the field is not the name: it is neither sent nor
// measured against the field.
std::span<const std::uint8_t> FileMuxName(const ProgramRecord& r)
{
    const std::span<const std::uint8_t> field(reinterpret_cast<const std::uint8_t*>(r.name), sizeof r.name);
    // The DVB test comes first because such a name may hold zero bytes of its own; searching for a
    // terminating zero would cut it short.
    if (InDvbTable(field))
        return field.first(DvbNameExtent(field));
    // With no zero in the field, find returns the end and the whole field counts as the name.
    const auto end = std::size_t(std::find(field.begin(), field.end(), 0) - field.begin());
    // A name longer than the unit's field is returned at full length on purpose, so that
    // MuxFileNamesFit can see that it does not fit and refuse the file.
    if (end > std::size_t(kMuxNameBytes))
        return field.first(end);
    const auto unitField = field.first(std::size_t(kMuxNameBytes));
    // Searches backwards for the last byte that is not zero. For the bytes A, B, 0, C followed by
    // zeros the distance to rend is 4, so the inner zero is kept; a field of zeros gives distance
    // 0 and an empty name.
    const auto last = std::find_if(unitField.rbegin(), unitField.rend(), [](std::uint8_t b) { return b != 0; });
    return unitField.first(std::size_t(unitField.rend() - last));
}

QString MuxNameShown(std::span<const std::uint8_t> listed)
{
    return InDvbTable(listed) ? DvbNameShown(listed) : RecordNameShown(listed);
}

// The name bytes an Edit sends: the listed ones while the name is
// untouched, else what was typed in the listed name's kind of text; nullopt,
// told, when its field cannot hold it.
std::optional<std::string> MuxNameOrTell(const QString& typed, std::span<const std::uint8_t> listed, QWidget* parent)
{
    const QString field = CatalogText(MsgId::ProgramName);
    // The listed name decides the kind of text, not the typed one. An empty listed name is in no
    // DVB table, so what is typed over it goes out as record text.
    if (!InDvbTable(listed)) {
        // Record text shows up to its first zero byte; what follows it stays
        // while the shown text does.
        if (typed != RecordNameShown(listed))
            return RecordNameOrTell(typed, field, kMuxNameBytes, parent);
        // Even an untouched name is refused when it is longer than a program write can carry,
        // since MuxProgramWrite would otherwise cut it at 15 bytes.
        if (listed.size() > std::size_t(kMuxNameBytes)) {
            ShowMessage(CatalogFormat(MsgId::FmtFieldDoesNotFit, field), parent);
            return std::nullopt;
        }
        // Returns the listed bytes themselves, not the shown text, so bytes behind an inner zero
        // survive an edit that leaves the name alone.
        return std::string(listed.begin(), listed.end());
    }
    const auto bytes = DvbNameOrTell(typed, field, kMuxNameBytes, listed, parent);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void WarnMux(MsgId id, QWidget* parent)
{
    ShowMessageBox({.text = CatalogText(id), .icon = QMessageBox::Warning, .buttons = QMessageBox::Ok}, parent);
}

// Low byte first, as the program entry wants it: 0x1234 is stored as 34 12. The vector must
// already reach at + 1, since nothing is appended here.
void PutLe16(std::vector<std::uint8_t>& out, std::size_t at, unsigned value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// High byte first: 0x1234 is appended as 12 34. The blocks behind the program entry use this order
// while the entry itself uses PutLe16, so the two helpers are not interchangeable.
void AppendBe16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Closes the children as well as the node, so that opening the node by hand later shows its
// children closed instead of the state they had before.
void CollapseWithDescendants(QTreeWidgetItem* node)
{
    for (int i = 0; i < node->childCount(); ++i)
        CollapseWithDescendants(node->child(i));
    node->setExpanded(false);
}

void ExpandWithDescendants(QTreeWidgetItem* node)
{
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        ExpandWithDescendants(node->child(i));
}

// Gives the tree exactly one top-level item. The other methods reach the channels through
// topLevelItem(0), so this root has to exist before ResetChannelNodes runs. The tree owns the
// item.
QTreeWidget* NewMuxTree(const char* name, const char* rootText)
{
    auto* tree = Named(new QTreeWidget, name);
    tree->setHeaderHidden(true);
    new QTreeWidgetItem(tree, QStringList{QString::fromLatin1(rootText)});
    return tree;
}

// A PID the operator typed; refused above 13 bits instead of cut to another PID.
bool MuxPidFromText(const QString& text, std::uint16_t& pid, QWidget* parent)
{
    // The text is read as hexadecimal: 1FFF passes and 2000 is refused with a message. On refusal
    // pid keeps the value the caller gave it, so callers have to check the result.
    const int value = HexTextToInt(text);
    if (value < 0 || value > kMuxPidMask) {
        ShowMessage(CatalogFormat(MsgId::FmtPidAboveLimit, text.trimmed()), parent);
        return false;
    }
    pid = static_cast<std::uint16_t>(value);
    return true;
}

// Whether the unit read back holds what a load of the file sends: each
// channel's program count and, below it, every program as its write carries
// it (channel 1's with the CA systems), the CA list, the settings, the PID
// pass lists and the block behind 47 43 11. Records and CA systems past
// their counts are memory an earlier read or an older file left, not
// anything the unit holds.
bool HoldsLoadedImage(const MuxConfigImage& file, const MuxConfigImage& unit)
{
    // The program counts are compared before the records, because the loop runs to the sent count
    // and the same number of records must be valid on both sides.
    for (int ch = 1; ch <= kMuxChannels; ++ch) {
        const ProgramTable& sent = (*file.tables)[std::size_t(ch - 1)];
        const ProgramTable& held = (*unit.tables)[std::size_t(ch - 1)];
        if (sent.programCount != held.programCount)
            return false;
        // Compares finished datagrams instead of records, so differences that a write cannot
        // carry, such as PID bits above the thirteenth or padding behind a name, do not count as a
        // failed load.
        for (std::uint32_t i = 0; i < sent.programCount; ++i)
            if (MuxProgramWrite(ch, int(i), MuxProgramFieldsOf(sent.programs[i]), ch == 1 ? &file.outputCa : nullptr) !=
                MuxProgramWrite(ch, int(i), MuxProgramFieldsOf(held.programs[i]), ch == 1 ? &unit.outputCa : nullptr))
                return false;
    }
    const CaSystemList& sentCa = file.outputCa;
    const CaSystemList& heldCa = unit.outputCa;
    // The count is limited to the array's capacity before it is used as a length. The counts
    // themselves are compared first, so the arrays are only looked at when both sides list the
    // same number.
    const auto systems = std::min<std::size_t>(sentCa.count, kMaxCaEntries);
    if (sentCa.count != heldCa.count || !std::equal(sentCa.caSystemId, sentCa.caSystemId + systems, heldCa.caSystemId) ||
        !std::equal(sentCa.caPid, sentCa.caPid + systems, heldCa.caPid))
        return false;
    // Every setting must match exactly, the rate included: no tolerance is applied to it.
    return file.rateMbps == unit.rateMbps && file.streamId == unit.streamId && file.sdt == unit.sdt &&
           file.pidPass == unit.pidPass && file.aux == unit.aux;
}

// Whether every program name of the file fits the 15 bytes of a program
// write; the first that does not is told, naming the field, and nothing is
// sent: a name is never sent cut.
bool MuxFileNamesFit(const MuxConfigImage& image, QWidget* parent)
{
    for (const ProgramTable& table : *image.tables)
        for (std::uint32_t i = 0; i < table.programCount; ++i) {
            // Measures the same bytes that MuxProgramFieldsOf will send, so a name that passes
            // here is not cut later in the write.
            const std::span<const std::uint8_t> name = FileMuxName(table.programs[i]);
            if (name.size() > std::size_t(kMuxNameBytes)) {
                ShowMessage(
                    CatalogFormat(MsgId::FmtFieldDoesNotFit, CatalogText(MsgId::ProgramName) + ' ' + MuxNameShown(name)),
                    parent);
                return false;
            }
        }
    return true;
}

}  // namespace

// Builds command 07 for one program: header, 36-byte entry, program number block and, when ca is
// given, the CA block. The callers pass ca for channel 1 only. It cuts long names and surplus CA
// systems without telling, so callers check both beforehand.
std::vector<std::uint8_t> MuxProgramWrite(int channel, int record, const MuxProgramFields& f, const CaSystemList* ca)
{
    // The zero fill matters: a name shorter than 15 bytes is followed by zeros without further
    // code.
    std::vector<std::uint8_t> datagram(4 + kMuxEntrySize, 0);
    datagram[0] = 0x47;
    datagram[1] = 0x07;
    datagram[2] = static_cast<std::uint8_t>(channel);
    // Records are counted from 0 in the tables but from 1 in this datagram, so record 0 goes out
    // as 1.
    datagram[3] = static_cast<std::uint8_t>(record + 1);
    const std::size_t entry = 4;
    PutLe16(datagram, entry, f.pmtPid);
    PutLe16(datagram, entry + 2, f.pcrPid);
    for (int j = 0; j < kMuxStreamWords; ++j)
        PutLe16(datagram, entry + 4 + 2 * std::size_t(j), f.streamWords[std::size_t(j)]);
    // The name takes bytes 20 to 34 of the entry and the routed byte follows at 35; a sixteenth
    // name byte would land on it.
    const std::size_t nameBytes = std::min<std::size_t>(f.name.size(), kMuxNameBytes);
    std::copy_n(f.name.begin(), nameBytes, datagram.begin() + std::ptrdiff_t(entry + 20));
    datagram[entry + 35] = f.routed;
    datagram.push_back(0xAB);
    // The 02 equals the two bytes of program number that follow, just as the byte behind CA gives
    // the length of the CA systems.
    datagram.push_back(0x02);
    AppendBe16(datagram, f.number);
    if (ca) {
        const int systems = std::min<int>(ca->count, kMuxMaxCaSystems);
        datagram.push_back(0xCA);
        // The length in bytes, not the number of systems: 2 for the system id, 2 for its PID, 1
        // scrambled byte and 2 for the program's own CA PID make 7. Twelve systems give 84, which
        // still fits one byte.
        datagram.push_back(static_cast<std::uint8_t>(7 * systems));
        for (int s = 0; s < systems; ++s) {
            AppendBe16(datagram, ca->caSystemId[s]);
            AppendBe16(datagram, ca->caPid[s]);
            datagram.push_back(f.scrambled[std::size_t(s)]);
            AppendBe16(datagram, f.caPids[std::size_t(s)]);
        }
    }
    return datagram;
}

// Turns a stored record into what a write carries. LoadMuxFile sends its result and
// HoldsLoadedImage compares with it, so a change here alters both what is sent and what counts as
// held.
MuxProgramFields MuxProgramFieldsOf(const ProgramRecord& r)
{
    MuxProgramFields f;
    f.pmtPid = r.pmtPid & kMuxPidMask;
    f.pcrPid = r.pcrPid & kMuxPidMask;
    const int streams = std::min<int>(r.streamCount, kMuxStreamWords);
    // Type in the top three bits, PID below: type 3 with PID 0x0101 gives 0x6000 | 0x0101 =
    // 0x6101. Streams past the eighth have no word and are left out.
    for (int j = 0; j < streams; ++j)
        f.streamWords[std::size_t(j)] = std::uint16_t(unsigned(r.streamTypes[j] & 0x07) << 13 | (r.streamPids[j] & kMuxPidMask));
    const std::span<const std::uint8_t> name = FileMuxName(r);
    f.name.assign(name.begin(), name.end());
    f.routed = r.outputSelection;
    f.number = std::uint16_t(r.programNumber);
    f.scrambled.fill(r.scrambled);  // a stored record keeps one byte for every system
    // The record's own count is limited to the array size, so an excessive count cannot make the
    // copy run past ecmPids.
    std::copy(r.ecmPids, r.ecmPids + std::min<std::size_t>(r.ecmPidCount, kMaxEcmPids), f.caPids.begin());
    return f;
}

// Lays the channels out one behind the other with kMuxRouteSlots bytes each. Slots past a
// channel's program count stay 0, so an unread or empty table reads as a channel with nothing
// routed.
MuxRouteTable BuildMuxRouteTable(const std::array<ProgramTable, kMuxChannels>& tables)
{
    MuxRouteTable route{};
    for (int c = 0; c < kMuxChannels; ++c) {
        const ProgramTable& table = tables[std::size_t(c)];
        for (int j = 0; j < kMuxRouteSlots && std::uint32_t(j) < table.programCount; ++j)
            route[std::size_t(c * kMuxRouteSlots + j)] = table.programs[j].outputSelection;
    }
    return route;
}

QTreeWidgetItem* AddMuxProgramSubtree(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                      const QString& name, int position)
{
    return AddProgramSubtree(parent, image, record, name, position, kMuxProgramLabels);
}

// The filter picks the programs to list: BitBtn3Click passes kAllPrograms for the input tree,
// BitBtn45Click passes 1 for the output tree.
int FillMuxChProgramNodes(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel, int filter)
{
    return FillChProgramNodes(table, channelNode, channel, filter, kMuxProgramLabels, ChannelTextForm::Anew);
}

TfmMuxPage::TfmMuxPage(QWidget* owner)
    : TMainPage(owner),
      tables_(std::make_unique<std::array<ProgramTable, kMuxChannels>>()),
      ch1Scrambled_(std::make_unique<CompactScrambledBytes>())
{
    std::memset(tables_.get(), 0, sizeof(*tables_));
    PageControl8 = Named(new QTabWidget(this), "PageControl8");
    TabSheet31 = Named(new QWidget, "TabSheet31");
    PageControl8->addTab(TabSheet31, QStringLiteral("CH Parameters"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl8);

    TreeView2 = NewMuxTree("TreeView2", "Input Information");
    TreeView3 = NewMuxTree("TreeView3", "Outpu Information");
    ResetChannelNodes(TreeView2);
    ResetChannelNodes(TreeView3);
    BitBtn3 = NamedButton(nullptr, "BitBtn3", "Input");
    BitBtn45 = NamedButton(nullptr, "BitBtn45", "Output");
    BitBtn4 = NamedButton(nullptr, "BitBtn4", "Select");
    BitBtn5 = NamedButton(nullptr, "BitBtn5", "Cancel");
    BitBtn11 = NamedButton(nullptr, "BitBtn11", "Edit");

    const auto layers = [](QRadioButton*& one, const char* n1, QRadioButton*& two, const char* n2,
                           QRadioButton*& three, const char* n3) {
        one = Named(new QRadioButton(QStringLiteral("Layer1")), n1);
        two = Named(new QRadioButton(QStringLiteral("Layer2")), n2);
        three = Named(new QRadioButton(QStringLiteral("Layer3")), n3);
        auto* row = new QHBoxLayout;
        for (QRadioButton* b : {one, two, three})
            row->addWidget(b);
        return row;
    };
    QHBoxLayout* inLayers = layers(RadioButton23, "RadioButton23", RadioButton24, "RadioButton24",
                                   RadioButton26, "RadioButton26");
    QHBoxLayout* outLayers = layers(RadioButton25, "RadioButton25", RadioButton27, "RadioButton27",
                                    RadioButton28, "RadioButton28");

    // Read-only because these edits only display the CA lists that came with a program list;
    // nothing on this page reads them back.
    const auto caEdit = [](const char* name) {
        auto* edit = NamedEdit(nullptr, name);
        edit->setReadOnly(true);
        return edit;
    };
    Edit90 = caEdit("Edit90");
    Edit91 = caEdit("Edit91");
    Edit98 = caEdit("Edit98");
    Edit99 = caEdit("Edit99");
    Edit88 = caEdit("Edit88");
    Edit89 = caEdit("Edit89");
    Edit100 = caEdit("Edit100");
    Edit101 = caEdit("Edit101");
    const auto caGrid = [](QLineEdit* emm1, QLineEdit* id1, QLineEdit* emm2, QLineEdit* id2) {
        auto* grid = new QGridLayout;
        const std::pair<const char*, QLineEdit*> rows[] = {
            {"EMM PID1:0x", emm1}, {"CASystemID1:0x", id1}, {"EMM PID2:0x", emm2}, {"CASystemID2:0x", id2}};
        int r = 0;
        // r runs from 0 to 3 and fills two pairs a row: r = 3 lands in row 1 with its label in
        // column 2 and its edit in column 3.
        for (const auto& [label, edit] : rows) {
            grid->addWidget(new QLabel(QString::fromLatin1(label)), r / 2, (r % 2) * 2);
            grid->addWidget(edit, r / 2, (r % 2) * 2 + 1);
            ++r;
        }
        return grid;
    };

    edtOut2MuxTimeout = NamedEdit(nullptr, "edtOut2MuxTimeout");

    auto* left = new QVBoxLayout;
    left->addWidget(TreeView2, 1);
    left->addLayout(inLayers);
    left->addLayout(caGrid(Edit90, Edit91, Edit98, Edit99));
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton* b : {BitBtn3, BitBtn4, BitBtn45, BitBtn11, BitBtn5})
        middle->addWidget(b);
    middle->addWidget(new QLabel(QStringLiteral("Time Out(Second)")));
    middle->addWidget(edtOut2MuxTimeout);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(TreeView3, 1);
    right->addLayout(outLayers);
    right->addLayout(caGrid(Edit88, Edit89, Edit100, Edit101));
    // The trees, buttons and edits were created without a parent. Putting their layouts into this
    // one, which belongs to TabSheet31, makes them children of that sheet, which then owns them.
    auto* trees = new QHBoxLayout(TabSheet31);
    trees->addLayout(left, 1);
    trees->addLayout(middle);
    trees->addLayout(right, 1);
    // The sheet gets a function instead of a node, so it can ask for the node selected at the time
    // of use and does not keep the one selected at construction.
    TabSheet32 = new MuxRemoteSettings([this] { return Host().SelectedUnit(); }, PageControl8);
    PageControl8->addTab(TabSheet32, QStringLiteral("Remote Setting"));
    // Called between the other addTab calls because the order of those calls is the order of the
    // tabs.
    BuildMonitorSheet();
    TabSheet34 = new MuxNitSheet([this] { return Host().SelectedUnit(); }, PageControl8);
    PageControl8->addTab(TabSheet34, QStringLiteral("NITParameters"));
    TabSheet35 = new MuxPidPassSheet([this] { return Host().SelectedUnit(); }, PageControl8);
    PageControl8->addTab(TabSheet35, QStringLiteral("PID"));
    remoteLooks_ = ShowAsBuiltForAnotherUnit(views_, {.edits = {TabSheet32->Edit18, TabSheet32->Edit19},
                                                      .checks = {TabSheet32->RadioButton67, TabSheet32->RadioButton68},
                                                      .marks = TabSheet32->ReadMarks()});
    // Registered with views_, which FollowSelectedUnit blanks on a change of node, so that rows
    // read from one unit are not left standing for the next.
    pidPassRows_ = views_.Add([this] { TabSheet35->ForgetRows(); });
    TabSheet42 = Named(new QWidget, "TabSheet42");
    PageControl8->addTab(TabSheet42, QStringLiteral("PID Filter"));
    frPidFilter1 = new TfrPidFilter(TabSheet42);
    (new QVBoxLayout(TabSheet42))->addWidget(frPidFilter1);
    // This page writes no PID filter to its unit: Setting is disabled, so a
    // press never looks like a write.
    frPidFilter1->btnWritePidFilterTable->setEnabled(false);
    // Remembers the sheet that is up before the signal is connected. Connecting after the last
    // addTab also keeps InnerPageChanged from running while the page is still being built.
    shownSheet_ = PageControl8->currentWidget();
    ConnectGuarded(PageControl8, &QTabWidget::currentChanged, this, [this](int) { InnerPageChanged(); });

    ConnectGuarded(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    ConnectGuarded(BitBtn45, &QPushButton::clicked, this, [this] { BitBtn45Click(); });
    ConnectGuarded(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    ConnectGuarded(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    ConnectGuarded(BitBtn11, &QPushButton::clicked, this, [this] { BitBtn11Click(); });
    const std::pair<QRadioButton*, std::pair<QTreeWidget*, int>> layerButtons[] = {
        {RadioButton23, {TreeView2, 1}}, {RadioButton24, {TreeView2, 2}}, {RadioButton26, {TreeView2, 3}},
        {RadioButton25, {TreeView3, 1}}, {RadioButton27, {TreeView3, 2}}, {RadioButton28, {TreeView3, 3}}};
    for (const auto& [button, target] : layerButtons) {
        const auto [tree, layer] = target;
        // toggled is also emitted by the button that goes off; without the test on the argument,
        // switching layers would apply the old layer as well as the new one.
        ConnectGuarded(button, &QRadioButton::toggled, this, [this, tree, layer](bool on) {
            if (on)
                ShowLayer(tree, layer);
        });
    }
}

TfmMuxPage::~TfmMuxPage() = default;

void TfmMuxPage::BuildMonitorSheet()
{
    TabSheet33 = Named(new QWidget, "TabSheet33");
    PageControl8->addTab(TabSheet33, QStringLiteral("Realtime Monitor"));
    Chart1 = Named(new TChartView(TabSheet33), "Chart1");
    Series1 = new ChartSeries;
    Series1->setObjectName("Series1");
    Chart1->addSeries(Series1);
    Chart1->setLegendVisible(false);
    const auto readOnly = [](const char* name) {
        auto* edit = NamedEdit(nullptr, name);
        edit->setReadOnly(true);
        return edit;
    };
    edtMulCurPrgNum = readOnly("edtMulCurPrgNum");
    edtMulCurBitRate = readOnly("edtMulCurBitRate");
    edtMulCurMaxBitRate = readOnly("edtMulCurMaxBitRate");
    auto* edits = new QHBoxLayout;
    for (QLineEdit* e : {edtMulCurPrgNum, edtMulCurBitRate, edtMulCurMaxBitRate})
        edits->addWidget(e);
    auto* layout = new QVBoxLayout(TabSheet33);
    layout->addWidget(Chart1, 1);
    layout->addLayout(edits);
    // Created last because it is handed the chart, the series and the three edits, which must
    // exist by then.
    rate_ = std::make_unique<MuxRateMonitor>(
        MuxRateView{Chart1, Series1, edtMulCurPrgNum, edtMulCurBitRate, edtMulCurMaxBitRate},
        MuxRateTabRules{.onlyWhenOnline = false, .hideClears = false});
}

void TfmMuxPage::InnerPageChanged()
{
    QWidget* now = PageControl8->currentWidget();
    // The signal names only the new sheet, so the sheet being left has to come from shownSheet_.
    // The monitor is told that it is hidden only when it really was the one showing.
    if (shownSheet_ == TabSheet33 && now != TabSheet33)
        rate_->Hidden(Host(), *this);
    shownSheet_ = now;
    if (now == TabSheet32)
        TabSheet32->TabSheet32Show();
    if (now == TabSheet33)
        rate_->Shown(Host(), *this);
}

void TfmMuxPage::TimerTick(MainTimer timer)
{
    if (timer == MainTimer::Timer2)
        rate_->Tick(Host().SelectedUnit());
}

void TfmMuxPage::LoadCaptions()
{
    // The timeout is kept in milliseconds and shown in whole seconds; the division drops the rest,
    // so 2500 shows as 2.
    edtOut2MuxTimeout->setText(QString::number(RunningPageTimeouts().out2MuxTimeoutMs / 1000));
}

void TfmMuxPage::RunHook(PageHook hook, const QString& path)
{
    switch (hook) {
    case PageHook::MuxLayersToLayer1:
        PageControl8->setCurrentWidget(TabSheet31);
        FollowSelectedUnit();
        // Checking an already checked button does not redo the layer.
        RadioButton23->setChecked(true);
        RadioButton25->setChecked(true);
        ShowLayer(TreeView2, 1);
        ShowLayer(TreeView3, 1);
        break;
    case PageHook::ReadMuxOutputs: BitBtn45Click(); break;
    case PageHook::ReadMuxPrograms: ReadMuxPrograms(); break;
    case PageHook::ResetMuxOutputs: ResetMuxOutputs(); break;
    case PageHook::SaveMuxFile: SaveMuxFile(path); break;
    case PageHook::LoadMuxFile: LoadMuxFile(path); break;
    case PageHook::UnitReplaced:
    case PageHook::UnitRestarted:
        // Started afresh, as for another unit.
        unitKey_.clear();
        // A key built from an address and port holds at least the colon, so it differs from the
        // cleared one and the state is dropped although the same node is still selected.
        FollowSelectedUnit();
        break;
    default: break;
    }
}

// Brings a tree back to its bare channel nodes. Deleting the old children invalidates every item
// pointer below the root, so callers fetch their nodes after this has run, not before.
void TfmMuxPage::ResetChannelNodes(QTreeWidget* tree)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    qDeleteAll(root->takeChildren());
    for (int c = 1; c <= kMuxChannels; ++c)
        AddTreeNode(CatalogText(MsgId::Ch) + QString::number(c), root, kMuxChannelImage, 0);
}

// Compares the selected node with the one the page's state belongs to and, if they differ, forgets
// lists, CA systems, routes and tree contents. With the same node it does nothing, so calling it
// again costs little and loses nothing.
void TfmMuxPage::FollowSelectedUnit()
{
    const SelectedNode unit = Host().SelectedUnit();
    const std::string key = unit.ip + ':' + std::to_string(unit.port);
    if (key == unitKey_)
        return;
    unitKey_ = key;
    views_.Blank();
    std::memset(tables_.get(), 0, sizeof(*tables_));
    // Clearing these flags is what stops SendRouteChange and BitBtn11Click from working with the
    // zeroed tables until the new unit's lists have been read.
    tableRead_.fill(false);
    inCa_ = {};
    outCa_ = {};
    *ch1Scrambled_ = {};
    route_ = {};
    ClearCaEdits();
    ResetChannelNodes(TreeView2);
    ResetChannelNodes(TreeView3);
}

// length is the number of request bytes in buffer and size is its capacity for the reply. The
// callers take a result above 0 as an answer.
int TfmMuxPage::Request(std::uint8_t* buffer, int size, int length, int timeoutMs)
{
    FollowSelectedUnit();
    const SelectedNode unit = Host().SelectedUnit();
    return UdpRequest(unit.ip, unit.port, buffer, size, length, timeoutMs);
}

void TfmMuxPage::ClearCaEdits()
{
    for (QLineEdit* e : {Edit90, Edit91, Edit98, Edit99, Edit88, Edit89, Edit100, Edit101})
        e->clear();
}

// Shows the first two CA systems at most. With fewer than two listed, the other edits keep their
// text, so a caller that wants them empty has to call ClearCaEdits first.
void TfmMuxPage::ShowCaEdits(const CaSystemList& list, QLineEdit* emm1, QLineEdit* id1, QLineEdit* emm2,
                             QLineEdit* id2)
{
    if (list.count >= 1) {
        emm1->setText(Hex4(list.caPid[0]));
        id1->setText(Hex4(list.caSystemId[0]));
    }
    if (list.count >= 2) {
        emm2->setText(Hex4(list.caPid[1]));
        id2->setText(Hex4(list.caSystemId[1]));
    }
}

void TfmMuxPage::BitBtn3Click()
{
    FollowSelectedUnit();
    ClearCaEdits();
    QTreeWidgetItem* node = TreeView2->currentItem();
    if (!IsChannelNode(node)) {
        WarnMux(MsgId::PleaseSelectChannelNumber, this);
        return;
    }
    const int ch = ChannelNumberOf(node);
    // Emptied before the request, so that a channel that does not answer is not left with the
    // records of an earlier read.
    Table(ch).programCount = 0;
    std::vector<std::uint8_t> buffer(kMuxListBuffer);
    buffer[0] = 0x47;
    buffer[1] = 0x03;
    buffer[2] = static_cast<std::uint8_t>(ch);
    const int n = Request(buffer.data(), kMuxListBuffer, 3, RunningPageTimeouts().out2MuxTimeoutMs);
    if (n >= 1) {
        // The program list starts behind a 3-byte header. A reply of 1 to 3 bytes is still an
        // answer: it gives an empty list, and the channel counts as read.
        const ReplyBytes payload = n > 3 ? ReplyBytes(buffer.data() + 3, std::size_t(n - 3)) : ReplyBytes{};
        ParseCompactProgramList(payload, Table(ch), std::uint32_t(ch), inCa_, ScrambledOf(ch));
        tableRead_[std::size_t(ch - 1)] = true;
        qDeleteAll(node->takeChildren());
        FillMuxChProgramNodes(Table(ch), node, ch, kAllPrograms);
        node->setExpanded(true);
    } else {
        // The emptied table holds nothing of the unit: a route change would
        // take every program of the channel out of the output.
        tableRead_[std::size_t(ch - 1)] = false;
    }
    ShowCaEdits(inCa_, Edit90, Edit91, Edit98, Edit99);
}

// Reads the output list channel by channel and rebuilds the output tree. Route changes, edits,
// saves and loads all use it to bring tables_ and tableRead_ up to date, and it stops at the first
// channel that does not answer.
void TfmMuxPage::BitBtn45Click()
{
    FollowSelectedUnit();
    for (int ch = 1; ch <= kMuxChannels; ++ch) {
        QTreeWidgetItem* node = GetChannelNode(TreeView3, ch);
        // This is the same table that BitBtn3Click fills from the input list, so whichever of the
        // two lists was read last supplies the records for routes and edits.
        Table(ch).programCount = 0;
        std::vector<std::uint8_t> buffer(kMuxListBuffer);
        const int n = RequestChannel(0x08, ch, 0x00, buffer, timings_.outputMs);
        if (n <= 0) {
            // A channel that did not answer holds nothing of this unit, and
            // those behind it were not read in this refresh either: they keep
            // what they show, but it may no longer be the unit's.
            std::fill(tableRead_.begin() + (ch - 1), tableRead_.end(), false);
            break;
        }
        const ReplyBytes payload = n > 3 ? ReplyBytes(buffer.data() + 3, std::size_t(n - 3)) : ReplyBytes{};
        ParseCompactProgramList(payload, Table(ch), std::uint32_t(ch), outCa_, ScrambledOf(ch));
        tableRead_[std::size_t(ch - 1)] = true;
        qDeleteAll(node->takeChildren());
        FillMuxChProgramNodes(Table(ch), node, ch, 1);
        node->setExpanded(true);
    }
    ShowCaEdits(outCa_, Edit88, Edit89, Edit100, Edit101);
    TreeView3->topLevelItem(0)->setExpanded(true);
}

// Sends the routes of all channels with one slot changed. Returns true when the unit gave any
// reply; tables_ is left as it was, and AfterRouteChange reads the new state.
bool TfmMuxPage::SendRouteChange(int channel, int record, std::uint8_t routed)
{
    // A unit may list more programs than a channel has route slots. Without this check such a
    // record would change a slot of the next channel or lie behind the table.
    if (record < 0 || record >= kMuxRouteSlots) {
        ShowMessage(CatalogFormat(MsgId::FmtProgramCannotBeRouted, record + 1, channel, kMuxRouteSlots),
                    this);
        return false;
    }
    if (!std::all_of(tableRead_.begin(), tableRead_.end(), [](bool read) { return read; })) {
        // The table goes out whole: a channel not read from this unit would
        // overwrite its routes with another unit's or with zeros.
        ShowMessage(CatalogText(MsgId::MuxProgramListsNotRead), this);
        return false;
    }
    route_ = BuildMuxRouteTable(*tables_);
    // Channels count from 1 and records from 0: channel 2, record 3 is slot kMuxRouteSlots + 3.
    // The table is rebuilt just before, so all other slots carry what was last read.
    route_[std::size_t((channel - 1) * kMuxRouteSlots + record)] = routed;
    std::vector<std::uint8_t> buffer(kMuxListBuffer);
    buffer[0] = 0x47;
    buffer[1] = 0x06;
    std::copy(route_.begin(), route_.end(), buffer.begin() + 2);
    return Request(buffer.data(), kMuxListBuffer, 2 + int(route_.size()), timings_.routeMs) > 0;
}

void TfmMuxPage::AfterRouteChange(int channel)
{
    std::vector<std::uint8_t> buffer(kMuxListBuffer);
    RequestChannel(0x08, channel, 0x01, buffer, timings_.routeMs);  // its reply says nothing we use
    // The output is read only after this pause, which gives the unit time to apply the change
    // before it is asked for its list.
    WaitPainting(timings_.settleMs);
    BitBtn45Click();
}

// Follows the selected unit before asking for the current item, because a change of node deletes
// the items; an item fetched earlier could be gone. Returns null, after a warning, when no program
// node is selected.
QTreeWidgetItem* TfmMuxPage::SelectedProgram(QTreeWidget* tree)
{
    FollowSelectedUnit();
    QTreeWidgetItem* node = tree->currentItem();
    if (IsProgramNode(node))
        return node;
    WarnMux(MsgId::PleaseSelectProgramNumber, this);
    return nullptr;
}

// Writes the 4-byte request into the caller's buffer, which must hold at least that much, and lets
// the reply overwrite it. The return value is the reply length from Request.
int TfmMuxPage::RequestChannel(std::uint8_t command, int channel, std::uint8_t argument,
                               std::vector<std::uint8_t>& buffer, int timeoutMs)
{
    buffer[0] = 0x47;
    buffer[1] = command;
    buffer[2] = static_cast<std::uint8_t>(channel);
    buffer[3] = argument;
    return Request(buffer.data(), int(buffer.size()), 4, timeoutMs);
}

void TfmMuxPage::BitBtn4Click()
{
    QTreeWidgetItem* node = SelectedProgram(TreeView2);
    if (!node)
        return;
    const int ch = ChannelOfNode(node);
    const int prg = ProgramDataOf(node);
    if (!SendRouteChange(ch, prg, 1))
        return;
    // The mark changes only after the unit has answered, so a request that failed leaves the input
    // tree as it was.
    SetNodeImage(node, kSelectedProgramImage);
    AfterRouteChange(ch);
    // The operator routes a run of programs by pressing "Select" again.
    if (QTreeWidgetItem* next = node->parent()->child(node->parent()->indexOfChild(node) + 1))
        TreeView2->setCurrentItem(next);
    TreeView2->setFocus();
    TreeView2->viewport()->update();
}

void TfmMuxPage::BitBtn5Click()
{
    QTreeWidgetItem* node = SelectedProgram(TreeView3);
    if (!node)
        return;
    // Channel and record are taken out of the node now, because AfterRouteChange rebuilds the
    // output tree and deletes it.
    const int ch = ChannelOfNode(node);
    const int prg = ProgramDataOf(node);
    if (!SendRouteChange(ch, prg, 0))
        return;
    // The input list of this channel may not have been read, in which case there is no node to
    // mark.
    if (QTreeWidgetItem* input = GetPrgNode(TreeView2, ch, prg))
        SetNodeImage(input, kUnselectedProgramImage);
    AfterRouteChange(ch);
    TreeView3->setFocus();
    TreeView2->viewport()->update();
}

void TfmMuxPage::BitBtn11Click()
{
    QTreeWidgetItem* node = SelectedProgram(TreeView3);
    if (!node)
        return;
    const int ch = ChannelOfNode(node);
    const int prg = ProgramDataOf(node);
    // prg indexes the fixed array of records in EditProgram, so a number outside it must stop
    // here.
    if (prg < 0 || prg >= int(kMaxPrograms))
        return;
    if (!tableRead_[std::size_t(ch - 1)]) {
        // The channel's list did not come: the record shown is no reading of the unit.
        ShowMessage(CatalogText(MsgId::ProgramRecordNotRead), this);
        return;
    }
    if (!EditProgram(ch, prg))
        return;
    TreeView3->setFocus();
    // Selection moves up to the channel node first: the refresh that follows deletes the program
    // nodes, while the channel nodes stay.
    TreeView3->setCurrentItem(GetChannelNode(TreeView3, ch));
    BitBtn45Click();
}

// Shows the record in a dialog, checks all that was typed and sends one program write. Any
// refusal, a cancelled dialog or a missing reply returns false, and checks come before the send,
// so a bad field never leads to a partial write.
bool TfmMuxPage::EditProgram(int channel, int record)
{
    // Works on a copy: listedName points into it, and the values compared and sent after the
    // dialog must be the ones the dialog was given.
    const ProgramRecord r = Table(channel).programs[record];
    const int streams = std::min<int>(r.streamCount, kMuxStreamWords);
    const int ecms = std::min<int>(r.ecmPidCount, int(kMaxEcmPids));
    FirstGenProgramTexts texts;
    const std::span<const std::uint8_t> listedName = ListedMuxName(r);
    texts.name = MuxNameShown(listedName);
    texts.number = Hex4(r.programNumber & 0xFFFF);
    texts.pmtPid = Hex4(r.pmtPid);
    texts.pcrPid = Hex4(r.pcrPid);
    if (streams >= 1)
        texts.videoPid = Hex4(r.streamPids[0]);
    // Stream 0 goes to the video field and streams 1 to 7 to audio fields 0 to 6, whatever their
    // types are; the loop that reads the fields back uses the same shift.
    for (int j = 1; j < streams; ++j)
        texts.audioPids[std::size_t(j - 1)] = Hex4(r.streamPids[j]);
    // Each edit is a CA system's: one that lists no ECM PID shows empty.
    for (int e = 0; e < std::min(ecms, 2); ++e)
        if (r.ecmPids[e] != 0)
            texts.ecmPids[std::size_t(e)] = Hex4(r.ecmPids[e]);
    // The dialog changes texts in place, so the ECM texts it started with are kept here to tell
    // later which ones the operator changed.
    const std::array<QString, 2> shownEcms = texts.ecmPids;
    if (!TAboutBox3::Edit(texts, this))
        return false;

    const bool withCa = channel == 1;
    // MuxProgramWrite would drop the systems past the twelfth, so the edit is refused instead of
    // sending a shortened CA list.
    if (withCa && outCa_.count > kMuxMaxCaSystems) {
        ShowMessage(CatalogFormat(MsgId::FmtOutputCaTooMany, outCa_.count, kMuxMaxCaSystems),
                    this);
        return false;
    }
    // The write carries the ECM PIDs of the output's CA systems only: one
    // typed for a system the output does not list would go nowhere.
    const std::size_t carried = withCa ? std::size_t(outCa_.count) : 0;
    // With one CA system on the output, carried is 1 and only the second field is checked; with
    // two or more the loop does not run. On the other channels both fields are checked, since
    // their writes have no CA block.
    for (std::size_t e = carried; e < texts.ecmPids.size(); ++e)
        if (texts.ecmPids[e] != shownEcms[e]) {
            ShowMessage(CatalogFormat(MsgId::FmtEcmPidWithoutCaSystem, MuxEcmField(e)), this);
            return false;
        }
    std::uint16_t pmt = 0, pcr = 0;
    std::array<std::uint16_t, kMuxStreamWords> pids{};
    if (!MuxPidFromText(texts.pmtPid, pmt, this) || !MuxPidFromText(texts.pcrPid, pcr, this) ||
        !MuxPidFromText(texts.videoPid, pids[0], this))
        return false;
    for (int j = 1; j < kMuxStreamWords; ++j)
        if (!MuxPidFromText(texts.audioPids[std::size_t(j - 1)], pids[std::size_t(j)], this))
            return false;
    std::array<std::uint16_t, kMaxEcmPids> caPids{};
    // Starts from the listed ECM PIDs because the dialog shows only the first two; those of
    // further systems go back as they were read.
    std::copy(r.ecmPids, r.ecmPids + ecms, caPids.begin());
    for (std::size_t e = 0; e < texts.ecmPids.size(); ++e)
        if (!MuxPidFromText(texts.ecmPids[e], caPids[e], this))
            return false;
    const int number = HexTextToInt(texts.number);
    if (number < 0 || number > 0xFFFF) {
        ShowMessage(CatalogFormat(MsgId::FmtProgramNumberAboveLimit, texts.number), this);
        return false;
    }

    const auto name = MuxNameOrTell(texts.name, listedName, this);
    if (!name)
        return false;

    MuxProgramFields fields;
    fields.pmtPid = pmt;
    fields.pcrPid = pcr;
    // The dialog edits PIDs, not types: each word takes the typed PID and the record's type at the
    // same position.
    for (int j = 0; j < kMuxStreamWords; ++j)
        fields.streamWords[std::size_t(j)] = std::uint16_t(unsigned(r.streamTypes[j] & 0x07) << 13 | pids[std::size_t(j)]);
    fields.name = *name;
    // The program was picked in the output tree, so the write states it as routed.
    fields.routed = 1;
    fields.number = std::uint16_t(number);
    // Channel 1 keeps one scrambled byte for each CA system beside the table, because a record has
    // room for a single byte. Taking the record's byte here would give all systems the same value.
    fields.scrambled = channel == 1 ? (*ch1Scrambled_)[std::size_t(record)] : ScrambledBySystem{};
    fields.caPids = caPids;
    const std::vector<std::uint8_t> datagram = MuxProgramWrite(channel, record, fields, withCa ? &outCa_ : nullptr);
    FollowSelectedUnit();
    const SelectedNode unit = Host().SelectedUnit();
    std::vector<std::uint8_t> reply(kMuxProgramWriteReply);
    return UdpRequestBuf(unit.ip, unit.port, datagram.data(), int(datagram.size()), reply.data(),
                         kMuxProgramWriteReply, timings_.programWriteMs) >= 1;
}

// Layer 1 leaves the channels visible, layer 2 also their programs, and layer 3 everything. The
// tree is opened fully first and then closed from the wanted level down, so the result does not
// depend on what was open before.
void TfmMuxPage::ShowLayer(QTreeWidget* tree, int layer)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ExpandWithDescendants(root);
    for (int c = 0; layer != 3 && c < root->childCount(); ++c) {
        QTreeWidgetItem* channel = root->child(c);
        if (layer == 1) {
            CollapseWithDescendants(channel);
            continue;
        }
        for (int p = 0; p < channel->childCount(); ++p)
            CollapseWithDescendants(channel->child(p));
    }
    tree->viewport()->update();
}

void TfmMuxPage::ResetMuxOutputs()
{
    FollowSelectedUnit();
    // Clears only the page's copy of the routes. Nothing is written to the unit here, and
    // SendRouteChange builds the table anew before it sends one.
    route_ = {};
    BitBtn45Click();
    for (int ch = 1; ch <= kMuxChannels; ++ch)
        if (QTreeWidgetItem* node = GetChannelNode(TreeView2, ch))
            qDeleteAll(node->takeChildren());
}

void TfmMuxPage::ReadMuxPrograms()
{
    FollowSelectedUnit();
    // The remote load has replaced the unit's programs: the old output nodes go.
    for (int ch = 1; ch <= kMuxChannels; ++ch)
        qDeleteAll(GetChannelNode(TreeView3, ch)->takeChildren());
    // Counts the CA systems placed in the edits over all channels. Once two have been placed,
    // later programs add only their own detail rows and no longer overwrite the edits.
    int shownSystems = 0;
    for (int ch = 1; ch <= kMuxChannels; ++ch) {
        std::vector<std::uint8_t> buffer(kMuxRemoteListBuffer);
        const int n = RequestChannel(0x08, ch, 0x00, buffer, timings_.remoteLoadMs);
        if (n <= 0)
            return;
        // This decoder takes the reply from its first byte, header included, unlike
        // ParseCompactProgramList, which is given the bytes behind the header.
        const CompactOutputList list = ReadCompactOutputList(ReplyBytes(buffer.data(), std::size_t(n)));
        QTreeWidgetItem* input = GetChannelNode(TreeView2, ch);
        QTreeWidgetItem* output = GetChannelNode(TreeView3, ch);
        if (list.announced != 0)
            SetNodeImage(input, kMuxReadImage);
        int routed = 0;
        for (const CompactOutputEntry& e : list.entries) {
            if (!e.routed)
                continue;
            // Counts the routed programs and marks the channel at the first one; a channel with
            // none keeps its plain image and shows a count of 0.
            if (++routed == 1)
                SetNodeImage(output, kMuxReadImage);
            std::array<QString, 2> ecm;
            // CA details belong to channel 1 alone, and the byte of the first CA system decides
            // whether the program counts as scrambled.
            const bool scrambled = ch == 1 && !list.caSystems.empty() && e.scrambled[0] != 0;
            for (std::size_t w = 0; scrambled && w < list.caSystems.size(); ++w) {
                ecm[w] = Hex4(e.ecmPid[w]);
                if (shownSystems >= 2)
                    continue;
                ++shownSystems;
                const QString id = Hex4(list.caSystems[w].systemId);
                const QString emm = Hex4(list.caSystems[w].emmPid);
                // An id of zero is not shown, and the edit keeps its text.
                if (id != QLatin1String("0000"))
                    (w == 0 ? Edit89 : Edit101)->setText(id);
                if (emm != QLatin1String("0000"))
                    (w == 0 ? Edit88 : Edit100)->setText(emm);
            }
            const QString name = QString::fromLatin1(e.name);
            // The text counts programs from 1 while the node's data keeps the position from 0,
            // which ProgramDataOf hands to SendRouteChange and EditProgram.
            QTreeWidgetItem* prg = AddTreeNode(QStringLiteral("Prg%1   %2").arg(e.position + 1).arg(name), output, 0,
                                               e.position);
            const auto detail = [prg](const QString& text) { AddTreeNode(text, prg, 0, 0); };
            detail(QStringLiteral("PrgName:") + name);
            if (e.programNumber != 0)
                detail(QStringLiteral("PrgNumber:0x") + Hex4(e.programNumber));
            if (e.pmtPid != 0)
                detail(QStringLiteral("PmtPid: 0x") + Hex4(e.pmtPid));
            if (e.pcrPid != 0)
                detail(QStringLiteral("PcrPid: 0x") + Hex4(e.pcrPid));
            for (std::size_t w = 0; w < ecm.size(); ++w)
                if (!ecm[w].isEmpty() && ecm[w] != QLatin1String("0000"))
                    detail(QStringLiteral("EcmPid%1: 0x").arg(w + 1) + ecm[w]);
            for (const std::uint16_t word : e.streamWords) {
                const unsigned pid = word & kMuxPidMask;
                // The top three bits give the type: 0x6101 has type 3 and shows as an audio PID
                // 0101, 0x4100 has type 2 and shows as video. Any type from 3 up counts as audio
                // here, and a PID of 0 adds no row.
                if (pid != 0)
                    detail(QLatin1String((word >> 13) >= 3 ? "AudioPid: 0x" : "VideoPid: 0x") + Hex4(pid));
            }
            // Runs once the first routed program has its detail rows, so that program opens with
            // the channel, while the programs added after it stay closed.
            if (routed == 1)
                ExpandWithDescendants(output);
            // The entry's own record, not a number read back from the node text.
            if (list.announced != 0 && input->childCount() > 0)
                if (QTreeWidgetItem* mark = GetPrgNode(TreeView2, ch, e.position))
                    SetNodeImage(mark, kSelectedProgramImage);
        }
        output->setText(0, CatalogText(MsgId::Ch) + QString::number(ch) + QStringLiteral("  PrgNum") +
                               QString::number(routed));
    }
    TreeView3->viewport()->update();
    // Every channel answered: the loaded configuration may carry another version.
    Host().ShowDevVersion();
}

// Sends a request and returns the reply without its first from bytes, at most limit of them: a
// 10-byte reply with from 3 and limit 4 gives bytes 3 to 6. nullopt means no answer, while an
// answer with nothing behind the header gives an empty vector; the callers refuse only the first.
std::optional<std::vector<std::uint8_t>> TfmMuxPage::ReadTail(const std::vector<std::uint8_t>& request,
                                                            std::size_t from, std::size_t limit)
{
    const SelectedNode unit = Host().SelectedUnit();
    constexpr int kMuxFileReply = 32768 + 8;
    std::vector<std::uint8_t> reply(kMuxFileReply);
    const int n = UdpRequestBuf(unit.ip, unit.port, request.data(), int(request.size()), reply.data(), kMuxFileReply,
                                timings_.fileReadMs);
    if (n <= 0)
        return std::nullopt;
    if (std::size_t(n) <= from)
        return std::vector<std::uint8_t>{};
    return std::vector<std::uint8_t>(reply.begin() + std::ptrdiff_t(from),
                                     reply.begin() + std::ptrdiff_t(std::min<std::size_t>(std::size_t(n), from + limit)));
}

// Sends without waiting for a reply and reports nothing to the caller, so LoadMuxFile has to find
// out from the later read whether the data arrived.
void TfmMuxPage::SendOnly(const std::vector<std::uint8_t>& datagram)
{
    const SelectedNode unit = Host().SelectedUnit();
    CUdpSocket socket;
    if (socket.Open(unit.ip, unit.port))
        socket.Send(datagram.data(), int(datagram.size()));
}

// Reads all that a configuration file holds from the unit: output lists, settings, PID pass lists
// and the auxiliary block. The first part that fails sets refusal and returns nullopt, so a partly
// read image is never handed on.
std::optional<MuxConfigImage> TfmMuxPage::ReadMuxImage(QString& refusal)
{
    BitBtn45Click();
    if (!std::all_of(tableRead_.begin(), tableRead_.end(), [](bool read) { return read; })) {
        refusal = CatalogText(MsgId::ProgramListsNotAllReadNotSaved);
        return std::nullopt;
    }
    // The edits' start texts or another unit's values are no settings of this unit.
    const bool rateRead = TabSheet32->BitBtn6Click();
    // All three reads are made before their results are tested, so one that fails does not keep
    // the other settings from being refreshed on the sheet.
    const bool idRead = TabSheet32->BitBtn8Click();
    const bool sdtRead = TabSheet32->BitBtn18Click();
    if (!rateRead || !idRead || !sdtRead) {
        refusal = CatalogText(MsgId::MuxSettingsNotReadNothingSaved);
        return std::nullopt;
    }

    MuxConfigImage image;
    *image.tables = *tables_;
    image.outputCa = outCa_;
    const auto rate = ParseDecimal(TabSheet32->Edit18->text().toStdString());
    if (!rate)
        ThrowNotFloat(TabSheet32->Edit18->text());
    // Relies on ThrowNotFloat leaving the method: rate is used here without a further check.
    image.rateMbps = *rate;
    // The id is kept as its decimal digits read in hexadecimal: the file's own way.
    image.streamId = TypedHexWithin(TabSheet32->Edit19, 0xFFFFFFFFu);
    image.sdt = TabSheet32->SdtByte();
    for (int ch = 1; ch <= kMuxChannels; ++ch) {
        // The reply repeats a 3-byte header before the list, while the auxiliary block below has a
        // 4-byte one, hence the different offsets.
        auto list = ReadTail({0x47, 0x13, std::uint8_t(ch), 0x00}, 3, kMuxConfigPidPassBytes);
        if (!list) {
            refusal = CatalogFormat(MsgId::FmtChNoPidPassNotSaved, ch);
            return std::nullopt;
        }
        image.pidPass[std::size_t(ch - 1)] = std::move(*list);
    }
    auto aux = ReadTail({0x47, 0x43, 0x11, 0x00}, 4, kMuxConfigAuxBytes);
    if (!aux) {
        refusal = CatalogText(MsgId::NoAuxBlockNotSaved);
        return std::nullopt;
    }
    image.aux = std::move(*aux);
    return image;
}

void TfmMuxPage::SaveMuxFile(const QString& path)
{
    QString refusal;
    // The unit is read completely before the file is touched, so a refused save leaves an existing
    // file at that path as it was.
    const std::optional<MuxConfigImage> image = ReadMuxImage(refusal);
    if (!image) {
        ShowMessage(refusal, this);
        return;
    }
    const std::vector<std::uint8_t> file = EncodeMuxConfigFile(*image);
    if (!WriteFileReplacing(path.toStdString(), file.data(), file.size()))
        ShowErrorMessage(CatalogFormat(MsgId::FmtCannotCreateFile, path), this);
}

// Checks the file, replays it to the unit step by step, then reads the unit back and compares.
// Single steps are not checked as they go, so a step that got no answer does not stop the ones
// behind it.
void TfmMuxPage::LoadMuxFile(const QString& path)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path.toStdString(), kMuxConfigFileSize + 1, bytes)) {
        ShowErrorMessage(CatalogFormat(MsgId::FmtCannotOpenFile, path), this);
        return;
    }
    // Everything is checked before the first request: a damaged file sends nothing.
    const auto image = DecodeMuxConfigFile(bytes);
    if (!image) {
        // Another kind of file is passed over; a damaged image stops the load as failed.
        if (HasMuxConfigMagic(bytes))
            throw ConvertError(CatalogFormat(MsgId::FmtFileNotLoaded, path));
        return;
    }
    // A program write has room for twelve systems; more would be cut in MuxProgramWrite, so the
    // file is refused before anything is sent.
    if (image->outputCa.count > kMuxMaxCaSystems) {
        ShowMessage(CatalogFormat(MsgId::FmtFileCaTooMany, image->outputCa.count, kMuxMaxCaSystems),
                    this);
        return;
    }
    if (!MuxFileNamesFit(*image, this))
        return;
    FollowSelectedUnit();
    // The sheet's controls take the file's values first, because the three Click calls below work
    // with what that sheet holds.
    TabSheet32->Edit18->setText(QString::fromStdString(FormatDecimal(image->rateMbps)));
    // Four hexadecimal digits at least, in capitals: an id of 26 shows as 001A. ReadMuxImage reads
    // the same edit as hexadecimal.
    TabSheet32->Edit19->setText(QStringLiteral("%1").arg(image->streamId, 4, 16, QChar('0')).toUpper());
    TabSheet32->ShowSdt(image->sdt);
    TabSheet32->AdoptShownValues();
    TabSheet32->BitBtn7Click();
    TabSheet32->BitBtn9Click();
    TabSheet32->BitBtn19Click();

    const SelectedNode unit = Host().SelectedUnit();
    // Waits for an answer or the timeout, then drops both reply and result; the wait keeps the
    // datagrams from following each other without a pause.
    const auto request = [&unit](const std::vector<std::uint8_t>& datagram, int timeoutMs) {
        std::vector<std::uint8_t> reply(kMuxProgramWriteReply);
        UdpRequestBuf(unit.ip, unit.port, datagram.data(), int(datagram.size()), reply.data(), kMuxProgramWriteReply,
                      timeoutMs);
    };
    // The routes come from the file's own tables, not from tables_, which still hold what was last
    // read from the unit.
    const MuxRouteTable route = BuildMuxRouteTable(*image->tables);
    std::vector<std::uint8_t> routeDatagram{0x47, 0x06};
    routeDatagram.insert(routeDatagram.end(), route.begin(), route.end());
    request(routeDatagram, timings_.routeMs);
    for (int ch = 1; ch <= kMuxChannels; ++ch) {
        const ProgramTable& table = (*image->tables)[std::size_t(ch - 1)];
        // Only records below the program count are sent; those behind it are leftovers and would
        // add programs the file does not list.
        for (std::uint32_t i = 0; i < table.programCount; ++i)
            request(MuxProgramWrite(ch, int(i), MuxProgramFieldsOf(table.programs[i]), ch == 1 ? &image->outputCa : nullptr),
                    timings_.outputMs);
    }
    for (int ch = 1; ch <= kMuxChannels; ++ch)
        request({0x47, 0x08, std::uint8_t(ch), 0x00}, timings_.outputMs);

    // The input tree still shows the lists read before the load, so it is emptied and the operator
    // has to read the inputs again.
    for (int ch = 1; ch <= kMuxChannels; ++ch)
        qDeleteAll(GetChannelNode(TreeView2, ch)->takeChildren());
    BitBtn45Click();
    for (int ch = 1; ch <= kMuxChannels; ++ch) {
        std::vector<std::uint8_t> datagram{0x47, 0x12, std::uint8_t(ch)};
        const auto& list = image->pidPass[std::size_t(ch - 1)];
        AppendBytes(datagram, list);
        SendOnly(datagram);
    }
    TabSheet35->BitBtn16Click();
    // The fourth byte tells the two uses apart: 01 here carries the block to the unit, 00 in
    // ReadMuxImage asks for it.
    std::vector<std::uint8_t> aux{0x47, 0x43, 0x11, 0x01};
    aux.insert(aux.end(), image->aux.begin(), image->aux.end());
    SendOnly(aux);
    frPidFilter1->btnGetPidFilterTable->click();

    // No reply of the replay says the unit took it (the rate, the id, the
    // PID pass lists and the block behind 47 43 11 are not answered at
    // all): only the unit read again as a save reads it shows that it
    // holds the whole file.
    QString refusal;
    const std::optional<MuxConfigImage> held = ReadMuxImage(refusal);
    // A read that failed and a unit that differs end in the same message; the text in refusal is
    // not shown, since it speaks of saving.
    if (!held || !HoldsLoadedImage(*image, *held))
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

}  // namespace vek
