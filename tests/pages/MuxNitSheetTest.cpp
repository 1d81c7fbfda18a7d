// The single-output multiplexer's replacement NIT: the section byte for byte,
// the packets of the send, the shared version counter, the list file and
// the sheet's Send against a unit.
#include "pages/MuxNitSheet.h"

#include "core/Crc32Mpeg2.h"
#include "core/NitListRecords.h"
#include "platform/CatalogText.h"
#include "support/FakeDevice.h"
#include "support/IndependentDvbText.h"
#include "support/ScopedLanguage.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"
#include "widgets/dialogs/TAboutBox4.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// The smallest table, which the other section tests grow or compare against. Frequency counts
// steps of 100 Hz and symbol rate steps of 100 symbols per second, so 4740000 is 474 MHz and 68750
// is 6.875 Msymbol/s, the row the sheet tests type as "474" and "6.875". The network id 1 and the
// name "DTV" must match what an untouched sheet sends, since the Send test compares its datagram
// with a section built from this table.
NitListTable OneRowTable()
{
    NitListTable t;
    t.networkId = 1;
    t.version = 1;
    t.name = "DTV";
    t.cable.push_back({.tsId = 1, .originalNetworkId = 1, .frequency = 4740000, .modulation = 3, .symbolRate = 68750});
    return t;
}

