/*
 * Builds device trees in memory or as raw bytes, runs them through the tree file's encoder,
 * decoder and start-up path, and compares the outcome as one line of text per tree. The helpers
 * feed the tests: Rec makes a record, FileOf strings records into a file, FillSample fills the
 * usual six-node tree, and Shape turns a tree back into text. Later tests drive the model alone,
 * with its add, edit and delete rules, monitor updates running beside edits, and the accessors
 * that read the selected node. Tests that write to disk do so in a temporary folder.
 */
#include "shell/tree/DevTreeFile.h"
#include "shell/tree/DeviceTreeModel.h"
#include "shell/tree/DeviceTreeSelection.h"

#include "ShellFiles.h"
#include "shell/app/OperatorFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

using namespace vek;
using namespace vek::test;

namespace {

// The child count is set after Unit() has built the record, so a test can claim a count that the
// records behind it do not honour, such as Rec(100, "P", -3).
DevNodeRecord Rec(std::uint8_t kind, const std::string& name, std::int32_t children = 0,
                  const std::string& ip = "", std::int32_t port = 0)
{
    DevNodeRecord r = DevNodeRecord::Unit(kind, name, ip, port);
    r.childCount = children;
    return r;
}

// The header is 41 bytes: 36 bytes of magic text, a zero at byte 36, and the version in bytes 37
// to 40, low byte first. Version 1 is therefore 01 00 00 00.
std::vector<std::uint8_t> Header(std::uint32_t version = 1)
{
    std::vector<std::uint8_t> b(41, 0);
    // Copies the text without a terminator; the zero at byte 36 comes from the buffer's initial
    // fill. The decoder insists on that zero, so the buffer has to start cleared.
    std::memcpy(b.data(), kDevTreeMagic, 36);
    for (int i = 0; i < 4; ++i)
        b[37 + i] = static_cast<std::uint8_t>(version >> (8 * i));
    return b;
}

// A tree file of the given records in order, with the end record.
std::vector<std::uint8_t> FileOf(const std::vector<DevNodeRecord>& records, bool endRecord = true)
{
    std::vector<std::uint8_t> b = Header();
    for (const DevNodeRecord& r : records) {
        // The writer gets an array of exactly one record, 284 bytes, which is then appended. Five
        // records and the end record make 41 + 6 * 284 = 1745 bytes.
        std::array<std::uint8_t, DevNodeRecord::kSize> raw{};
        ByteWriter out(raw);
        r.encode(out);
        b.insert(b.end(), raw.begin(), raw.end());
    }
    // An end record is 284 zero bytes, so its kind reads as 0, and that kind closes the top-level
    // list. Without it the file simply stops behind its last record.
    if (endRecord)
        b.insert(b.end(), DevNodeRecord::kSize, 0);
    return b;
}

// The tree as "name(children...)" text, images after '#': a compact shape to compare.
std::string ShapeOf(const DeviceTreeModel& tree, const std::vector<DevNodeId>& ids)
{
    std::string s;
    for (DevNodeId id : ids) {
        // The node is used without a check, so the ids must belong to this tree and still be
        // present.
        const auto n = tree.node(id);
        s += n->record.name + "#" + std::to_string(n->image);
        if (!n->children.empty())
            s += "(" + ShapeOf(tree, n->children) + ")";
        s += " ";
    }
    // Every entry leaves a space behind it, the last one too. An empty list has none to take off,
    // and pop_back on an empty string is undefined.
    if (!s.empty())
        s.pop_back();
    return s;
}

std::string Shape(const DeviceTreeModel& tree) { return ShapeOf(tree, tree.topLevel()); }

// North(Enc, Mux) South East(Qam)
void FillSample(DeviceTreeModel& tree)
{
    // Preorder is North, Enc, Mux, South, East, Qam. Tests index records and snapshots 0 to 5 by
    // this order, count on six nodes in total, and need South to stay without children, so a
    // change here reaches many of them.
    const DevNodeId north = tree.addFreqPoint("North");
    tree.addUnit(north, 0x4A, "Enc", "10.0.0.7", 5000);
    tree.addUnit(north, 1, "Mux", "192.168.100.200", 1000);
    tree.addFreqPoint("South");
    const DevNodeId east = tree.addFreqPoint("East");
    tree.addUnit(east, 0x91, "Qam", "10.1.1.1", 2007);
}

}  // namespace

