/*
 * Turns hand-made program records into tree items and compares the texts a user would read. Each
 * test hangs its nodes in a QTreeWidget of its own, so the widget owns them and no state passes
 * between tests. The first half fixes the wording, number widths and counts of the short program
 * node, the full subtree and the conditional access list. The second half stores names and
 * providers as raw bytes and expects decoded characters, checking listed names against the rows
 * ProgramInfoRows gives the dialog as well.
 */
#include "core/StreamTypeNames.h"
#include "widgets/ItemData.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/ProgramInfo.h"
#include "support/ListedNameCases.h"
#include "support/RecordNameCases.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>

using namespace vek;

namespace {

// The record starts zeroed and counts three streams, the middle one with type 0x00 but a real PID.
// That slot lets a test tell a node that skips type zero from one that lists it.
ProgramRecord Program(std::uint32_t index, const char* name)
{
    ProgramRecord r{};
    r.index = index;
    r.programNumber = 0x0102;
    r.pmtPid = 0x100;
    r.pcrPid = 0x101;
    // strncpy pads a short name with zeros up to kMaxNameChars, but adds no terminator when the
    // name is that long or longer.
    std::strncpy(r.name, name, kMaxNameChars);
    r.streamCount = 3;
    r.streamTypes[0] = 0x02;
    r.streamPids[0] = 0x101;
    r.streamTypes[1] = 0x00;
    r.streamPids[1] = 0x102;
    r.streamTypes[2] = 0x81;
    // A PID below 0x100 shows the two number widths: AddProgramNode writes it as 0x0A,
    // AddProgramSubtree as 0x000A.
    r.streamPids[2] = 0x0A;
    r.serviceType = 1;
    std::strcpy(r.serviceProvider, "Prov");
    r.ecmPidCount = 1;
    r.ecmPids[0] = 0x1FF0;
    return r;
}

// Reads column 0 of the direct children in tree order, so comparing the list checks order and
// count as well as wording.
QStringList ChildTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

}  // namespace