TEST(MuxNitSection, OneRowByteForByteAndItsPackets)
{
    const auto section = BuildMuxNitSection(OneRowTable());
    ASSERT_TRUE(section);
    // The lengths nest and are written out by hand, so a longer name or row changes several bytes.
    // 0x25 is 37: the 33 bytes behind it here plus 4 of CRC. 0x05 covers the name descriptor, and
    // 0x13 is 19 for one row, 6 bytes of head and 13 of descriptor. 0xC3 carries version 1 in bits
    // 1 to 5. The frequency goes as decimal digits, 04 74 00 00, and the symbol rate as seven
    // digits, 00 68 75 0, before a last half byte of zero.
    const Bytes body{0x40, 0xD0, 0x25, 0x00, 0x01, 0xC3, 0x00, 0x00, 0xF0, 0x05, 0x40, 0x03, 'D',  'T',
                     'V',  0xF0, 0x13, 0x00, 0x01, 0x00, 0x01, 0xF0, 0x0D, 0x44, 0x0B, 0x04, 0x74, 0x00,
                     0x00, 0xFF, 0xF1, 0x03, 0x00, 0x68, 0x75, 0x00};
    ASSERT_EQ(section->size(), 40u);
    EXPECT_EQ(Bytes(section->begin(), section->begin() + 36), body);
    // Taken over the literal bytes, not over the built section, so it follows by itself when the
    // body above is edited. The section ends with it, highest byte first.
    const std::uint32_t crc = Crc32Mpeg2(body);
    EXPECT_EQ(Bytes(section->begin() + 36, section->end()),
              (Bytes{std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)}));

    const Bytes datagram = MuxNitDatagram(*section);
    // Two command bytes and five packets of 188 make 942 bytes; padding fills the rest up to 2048.
    // The first packet spends four bytes on its header and one on the zero before the section,
    // which therefore starts at 2 + 4 + 1 = 7.
    ASSERT_EQ(datagram.size(), 2048u);
    EXPECT_EQ(Bytes(datagram.begin(), datagram.begin() + 7), (Bytes{0x47, 0x04, 0x47, 0x40, 0x10, 0x10, 0x00}));
    EXPECT_EQ(Bytes(datagram.begin() + 7, datagram.begin() + 47), *section);
    EXPECT_TRUE(std::all_of(datagram.begin() + 47, datagram.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

TEST(MuxNitSection, FivePacketsHold47RowsAndASixthIsRefused)
{
    NitListTable t = OneRowTable();
    t.cable.assign(47, t.cable[0]);
    // The section is 21 bytes without rows and 19 more for each, so 47 rows make 21 + 893 = 914.
    // Five packets carry 5 * 184 bytes less the one before the section, 919 in all. A 48th row
    // makes 933 and the build returns nothing. A longer network name would lower the number of
    // rows that fit.
    const auto fits = BuildMuxNitSection(t);
    ASSERT_TRUE(fits);
    // Packet i starts at 2 + 188 * i, behind the two command bytes: the second at 190, the fifth
    // at 754.
    const Bytes datagram = MuxNitDatagram(*fits);
    // Packets 2 to 5 go on without the start bit, their counter stepping.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(Bytes(datagram.begin() + 2 + 188 * i, datagram.begin() + 6 + 188 * i),
                  (Bytes{0x47, 0x00, 0x10, std::uint8_t(0x10 + i)}));
    t.cable.push_back(t.cable[0]);
    EXPECT_FALSE(BuildMuxNitSection(t));
}

TEST(NitListRecords, RowsRoundTripThroughTheFileAndDamageIsRefused)
{
    // The rows differ in id length and text lengths, so a reader that assumes fixed widths would
    // not return them equal.
    const std::vector<NitListRecord> rows{{"12", {"1", "474", "6.875", "64QAM"}}, {"3", {"1", "100", "6.9", "256QAM"}}};
    const auto file = EncodeNitListFile(rows);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), kNitListFileSize);
    // "12d1\r\n474\r\n6.875\r\n64QAM\r\nd" and the second row, then "r".
    const std::size_t content = 26 + 24;
    // The length byte counts the closing "r" as well: 50 content bytes give 51. One byte is enough
    // to check only while the rows stay this short.
    EXPECT_EQ((*file)[11], content + 1);
    EXPECT_EQ((*file)[12 + content], 'r');
    EXPECT_EQ(DecodeNitListFile(*file, 4), rows) << "a two-digit first TS id reads back";

    struct Damage {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    // Each entry spoils one thing in an otherwise good file. Content starts at byte 12, so 12 + 5
    // is the LF that ends "12d1", and 12 + content is the end mark. The lambdas may use content
    // without capturing it because it is a constant known at compile time.
    const Damage damages[] = {
        {"short file", [](Bytes& f) { f.pop_back(); }},
        {"no end mark", [](Bytes& f) { std::fill(f.begin() + 12 + content, f.end(), 'x'); }},
        {"line without LF", [](Bytes& f) { f[12 + 5] = 'x'; }},
        {"empty", [](Bytes& f) { std::fill(f.begin(), f.end(), 0); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // A new copy for each case, so that one damage does not hide the next.
        Bytes damaged = *file;
        d.apply(damaged);
        EXPECT_FALSE(DecodeNitListFile(damaged, 4));
    }
    EXPECT_FALSE(DecodeNitListFile(*file, 3)) << "rows of another shape";

    // At most 4,094 content bytes: 163 rows of 25 bytes fit, 164 do not.
    const NitListRecord row{"1", {"1", "474", "6.875", "64QAM"}};
    EXPECT_TRUE(EncodeNitListFile(std::vector<NitListRecord>(163, row)));
    EXPECT_FALSE(EncodeNitListFile(std::vector<NitListRecord>(164, row)));
    // "d" separates the parts of a row in the file, so an id of "1d" could not be told from an id
    // followed by its separator. The encoder refuses it instead of writing a file that reads back
    // differently.
    EXPECT_FALSE(EncodeNitListFile({{"1d", {"1"}}})) << "a separator in a text";
}

class NitSheet : public ::testing::Test {
protected:
    NitSheet()
    {
        sheet.SetSendWait(kAnsweredWaitMs);
        sheet.CheckBox1->click();
    }
    // Enters a row the way an operator does. The answer is queued first, because the click on
    // BitBtn10 opens the dialog and the queued function fills it and presses its button meanwhile.
    // The cast is unchecked: the dialog that opens has to be a TAboutBox4. The texts follow the
    // list's columns, TS id first and modulation last.
    void addRow(const char* ts, const char* onid, const char* mhz, const char* rate, const char* modulation)
    {
        dialogs.answerModal([=](QDialog& d) {
            auto& box = static_cast<TAboutBox4&>(d);
            box.SetTexts({ts, onid, mhz, rate, modulation});
            box.BitBtn1->click();
            return d.result();
        });
        sheet.BitBtn10->click();
    }
    // The newest datagram, or an empty one when nothing arrived, so callers check the size before
    // they index into it.
    Bytes lastSend()
    {
        const auto got = dev.received();
        return got.empty() ? Bytes{} : got.back().bytes;
    }

    FakeDevice dev;
    DialogScript dialogs;
    // Declared last because its node function reads dev: the device is built before the sheet and
    // outlives it.
    MuxNitSheet sheet{[this] { return SelectedNode{true, 2, dev.ip(), dev.port()}; }};
};

TEST_F(NitSheet, SendCarriesThePagesNetworkIdAndTheNextVersionAndReportsTheReply)
{
    EXPECT_FALSE(sheet.BitBtn88->isEnabled());
    addRow("1", "77", "474", "6.875", "64QAM");  // the row's own network id is not sent
    EXPECT_TRUE(sheet.BitBtn88->isEnabled());

    dev.replyTo({0x47, 0x04}, {0x47, 0x04, 0x00});
    sheet.BitBtn88->click();
    const Bytes first = lastSend();
    ASSERT_EQ(first.size(), 2048u);
    NitListTable expected = OneRowTable();
    // Section byte 5 lies at 7 + 5 = 12 of the datagram, with the version in bits 1 to 5. It is
    // copied from the send because the counter is shared and this test cannot know where it
    // stands; the other bytes are still compared.
    expected.version = first[12] >> 1 & 0x1F;
    EXPECT_EQ(Bytes(first.begin() + 7, first.begin() + 47), *BuildMuxNitSection(expected));

    // The answering rule is dropped before silence is set for the same head, so the second send
    // meets no reply. Its version has stepped all the same, and 31 is followed by 0.
    dev.clearRules();
    dev.silentTo({0x47, 0x04});
    sheet.BitBtn88->click();
    const Bytes second = lastSend();
    EXPECT_EQ((second[12] >> 1 & 0x1F), ((first[12] >> 1 & 0x1F) + 1) % 32) << "one counter, stepping each send";
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"NIT Send OK.", "NIT Send Failed."}));
}