TEST(DevTreeFile, SaveThenLoadGivesTheSameTree)
{
    QTemporaryDir dir;
    DeviceTreeModel tree;
    FillSample(tree);
    // The monitor refined a kind and marked a unit online: the kind is saved,
    // the image is not.
    const DevNodeId mux = tree.children(tree.topLevel()[0])[1];
    // Mux was added with kind 1. After this it has kind 12 and the online image, two values that
    // the file treats differently.
    ASSERT_TRUE(tree.applyIfPresent(mux, {std::uint8_t{12}, kImageOnline}));
    const QString path = DevTreeFilePath(dir.path());
    ASSERT_TRUE(SaveDevTree(tree, path));
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"InfoTree.bin"});
    // Six nodes and the end record are seven records behind the header: 41 + 7 * 284 = 2029 bytes.
    EXPECT_EQ(ReadAll(path).size(), 41u + 7 * 284);

    DeviceTreeModel loaded;
    ASSERT_EQ(LoadDevTree(loaded, path), DevTreeLoad::Loaded);
    EXPECT_EQ(loaded.preorderRecords(), tree.preorderRecords());
    // Mux is back at 48, the image Enc and Qam have as well, although it was online when saved.
    EXPECT_EQ(Shape(loaded), "North#0(Enc#48 Mux#48) South#0 East#0(Qam#48)");
    const auto records = loaded.preorderRecords();
    // Index 2 is Mux in preorder. It carries the refined kind 12, not the 1 it was added with.
    EXPECT_EQ(records[2].kind, 12);
    EXPECT_EQ(records[2].ip, "192.168.100.200");
    EXPECT_EQ(records[2].port, 1000);
    EXPECT_EQ(records[0].childCount, 2);
}

TEST(DevTreeFile, EmptyTreeIsHeaderAndEndRecord)
{
    QTemporaryDir dir;
    DeviceTreeModel tree;
    const QString path = DevTreeFilePath(dir.path());
    ASSERT_TRUE(SaveDevTree(tree, path));
    const auto file = ReadAll(path);
    // The header's 41 bytes plus one end record of 284.
    ASSERT_EQ(file.size(), 325u);
    // Reading the bytes as a C string stops at the first zero, so equality also shows that nothing
    // but the magic text comes before the terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), kDevTreeMagic);
    EXPECT_EQ(file[36], 0);
    EXPECT_EQ(file[37], 1);
    // Covers the three upper bytes of the version and the whole end record.
    EXPECT_TRUE(std::all_of(file.begin() + 38, file.end(), [](std::uint8_t b) { return b == 0; }));

    // Filling the tree first makes the empty result meaningful: loading replaces what the tree
    // held, even when the file brings no node.
    FillSample(tree);
    ASSERT_EQ(LoadDevTree(tree, path), DevTreeLoad::Loaded);
    EXPECT_TRUE(tree.empty());
}

TEST(DevTreeFile, RecordLayoutAndCutFields)
{
    // Both texts are longer than their fields. The name is cut from 300 to 255 characters and the
    // IP from 22 to 18, which leaves one byte in each field for the terminator.
    DevNodeRecord r = DevNodeRecord::Unit(0x4D, std::string(300, 'n'), "1234567890123456789012", 0x01020304);
    EXPECT_EQ(r.name.size(), 255u);
    EXPECT_EQ(r.ip.size(), 18u);
    r.childCount = -1;
    std::array<std::uint8_t, 284> raw{};
    // A pattern other than zero, so that the terminators checked below must have been written by
    // encode and cannot be left over from a cleared buffer.
    raw.fill(0xEE);
    ByteWriter out(raw);
    r.encode(out);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(raw[0], 0x4D);
    EXPECT_EQ(raw[1 + 254], 'n');
    EXPECT_EQ(raw[1 + 255], 0);  // name terminator
    EXPECT_EQ(raw[257 + 17], '8');
    EXPECT_EQ(raw[257 + 18], 0);  // IP terminator
    // The port is stored low byte first: 0x01020304 puts 04 at byte 276 and 01 at byte 279. The
    // child count follows at byte 280, where -1 gives FF.
    EXPECT_EQ(raw[276], 0x04);
    EXPECT_EQ(raw[279], 0x01);
    EXPECT_EQ(raw[280], 0xFF);

    // Fields without terminator read as what the field can hold.
    std::fill(raw.begin() + 1, raw.begin() + 276, 'z');
    // Bytes 1 to 275 now hold 'z', so both terminators are gone and decoding has to stop at the
    // field sizes. The child count lies behind that range and still reads -1.
    ByteReader in(raw);
    const DevNodeRecord back = DevNodeRecord::decode(in);
    EXPECT_EQ(back.name, std::string(255, 'z'));
    EXPECT_EQ(back.ip, std::string(18, 'z'));
    EXPECT_EQ(back.childCount, -1);
}