TEST(StreamTypeNames, NamesAndLabelsByType)
{
    // The two functions differ on purpose. 0x01 and 0x02 have separate names but share the label
    // VideoPid, and 0x1B has a name while its label falls back to type:0x1B. 0x24 is unknown to
    // both.
    const struct {
        std::uint8_t type;
        const char* name;
        const char* label;
    } cases[] = {
        {0x01, "MPEG1 Video", "VideoPid"},        {0x02, "MPEG2 Video", "VideoPid"},
        {0x03, "MPEG1 Audio", "AudioPid"},        {0x04, "MPEG2 Audio", "AudioPid"},
        {0x05, "private sections", "private sections"}, {0x06, "pes private", "pes private"},
        {0x1B, "H.264 Video", "type:0x1B"},       {0x81, "AC-3 Audio", "type:0x81"},
        {0x24, "type:0x24", "type:0x24"},         {0x00, "type:0x00", "type:0x00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StreamTypeName(c.type), c.name) << int(c.type);
        EXPECT_EQ(StreamKindLabel(c.type), c.label) << int(c.type);
    }
}

TEST(ProgramDisplay, ProgramNodeSkipsStreamsOfTypeZero)
{
    QTreeWidget tree;
    auto* channel = new QTreeWidgetItem(&tree, {"CH1"});
    // The caption takes its number from the last argument (8) and its name from the text argument,
    // while the node's value is the record's index (7).
    QTreeWidgetItem* node = AddProgramNode(channel, 4, Program(7, "News"), "News", 8);
    EXPECT_EQ(node->text(0), "Program 8 News");
    EXPECT_EQ(NodeValue(node), 7);
    EXPECT_EQ(NodeImage(node), 4);
    EXPECT_EQ(ChildTexts(node), (QStringList{"Prg Num: 0x0102", "Prg Name: News", "PmtPid: 0x0100",
                                             "Pcr_Pid: 0x0101", "MPEG2 Video: 0x101", "AC-3 Audio: 0x0A"}));
}

TEST(ProgramDisplay, SubtreeListsEveryStreamAndEcmPid)
{
    QTreeWidget tree;
    auto* channel = new QTreeWidgetItem(&tree, {"CH1"});
    // An empty caption text leaves "Program 1 " with its trailing blank, while the "Prg Name" line
    // still reads A from the record.
    QTreeWidgetItem* node = AddProgramSubtree(channel, 0, Program(0, "A"), "", 1);
    EXPECT_EQ(node->text(0), "Program 1 ");
    EXPECT_EQ(ChildTexts(node),
              (QStringList{"Prg Num: 0x0102", "Prg Name: A", "PMT PID: 0x0100", "PCR PID: 0x0101",
                           "service type: 0x0001", "service provider: Prov", "MPEG2 Video 0x0101",
                           "type:0x00 0x0102", "AC-3 Audio 0x000A", "ECM PID 0x1FF0"}));
}

TEST(ProgramDisplay, UnterminatedNameAndOversizedCountsStayInTheRecord)
{
    ProgramRecord r = Program(0, "");
    // With each byte of the field set there is no terminator, so the name must be bounded by the
    // field's size and not by a search for zero.
    std::memset(r.name, 'N', sizeof r.name);
    r.streamCount = 200;
    r.ecmPidCount = 200;
    QTreeWidget tree;
    auto* channel = new QTreeWidgetItem(&tree, {"CH1"});
    QTreeWidgetItem* node = AddProgramSubtree(channel, 0, r, ProgramNameText(r), 1);
    EXPECT_EQ(ProgramNameText(r), QString(32, 'N'));
    // Six fixed lines come first, from program number to service provider. The counts of 200 are
    // each limited to 32 entries, and streams of type zero are listed here, which gives 70 lines.
    EXPECT_EQ(node->childCount(), 6 + 32 + 32);
}

TEST(ProgramDisplay, FillProgramTreeCountsWithoutBlankBeforeTheNumber)
{
    ProgramTable table{};
    table.programCount = 3;
    for (std::uint32_t i = 0; i < 3; ++i)
        table.programs[i] = Program(i, "P");
    QTreeWidget tree;
    auto* channel = new QTreeWidgetItem(&tree, {"CH2"});
    EXPECT_EQ(FillProgramTree(table, channel, 2), 3);
    EXPECT_EQ(channel->text(0), "CH2 Program Count3");
    // Captions count from one, so the record at index 2 is Program 3.
    EXPECT_EQ(channel->child(2)->text(0), "Program 3 P");
}

TEST(ProgramDisplay, CaListRowsShowEmmPidThenCaSystemId)
{
    CaSystemList ca{};
    ca.count = 2;
    ca.caPid[0] = 0x1F0;
    ca.caSystemId[0] = 0x0B00;
    ca.caPid[1] = 0x1F1;
    ca.caSystemId[1] = 0x4AEB;
    QTreeWidget view;
    // A row from an earlier list must be gone afterwards: two rows are expected, not three.
    new QTreeWidgetItem(&view, {"old"});
    EXPECT_EQ(ShowCaSystemList(ca, &view), 2);
    ASSERT_EQ(view.topLevelItemCount(), 2);
    EXPECT_EQ(view.topLevelItem(0)->text(0), "01F0");
    EXPECT_EQ(view.topLevelItem(0)->text(1), "0B00");
    EXPECT_EQ(view.topLevelItem(1)->text(1), "4AEB");
}

// A listed name is DVB text: the tree shows it as the program dialog does,
// in its table, whole past a zero byte its table holds.
TEST(ProgramDisplay, TreeShowsListedNamesAsTheDialogDoes)
{
    std::vector<ListedNameCase> cases = ListedNameCases();
    // The length is given because the second byte is zero: built from the literal alone, the
    // string would end after 0x10. Three bytes select the table and seven are letters.
    cases.push_back({"ISO 8859-5 by part number", std::string("\x10\x00\x05\xBD\xDE\xD2\xDE\xE1\xE2\xD8", 10),
                     QStringLiteral("Новости")});
    cases.push_back({"UTF-8", "\x15" + QStringLiteral("Новости").toStdString(), QStringLiteral("Новости")});
    // The literal is split because a hexadecimal escape takes all hex digits that follow, and the
    // letter e is one. In this table the accent byte 0xC2 comes before its letter.
    cases.push_back({"default table", "T\xC2" "el\xC2" "e", QStringLiteral("Télé")});
    // After the selecting byte two bytes remain, and each is shown as one replacement character.
    cases.push_back({"a table not read here", "\x12\xB0\xA1", QString(2, QChar(0xFFFD))});
    for (const ListedNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRecord r = Program(0, "");
        // memcpy carries a zero byte inside the name, where strcpy would stop. The rest of the
        // field is already zero.
        std::memcpy(r.name, c.bytes.data(), c.bytes.size());
        // The dialog's row is asserted first, so a wrong reading there ends the test before the
        // tree is compared with it.
        ASSERT_EQ(ProgramInfoRows(r, ProgramInfoForm::WithProvider)[0].value, c.shown);
        EXPECT_EQ(ProgramNameText(r), c.shown);
        ProgramTable table{};
        table.programCount = 1;
        table.programs[0] = r;
        QTreeWidget tree;
        auto* channel = new QTreeWidgetItem(&tree, {"CH1"});
        FillProgramTree(table, channel, 1);
        ASSERT_EQ(channel->childCount(), 1);
        EXPECT_EQ(channel->child(0)->text(0), "Program 1 " + c.shown);
        EXPECT_TRUE(ChildTexts(channel->child(0)).contains("Prg Name: " + c.shown))
            << ChildTexts(channel->child(0)).join('|').toStdString();
    }
}

// The provider is DVB text: the tree reads it in its table, as the program
// dialog does.
TEST(ProgramDisplay, SubtreeShowsProviderInItsTable)
{
    ProgramRecord r = Program(0, "A");
    // 0x01 selects ISO 8859-5, in which the three bytes after it are the letters Нов.
    std::strcpy(r.serviceProvider, "\x01\xBD\xDE\xD2");
    QTreeWidget tree;
    auto* channel = new QTreeWidgetItem(&tree, {"CH1"});
    QTreeWidgetItem* node = AddProgramSubtree(channel, 0, r, ProgramNameText(r), 1);
    EXPECT_TRUE(ChildTexts(node).contains(QString::fromUtf8("service provider: Нов")))
        << ChildTexts(node).join('|').toStdString();
}

// A remux program name is record text, one byte a character, as its program
// dialog shows it: the node and its "Prg Name" line show the same letters.
TEST(ProgramDisplay, RemuxNodesShowRecordNamesOneByteACharacter)
{
    for (const vek::test::RecordNameCase& c : vek::test::RecordNameCases()) {
        SCOPED_TRACE(c.what);
        MuxProgramNodeData data;
        data.record = vek::test::RecordNamed(c.bytes);
        data.read = true;
        // The record is the only input here, so the 7 in the caption has to come from it.
        EXPECT_EQ(MuxProgramNodeText(data.record), "Program 7 " + c.shown);
        QTreeWidget tree;
        QTreeWidgetItem* node = AddMuxProgramNode(&tree, nullptr, data, MuxRecordLayout::B);
        EXPECT_TRUE(ChildTexts(node).contains("Prg Name: " + c.shown)) << ChildTexts(node).join('|').toStdString();
    }
}