TEST_F(NitSheet, SendOutcomesAreToldInTheOperatorsLanguage)
{
    ScopedLanguage chinese(kLanguageChinese);
    addRow("1", "77", "474", "6.875", "64QAM");
    dev.replyTo({0x47, 0x04}, {0x47, 0x04, 0x00});
    sheet.BitBtn88->click();
    // A reply with another command byte counts as a failed send, as silence does in the test
    // above.
    dev.replyTo({0x47, 0x04}, {0x47, 0x05});
    sheet.BitBtn88->click();
    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{QString::fromUtf8("NIT发送成功。"), QString::fromUtf8("NIT发送失败。")}));
}

TEST_F(NitSheet, RowsThisNitCannotCarryAreRefusedBeforeAnything)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::function<void()> fill;
        bool conversion;  // the conversion message rather than a warning of the page
    };
    // Some rows go through the dialog and others straight into the list, which also covers texts
    // the dialog might not pass on. In the list file case the first row is good, so a single bad
    // row has to stop the whole send. The fill functions return nothing, which the ASSERT macros
    // inside them need.
    const Case cases[] = {
        {"QPSK row", [&] { addRow("1", "1", "474", "6.875", "QPSK"); }, false},
        {"48 rows", [&] {
             for (int i = 0; i < 48; ++i)
                 new QTreeWidgetItem(sheet.ListView1, {QString::number(i + 1), "1", "474", "6.875", "64QAM"});
         }, false},
        {"TS id beyond 16 bits", [&] { addRow("70000", "1", "474", "6.875", "64QAM"); }, true},
        {"frequency no number", [&] { new QTreeWidgetItem(sheet.ListView1, {"1", "1", "4x", "6.875", "64QAM"}); }, true},
        // Eight BCD digits carry at most 9999.9999 MHz, seven at most 999.9999 Msymbol/s.
        {"10000 MHz", [&] { addRow("1", "1", "10000", "6.875", "64QAM"); }, false},
        {"1000 Msymbol/s", [&] { addRow("1", "1", "474", "1000", "64QAM"); }, false},
        {"10000 MHz from a list file", [&] {
             const QString path = dir.filePath("wide.bin");
             const auto file = EncodeNitListFile(std::vector<NitListRecord>{{"1", {"1", "474", "6.875", "64QAM"}},
                                                                            {"2", {"1", "10000", "6.875", "64QAM"}}});
             QFile out(path);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write(reinterpret_cast<const char*>(file->data()), qint64(file->size()));
             out.close();
             dialogs.answerFile(path);
             sheet.BitBtn87->click();
             ASSERT_EQ(sheet.ListView1->topLevelItemCount(), 2);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the rows of the case before, which would otherwise decide this one's outcome
        // too.
        sheet.BitBtn89->click();
        c.fill();
        dev.clearReceived();
        const qsizetype asked = dialogs.messages().size();
        sheet.BitBtn88->setEnabled(true);  // rows put in without the dialog leave it off
        sheet.BitBtn88->click();
        // Exactly one message for each refusal, even where 48 rows are involved. The script keeps
        // all earlier messages, hence the count taken beforehand.
        ASSERT_EQ(dialogs.messages().size(), asked + 1);
        EXPECT_EQ(dialogs.messages().back().text.contains("not a valid"), c.conversion);
        EXPECT_TRUE(dev.received().empty());
    }
}

TEST_F(NitSheet, TheNetworkNameGoesOutAsTypedOrIsRefusedWithAWord)
{
    addRow("1", "1", "474", "6.875", "64QAM");
    dev.replyTo({0x47, 0x04}, {0x47, 0x04, 0x00});
    struct Case {
        QString name;
        bool sent;
    };
    const Case cases[] = {
        {"DTV", true},
        {QString::fromUtf8("Télé Sud"), true},
        {QString::fromUtf8("Москва ТВ"), true},
        {QString::fromUtf8("中央电视台"), true},
        {QString(200, QChar(0x0416)), true},   // 201 bytes behind its table selector
        {QString(300, QChar(0x0416)), false},  // more than a descriptor holds in any table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        sheet.Edit314->setText(c.name);
        dev.clearReceived();
        const qsizetype told = dialogs.messages().size();
        sheet.BitBtn88->click();
        if (!c.sent) {
            EXPECT_TRUE(dev.received().empty());
            ASSERT_EQ(dialogs.messages().size(), told + 1);
            // The refusal has to name the field, and the text is looked up in the catalog so the
            // check does not depend on its wording.
            EXPECT_TRUE(dialogs.messages().back().text.contains(CatalogText(MsgId::NetworkName)));
            continue;
        }
        const Bytes sent = lastSend();
        ASSERT_EQ(sent.size(), 2048u);
        // The network name descriptor opens the section's descriptors; a long
        // name runs on past the first packet's head.
        ASSERT_EQ(sent[17], 0x40);
        // Collects the name while stepping over packet headers. The name starts at 19 and the
        // second packet at 190, so a 201-byte name gives 171 bytes up to 189, skips 190 to 193 and
        // takes its last 30 from 194 on. The loop ends on the descriptor's own length byte.
        Bytes name;
        for (std::size_t at = 19; name.size() < sent[18]; ++at)
            if ((at - 2) % 188 >= 4)
                name.push_back(sent[at]);
        EXPECT_EQ(IndependentDvbText(name), std::optional<std::string>(c.name.toStdString()));
    }
}

TEST_F(NitSheet, TheListSavesAndReadsBackAndADamagedFileLeavesItEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nit.bin");
    sheet.BitBtn86->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Data Null"});

    addRow("10", "1", "474", "6.875", "64QAM");
    addRow("11", "1", "482.25", "6.9", "256QAM");
    dialogs.answerFile(path);
    sheet.BitBtn86->click();
    // The size is the same for any number of rows: 12 bytes of head, 4094 for content and one for
    // the end mark.
    ASSERT_EQ(QFile(path).size(), 4107);

    sheet.BitBtn89->click();
    dialogs.answerFile(path);
    sheet.BitBtn87->click();
    ASSERT_EQ(sheet.ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(sheet.ListView1->topLevelItem(1)->text(2), "482.25");
    EXPECT_EQ(sheet.ListView1->topLevelItem(1)->text(4), "256QAM");
    EXPECT_TRUE(sheet.BitBtn88->isEnabled());

    // One byte too many is enough to make the file damaged. The two rows loaded before must go as
    // well, so the operator does not take them for the content of the refused file.
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::Append));
    damaged.write("x");
    damaged.close();
    dialogs.answerFile(path);
    sheet.BitBtn87->click();
    EXPECT_EQ(sheet.ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(dialogs.messageTexts().back(), "To Open File  Failed.");
}

}  // namespace