TEST(DevTreeFile, ForeignFileLeavesTheTreeUnchanged)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    std::vector<std::uint8_t> wrongText = FileOf({Rec(100, "P")});
    wrongText[0] = 'C';
    std::vector<std::uint8_t> noNul = FileOf({Rec(100, "P")});
    noNul[36] = 'X';
    // Twenty bytes end inside the 36-byte magic text, so the comparison must not read beyond what
    // is there.
    std::vector<std::uint8_t> shortMagic = Header();
    shortMagic.resize(20);
    const Case cases[] = {
        {"other text", wrongText},
        {"magic without its NUL", noNul},
        {"shorter than the magic", shortMagic},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceTreeModel tree;
        FillSample(tree);
        EXPECT_EQ(DecodeDevTree(c.file, tree), DevTreeLoad::WrongMagic);
        // The sample's six nodes are still there: a refused magic is found before the tree is
        // touched.
        EXPECT_EQ(tree.size(), 6u);
    }
    DeviceTreeModel tree;
    FillSample(tree);
    QTemporaryDir dir;
    // The folder holds no tree file. That is reported apart from a foreign file, and start-up
    // depends on the difference: only the missing file lets it build from the settings.
    EXPECT_EQ(LoadDevTree(tree, DevTreeFilePath(dir.path())), DevTreeLoad::NotOpened);
    EXPECT_EQ(tree.size(), 6u);
}

TEST(DevTreeFile, DamagedFileKeepsTheNodesReadCompletely)
{
    const std::vector<DevNodeRecord> records = {
        Rec(100, "A", 2), Rec(1, "a1"), Rec(5, "a2"), Rec(100, "B", 1), Rec(3, "b1")};
    struct Case {
        const char* what;
        std::size_t cut;  // bytes of the full file kept
        std::string shape;
    };
    // Five nodes and the end record: 41 + 6 * 284 = 1745 bytes.
    const std::size_t full = 41 + 6 * 284;
    // A record counts only when all its 284 bytes are there. At 1460 bytes b1 lacks one byte and
    // is dropped, while B stays. At 709 bytes A and a1 are complete and a2 has only 100 bytes. A
    // cut inside the version still loads, as an empty tree.
    const Case cases[] = {
        {"whole file", full, "A#0(a1#48 a2#48) B#0(b1#48)"},
        {"no end record", full - 284, "A#0(a1#48 a2#48) B#0(b1#48)"},
        {"last record cut", full - 284 - 1, "A#0(a1#48 a2#48) B#0"},
        {"inside a child list", 41 + 2 * 284 + 100, "A#0(a1#48)"},
        {"header only", 41, ""},
        {"version cut", 39, ""},
    };
    const std::vector<std::uint8_t> file = FileOf(records);
    ASSERT_EQ(file.size(), full);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceTreeModel tree;
        FillSample(tree);
        EXPECT_EQ(DecodeDevTree(std::span(file).first(c.cut), tree), DevTreeLoad::Loaded);
        EXPECT_EQ(Shape(tree), c.shape);
    }
}

TEST(DevTreeFile, HostileCountsAndNestingStayBounded)
{
    struct Case {
        const char* what;
        std::vector<DevNodeRecord> records;
        bool endRecord;
        std::string shape;
    };
    // One frequency point and 20000 units, each claiming the next as its child. The last count is
    // set back to 0 so that the end record is not taken as a child.
    std::vector<DevNodeRecord> chain = {Rec(100, "P", 1)};
    for (int i = 0; i < 20000; ++i)
        chain.push_back(Rec(1, "u", 1));
    chain.back().childCount = 0;
    // A child count is an upper limit, and a negative one means no children, so the next record
    // joins the top level. A record of kind 0 still uses up one place: P claims two children,
    // "zero" takes the first and hands its child c up to P, and d takes the second. Units show
    // image 48 below another node but 0 at the top level.
    const Case cases[] = {
        {"child count far beyond the file", {Rec(100, "P", 0x7FFFFFFF), Rec(1, "a"), Rec(1, "b")},
         false, "P#0(a#48 b#48)"},
        {"negative child count", {Rec(100, "P", -3), Rec(1, "a")}, true, "P#0 a#0"},
        {"units below a unit stay there",
         {Rec(100, "P", 2), Rec(1, "u", 2), Rec(1, "v"), Rec(1, "w"), Rec(1, "x")}, true,
         "P#0(u#48(v#48 w#48) x#48)"},
        {"a nested frequency point stays nested",
         {Rec(100, "P", 3), Rec(1, "u"), Rec(100, "Q", 1), Rec(2, "q"), Rec(1, "z")}, true,
         "P#0(u#48 Q#0(q#48) z#48)"},
        {"children of a top-level unit stay below it",
         {Rec(1, "T", 2), Rec(1, "a"), Rec(1, "b"), Rec(100, "P")}, true, "T#0(a#48 b#48) P#0"},
        {"kind 0 below the top is dropped, its children kept",
         {Rec(100, "P", 2), Rec(0, "zero", 1), Rec(1, "c"), Rec(1, "d")}, true, "P#0(c#48 d#48)"},
        {"top-level kind 0 ends the list", {Rec(100, "P"), Rec(0, "end"), Rec(100, "Q")}, true, "P#0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceTreeModel tree;
        EXPECT_EQ(DecodeDevTree(FileOf(c.records, c.endRecord), tree), DevTreeLoad::Loaded);
        EXPECT_EQ(Shape(tree), c.shape);
    }
    // A chain nested as deep as the file is long: every record kept, the
    // levels below the deepest one joining it.
    DeviceTreeModel tree;
    EXPECT_EQ(DecodeDevTree(FileOf(chain), tree), DevTreeLoad::Loaded);
    // No record is lost to the depth limit: all 20001 are in the tree.
    EXPECT_EQ(tree.size(), chain.size());
    std::size_t deepest = 0;
    for (DevNodeId id : tree.preorder())
        deepest = std::max(deepest, tree.depth(id));
    // The deepest node sits exactly on the last permitted level, so nesting in a file cannot push
    // the tree past kMaxDepth.
    EXPECT_EQ(deepest, DeviceTreeModel::kMaxDepth - 1);
}

TEST(DevTreeFile, NestedShapesSurviveALoadAndASave)
{
    // P(u(v(w)) Q(q)) R: a unit holding units, a frequency point inside one.
    const std::vector<DevNodeRecord> records = {
        Rec(100, "P", 2), Rec(1, "u", 1, "10.0.0.1", 1000), Rec(3, "v", 1, "10.0.0.2", 2000),
        Rec(5, "w", 0, "10.0.0.3", 3000), Rec(100, "Q", 1), Rec(8, "q", 0, "10.0.0.4", 4000),
        Rec(100, "R")};
    const std::vector<std::uint8_t> file = FileOf(records);
    DeviceTreeModel tree;
    ASSERT_EQ(DecodeDevTree(file, tree), DevTreeLoad::Loaded);
    EXPECT_EQ(Shape(tree), "P#0(u#48(v#48(w#48)) Q#0(q#48)) R#0");
    // Comparing bytes covers the child counts, which have to agree with the real children for the
    // nested order to be written back the same.
    EXPECT_EQ(EncodeDevTree(tree), file) << "the same bytes back";
}

TEST(DevTreeFile, AnyVersionIsAccepted)
{
    std::vector<std::uint8_t> file = FileOf({Rec(100, "P")});
    // With the byte at 40 this makes the version 0xFF000007, low byte first; its value has no
    // influence on loading.
    file[37] = 7;
    file[40] = 0xFF;
    DeviceTreeModel tree;
    EXPECT_EQ(DecodeDevTree(file, tree), DevTreeLoad::Loaded);
    EXPECT_EQ(Shape(tree), "P#0");
}

TEST(DevTreeFile, StartUpReadsTheFileOrBuildsFromTheSettings)
{
    SettingsBlock block;
    block.count = 4;
    block.kinds = {1, 100, 5, 0};
    // Entries end with a byte 1. The literals are split because a hex escape takes in every hex
    // digit after it: "\x01" directly followed by "10" would become one different character. The
    // copies below leave out the literal's own terminator.
    const char ips[] = "10.0.0.1\x01" "10.0.0.2\x01" "10.0.0.3\x01";
    const char names[] = "Lone\x01" "Point\x01" "Mux\x01" "Zero\x01";
    std::memcpy(block.ipArea.data(), ips, sizeof ips - 1);
    std::memcpy(block.nameArea.data(), names, sizeof names - 1);
    // Ports are indexed by the entry's place in the list, so this belongs to the third entry, Mux.
    block.ports[2] = 4000;

    QTemporaryDir dir;
    DeviceTreeModel tree;
    EXPECT_EQ(LoadOrBuildDevTree(tree, dir.path(), block), DevTreeLoad::BuiltFromSettings);
    // A unit before any frequency point stays at the top; kind 0 is skipped.
    EXPECT_EQ(Shape(tree), "Lone#48 Point#0(Mux#48)");
    const auto mux = tree.node(tree.children(tree.topLevel()[1])[0]);
    // Addresses are handed out to units only. Lone takes the first, Point takes none, and so Mux,
    // third in the list, gets the second address.
    EXPECT_EQ(mux->record.ip, "10.0.0.2");
    EXPECT_EQ(mux->record.port, 4000);
    EXPECT_EQ(mux->record.kind, 5);

    // The tree file is read from and saved to the same folder.
    ASSERT_TRUE(SaveDevTree(tree, DevTreeFilePath(dir.path())));
    DeviceTreeModel again;
    // An empty settings block shows that these nodes can only have come from the tree file.
    EXPECT_EQ(LoadOrBuildDevTree(again, dir.path(), SettingsBlock{}), DevTreeLoad::Loaded);
    EXPECT_EQ(again.preorderRecords(), tree.preorderRecords());

    // A foreign tree file: empty tree, the settings list is not used.
    WriteAll(DevTreeFilePath(dir.path()), std::vector<std::uint8_t>(400, 'x'));
    DeviceTreeModel foreign;
    EXPECT_EQ(LoadOrBuildDevTree(foreign, dir.path(), block), DevTreeLoad::WrongMagic);
    EXPECT_TRUE(foreign.empty());
}

TEST(DevTreeFile, UnwritableFolderIsReported)
{
    QTemporaryDir dir;
    DeviceTreeModel tree;
    FillSample(tree);
    // Saving does not create the folder; it returns false when the folder is not there.
    EXPECT_FALSE(SaveDevTree(tree, DevTreeFilePath(dir.filePath("missing"))));
}

TEST(DevTreeFile, AFileNotReadWholeIsMovedAsideUntouched)
{
    // P(a1 a2) Q(b1)
    const std::vector<DevNodeRecord> records = {Rec(100, "P", 2), Rec(1, "a1"), Rec(5, "a2"), Rec(100, "Q", 1),
                                                Rec(3, "b1")};
    const std::vector<std::uint8_t> full = FileOf(records);
    // Makes a copy of the sound file with one byte replaced, so that the cases do not affect one
    // another.
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> b = full;
        b[at] = value;
        return b;
    };
    const auto cut = [&](std::size_t size) { return std::vector<std::uint8_t>(full.begin(), full.begin() + size); };
    std::vector<std::uint8_t> longer = full;
    longer.push_back(0);
    std::vector<DevNodeRecord> overCount = records;
    // P now claims everything behind it, so Q becomes its child instead of a second top-level
    // node.
    overCount[0].childCount = 0x7FFFFFFF;
    std::vector<DevNodeRecord> negative = records;
    negative[0].childCount = -1;
    std::vector<DevNodeRecord> endEarly = records;
    // The fourth record, Q, turns into an end record. Reading stops there although b1 and the real
    // end record are still to come.
    endEarly[3].kind = 0;
    constexpr std::size_t kRecord = 284;

    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        bool whole;
        std::string shape;
    };
    // A file is whole only if its counts match the records and the end record is its last byte.
    // Otherwise the nodes that could be read are still loaded, and the file is set aside as well.
    const Case cases[] = {
        {"sound file", full, true, "P#0(a1#48 a2#48) Q#0(b1#48)"},
        {"sound empty tree", FileOf({}), true, ""},
        {"one damaged byte in the magic", changed(5, 'x'), false, ""},
        {"shorter than the header", cut(20), false, ""},
        {"empty file", {}, false, ""},
        {"no end record", cut(full.size() - kRecord), false, "P#0(a1#48 a2#48) Q#0(b1#48)"},
        {"cut inside a record", cut(41 + 2 * kRecord + 100), false, "P#0(a1#48)"},
        {"child count beyond the file", FileOf(overCount), false, "P#0(a1#48 a2#48 Q#0(b1#48))"},
        {"negative child count", FileOf(negative), false, "P#0 a1#0 a2#0 Q#0(b1#48)"},
        {"end record before the last records", FileOf(endEarly), false, "P#0(a1#48 a2#48)"},
        {"a byte after the end record", longer, false, "P#0(a1#48 a2#48) Q#0(b1#48)"},
    };
    // An old device list that an unreadable tree file must not bring back.
    SettingsBlock block;
    block.count = 1;
    block.kinds = {100};
    std::memcpy(block.nameArea.data(), "Old\x01", 4);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = DevTreeFilePath(dir.path());
        WriteAll(path, c.file);
        DeviceTreeModel tree;
        UnreadFile unread;
        LoadOrBuildDevTree(tree, dir.path(), block, &unread);
        // "Old" appears in no expected shape: the settings list is not used while a tree file
        // exists, however damaged it is.
        EXPECT_EQ(Shape(tree), c.shape);
        EXPECT_EQ(unread.found, !c.whole);
        if (c.whole) {
            EXPECT_EQ(FilesIn(dir.path()), QStringList{"InfoTree.bin"});
            EXPECT_EQ(ReadAll(path), c.file);
            continue;
        }
        // The file went aside as it was; the tree file's name is free for a save.
        EXPECT_EQ(unread.path, path);
        const QStringList files = FilesIn(dir.path());
        // Exactly one file remains, so the damaged one was renamed and not copied.
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files[0].startsWith("InfoTree.bin.unreadable-")) << files[0].toStdString();
        EXPECT_EQ(unread.keptAs, dir.filePath(files[0]));
        EXPECT_EQ(ReadAll(unread.keptAs), c.file);
        // Saving the partly read tree creates a new file under the usual name and must leave the
        // kept one as it was.
        ASSERT_TRUE(SaveDevTree(tree, path));
        EXPECT_EQ(ReadAll(unread.keptAs), c.file);
    }
}

TEST(DevTreeFile, AFileSetAsideNeverReplacesAnEarlierOne)
{
    QTemporaryDir dir;
    const QString path = DevTreeFilePath(dir.path());
    // A fixed time for every move makes the names collide on purpose.
    const QDateTime when(QDate(2026, 12, 14), QTime(3, 4, 5));
    QStringList kept;
    for (std::uint8_t b : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
        // The previous round moved the file away, so it has to be written again. Its single byte
        // differs each time, which shows below which content ended up under which name.
        WriteAll(path, {b});
        const auto aside = MoveFileAside(path, "unreadable", when);
        ASSERT_TRUE(aside.has_value());
        kept << QFileInfo(*aside).fileName();
    }
    // The first file takes the plain time stamp; later ones with the same stamp count on from 2.
    EXPECT_EQ(kept, (QStringList{"InfoTree.bin.unreadable-20261214-030405", "InfoTree.bin.unreadable-20261214-030405-2",
                                 "InfoTree.bin.unreadable-20261214-030405-3"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadAll(dir.filePath(kept[i])), std::vector<std::uint8_t>{std::uint8_t(i + 1)});
    EXPECT_FALSE(MoveFileAside(path, "unreadable", when)) << "nothing left to move";
}

TEST(DeviceTreeModel, AddRulesKeepTheShape)
{
    DeviceTreeModel tree;
    // Names are cut to 255 characters when a node is added, the same limit the file's name field
    // has.
    const DevNodeId point = tree.addFreqPoint(std::string(400, 'p'));
    EXPECT_EQ(tree.node(point)->record.name.size(), 255u);
    const auto unit = tree.addUnit(point, 0x4A, "Enc", "10.0.0.1", 5000);
    ASSERT_EQ(unit.result, TreeEditResult::Done);
    EXPECT_EQ(tree.node(unit.id)->image, kImageOffline);

    struct Case {
        const char* what;
        DevNodeId parent;
        std::uint8_t kind;
        TreeEditResult result;
    };
    // Point is a valid parent in three of the cases, so there the kind alone decides the result.
    // In the "no node" case the kind is valid and only the parent is missing.
    const Case cases[] = {
        {"type 6", point, 6, TreeEditResult::RefusedType},
        {"no node", 987654321, 0x4A, TreeEditResult::NoSuchNode},
        {"kind 0", point, 0, TreeEditResult::InvalidKind},
        {"kind 100", point, 100, TreeEditResult::InvalidKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tree.addUnit(c.parent, c.kind, "x", "1.1.1.1", 1).result, c.result);
    }
    // The point and its one unit: none of the refused calls left a node behind.
    EXPECT_EQ(tree.size(), 2u);

    // A unit holds units ("Add Equipment" on a unit), down to the deepest level.
    DevNodeId parent = unit.id;
    // Stops at a parent on the deepest level, where a child would reach kMaxDepth. The next add is
    // therefore the first one to be refused.
    while (tree.depth(parent) + 1 < DeviceTreeModel::kMaxDepth) {
        const auto below = tree.addUnit(parent, 0x4A, "x", "1.1.1.1", 1);
        ASSERT_EQ(below.result, TreeEditResult::Done);
        EXPECT_EQ(tree.node(below.id)->parent, parent);
        parent = below.id;
    }
    EXPECT_EQ(tree.addUnit(parent, 0x4A, "x", "1.1.1.1", 1).result, TreeEditResult::TooDeep);
}

TEST(DeviceTreeModel, EditRules)
{
    DeviceTreeModel tree;
    const DevNodeId point = tree.addFreqPoint("P");
    const DevNodeId unit = tree.addUnit(point, 1, "U", "1.1.1.1", 1000).id;
    ASSERT_TRUE(tree.applyIfPresent(unit, {std::nullopt, kImageOnline}));

    // The address has 20 characters, two more than a record holds, so an edit cuts it just as an
    // add does.
    EXPECT_EQ(tree.editUnit(unit, 0x91, "New", "10.0.0.9123456789012", 6000), TreeEditResult::Done);
    const auto n = tree.node(unit);
    EXPECT_EQ(n->record.kind, 0x91);
    EXPECT_EQ(n->record.ip, "10.0.0.91234567890");  // cut to 18
    EXPECT_EQ(n->record.port, 6000);
    EXPECT_EQ(n->image, kImageOnline);  // the monitor decides the image

    // Kind 100 marks a frequency point. An edit can neither turn a point into a unit nor a unit
    // into a point, and renaming through renameFreqPoint is refused for a unit.
    EXPECT_EQ(tree.editUnit(point, 1, "x", "", 0), TreeEditResult::InvalidKind);
    EXPECT_EQ(tree.editUnit(unit, 100, "x", "", 0), TreeEditResult::InvalidKind);
    EXPECT_EQ(tree.renameFreqPoint(unit, "x"), TreeEditResult::InvalidKind);
    EXPECT_EQ(tree.renameFreqPoint(point, "Renamed"), TreeEditResult::Done);
    EXPECT_EQ(tree.node(point)->record.name, "Renamed");
}

TEST(DeviceTreeModel, DeleteSelectsANeighbour)
{
    DeviceTreeModel tree;
    FillSample(tree);  // North(Enc, Mux) South East(Qam)
    // The ids are taken once, before any removal, and stay good for the remaining nodes throughout
    // the test.
    const auto tops = tree.topLevel();
    const auto north = tree.children(tops[0]);

    EXPECT_EQ(tree.remove(north[1]), north[0]);  // last child: the previous sibling
    EXPECT_EQ(tree.remove(north[0]), kNoDevNode);  // only child: nothing
    // Qam is selected and then its parent East is removed. The selection cannot stay on a node
    // that is gone, so it moves to South, the sibling before East.
    ASSERT_TRUE(tree.select(tree.children(tops[2])[0]));
    EXPECT_EQ(tree.remove(tops[2]), tops[1]);  // the selection went with the subtree
    EXPECT_EQ(tree.selected(), tops[1]);
    ASSERT_TRUE(tree.select(tops[0]));
    EXPECT_EQ(tree.remove(tops[1]), tops[0]);
    EXPECT_EQ(tree.selected(), tops[0]);  // a selection outside the subtree stays
    EXPECT_EQ(tree.remove(tops[0]), kNoDevNode);
    EXPECT_EQ(tree.selected(), kNoDevNode);
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(tree.remove(tops[0]), kNoDevNode);  // already gone
}

TEST(DeviceTreeModel, DeleteTakesTheWholeNestedSubtree)
{
    DeviceTreeModel tree;
    const DevNodeId p = tree.addFreqPoint("P");
    const DevNodeId u = tree.addUnit(p, 1, "u", "10.0.0.1", 1000).id;
    const DevNodeId v = tree.addUnit(u, 3, "v", "10.0.0.2", 2000).id;
    const DevNodeId w = tree.addUnit(v, 5, "w", "10.0.0.3", 3000).id;
    const DevNodeId q = tree.addFreqPoint("Q");
    ASSERT_TRUE(tree.select(w));
    // u is the only child of P, so there is no sibling to select. Its descendants v and w go with
    // it, which leaves P and Q.
    EXPECT_EQ(tree.remove(u), kNoDevNode);
    EXPECT_EQ(tree.size(), 2u) << "no grandchild left behind";
    EXPECT_FALSE(tree.node(w));
    EXPECT_EQ(tree.selected(), kNoDevNode);  // the selection went with the subtree
    EXPECT_EQ(tree.preorder(), (std::vector<DevNodeId>{p, q}));
}

TEST(DeviceTreeModel, MonitorUpdatesReachOnlyLiveNodes)
{
    DeviceTreeModel tree;
    FillSample(tree);
    std::vector<TreeChange> changes;
    // The listener records each change, which lets the test check that a refused update is silent,
    // too.
    tree.setListener([&](const TreeChange& c) { changes.push_back(c); });

    const auto snap = tree.snapshot();
    ASSERT_EQ(snap.size(), 6u);
    EXPECT_EQ(snap[1].ip, "10.0.0.7");
    EXPECT_EQ(snap[1].port, 5000);
    EXPECT_EQ(snap[1].kind, 0x4A);
    EXPECT_EQ(snap[1].image, kImageOffline);
    // Index 5 is Qam, the last of six nodes; index 6 is just past the end and gives no value.
    EXPECT_EQ(tree.snapshotAt(5)->id, snap[5].id);
    EXPECT_FALSE(tree.snapshotAt(6));

    tree.remove(snap[1].id);
    // Removing the node is reported to the listener as well, so the list is emptied before the
    // late update is tried.
    changes.clear();
    EXPECT_FALSE(tree.applyIfPresent(snap[1].id, {std::uint8_t{12}, kImageOnline}));
    EXPECT_TRUE(changes.empty());

    EXPECT_TRUE(tree.applyIfPresent(snap[2].id, {std::uint8_t{12}, kImageStatus50}));
    EXPECT_EQ(tree.node(snap[2].id)->record.kind, 12);
    EXPECT_EQ(tree.node(snap[2].id)->image, kImageStatus50);
    // Kind and image were both changed by one call, and that is reported as one change.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].type, TreeChange::Type::Changed);
    // A frequency point keeps its kind; a unit never takes kind 0 or 100.
    EXPECT_TRUE(tree.applyIfPresent(snap[0].id, {std::uint8_t{12}, std::nullopt}));
    // The call still returns true because the node exists; only the kind is left out.
    EXPECT_EQ(tree.node(snap[0].id)->record.kind, 100);
    EXPECT_TRUE(tree.applyIfPresent(snap[2].id, {std::uint8_t{100}, std::nullopt}));
    EXPECT_TRUE(tree.applyIfPresent(snap[2].id, {std::uint8_t{0}, std::nullopt}));
    EXPECT_EQ(tree.node(snap[2].id)->record.kind, 12);

    // A reloaded tree never reuses an id the monitor may still hold.
    DeviceTreeModel other;
    // Filled by the same calls as the first tree, so an id handed out twice would be likely to
    // show when the old snapshot id is tried below.
    FillSample(other);
    tree.replaceWith(other);
    EXPECT_EQ(changes.back().type, TreeChange::Type::Reset);
    EXPECT_FALSE(tree.applyIfPresent(snap[2].id, {std::nullopt, kImageOnline}));
    // replaceWith takes the nodes over and leaves the source tree empty.
    EXPECT_TRUE(other.empty());
}

TEST(DeviceTreeModel, MonitorAndEditsRunSideBySide)
{
    DeviceTreeModel tree;
    FillSample(tree);
    std::atomic<bool> stop{false};
    std::thread monitor([&] {
        while (!stop) {
            // Works on a snapshot, so a node may be removed between being listed and being
            // updated. applyIfPresent then does nothing for it.
            for (const DevNodeSnapshot& s : tree.snapshot())
                tree.applyIfPresent(s.id, {std::nullopt, s.image == kImageOnline ? kImageOffline
                                                                                 : kImageOnline});
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const DevNodeId p = tree.addFreqPoint("P");
        const DevNodeId u = tree.addUnit(p, 1, "U", "1.1.1.1", 1000).id;
        tree.select(u);
        // Odd rounds remove the unit and then its point. Even rounds remove the point together
        // with its unit, and the second call meets an id that is already gone.
        tree.remove(i % 2 ? u : p);
        tree.remove(p);
    }
    // The thread must be joined before it goes out of scope, or the program is terminated. For
    // that reason nothing between its start and the join may leave the test early.
    stop = true;
    monitor.join();
    // Every round removes both nodes it added, so the sample's six remain.
    EXPECT_EQ(tree.size(), 6u);
}

TEST(DeviceTreeSelection, AccessorsReadTheSelectedNode)
{
    DeviceTreeModel tree;
    FillSample(tree);
    DeviceTreeSelection selection(tree);
    // The accessors without an argument read this global selection. It points to a local object
    // and is reset at the end of the test.
    SetMainSelection(&selection);
    const auto tops = tree.topLevel();
    const auto north = tree.children(tops[0]);

    // With nothing selected the two kind accessors differ: GetSelectedKind gives -1 and GetDevKind
    // gives 0.
    EXPECT_EQ(GetCurDevPort(), -1);
    EXPECT_EQ(GetSelectedKind(&selection), -1);
    EXPECT_EQ(GetDevKind(&selection), 0u);
    EXPECT_EQ(GetDevIp(&selection), "");

    tree.select(tops[0]);
    // A frequency point has a kind but no address, so port and IP read as if nothing were
    // selected.
    EXPECT_EQ(GetDevKind(&selection), 100u);
    EXPECT_EQ(GetCurDevPort(), -1);
    EXPECT_EQ(GetCurDevIp(), "");

    tree.select(north[0]);
    EXPECT_EQ(GetCurDevIp(), "10.0.0.7");
    EXPECT_EQ(GetCurDevPort(), 5000);
    EXPECT_EQ(GetSelectedKind(&selection), 0x4A);

    // Enc is the first child and has no sibling before it, so the next one, Mux, is selected.
    tree.remove(north[0]);  // the sibling is selected and reported
    EXPECT_EQ(GetCurDevIp(), "192.168.100.200");
    EXPECT_EQ(GetCurDevPort(), 1000);
    EXPECT_EQ(GetDevKind(&selection), 1u);
    SetMainSelection(nullptr);
}
