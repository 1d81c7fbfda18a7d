/*
 * Follows an edit of an output program from the record, through the rows of the dialog, to the
 * write the unit receives. The first tests turn records into rows and back without a page; the
 * others select a program in the output tree, script the answer to the dialog, press Modify and
 * inspect the requests. The common rule is that a write carries the complete record: where it was
 * not read whole, or a text does not convert, nothing goes out and the operator gets a message.
 */
#include "RemuxPageFixture.h"

#include "devices/ipqam/MuxProgramRows.h"
#include "platform/Convert.h"
#include "support/qt/DialogScript.h"
#include "widgets/dialogs/TAboutBox13.h"

#include <QPushButton>

using namespace vek;
using namespace vek::test;

namespace {

MuxProgramRecord TwoStreams()
{
    // The source is left at its default, and the two stream types differ so that one row has a
    // name of its own and the other shows its type number.
    MuxProgramRecord r;
    r.serviceType = 1;
    r.programNumber = 0x65;
    r.pmtPid = 0x100;
    r.pcrPid = 0x101;
    SetMuxText(r.programName, "News");
    SetMuxText(r.serviceName, "Svc");
    r.streamCount = 2;
    r.streams[0] = {0x101, 0x02};
    r.streams[1] = {0x102, 0x1B};
    return r;
}

}  // namespace

TEST(MuxProgramRows, RowsFollowTheLayoutAndReadBackAsHexadecimal)
{
    MuxProgramRecord r = TwoStreams();
    const auto a = MuxProgramInfoRows(r, MuxRecordLayout::A);
    // Six fixed rows and one per stream make 8; layout B lacks the service type row and has 7.
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[0], (ProgramInfoRow{"Program Name", "", "News"}));
    EXPECT_EQ(a[1], (ProgramInfoRow{"service name", "", "Svc"}));
    EXPECT_EQ(a[2], (ProgramInfoRow{"Program Num", "", "0065"}));
    EXPECT_EQ(a[5], (ProgramInfoRow{"service type", "", "0001"}));
    EXPECT_EQ(a[6], (ProgramInfoRow{"VideoPid", "0002", "0101"}));
    EXPECT_EQ(a[7], (ProgramInfoRow{"type:0x1B", "001B", "0102"}));
    EXPECT_EQ(MuxProgramInfoRows(r, MuxRecordLayout::B).size(), 7u) << "no service type row";
    r.streamCount = 0;
    EXPECT_EQ(MuxProgramInfoRows(r, MuxRecordLayout::A).size(), 6u);
    EXPECT_EQ(MuxProgramInfoRows(r, MuxRecordLayout::B).size(), 5u);

    struct Case {
        MuxRecordLayout layout;
        std::uint32_t number;
    };
    // The rows are edited by index in both layouts, which works because the service type row,
    // missing in B, comes after those touched, and back() is the second stream in either. The text
    // 12345 is read as 0x12345; layout A has 16 bits for it and keeps 0x2345.
    for (const Case& c : {Case{MuxRecordLayout::A, 0x2345}, Case{MuxRecordLayout::B, 0x12345}}) {
        MuxProgramRecord edited = TwoStreams();
        auto rows = MuxProgramInfoRows(edited, c.layout);
        rows[0].value = "";
        rows[2].value = "12345";
        rows[3].value = "1ff";
        rows.back().type = "4";
        ReadMuxProgramInfoRows(rows, edited, c.layout);
        // An emptied name row zeroes the whole field, leaving nothing of "News" behind.
        EXPECT_EQ(edited.programName, (std::array<std::uint8_t, kMuxTextSize>{}));
        EXPECT_EQ(edited.programNumber, c.number) << "layout A keeps the low 16 bits";
        EXPECT_EQ(edited.pmtPid, 0x1FFu);
        EXPECT_EQ(edited.streams[1].type, 4u);
        EXPECT_EQ(edited.streamCount, 2u);
    }
}

TEST(MuxProgramRows, TextsThatAreNotBareHexadecimalLeaveTheRecord)
{
    // A prefix, an empty text, a foreign letter, a leading space, and nine digits, one more than
    // 32 bits can hold.
    for (const char* bad : {"0x1FF", "", "1FG", " 1F", "123456789"}) {
        MuxProgramRecord r = TwoStreams();
        auto rows = MuxProgramInfoRows(r, MuxRecordLayout::A);
        // A valid change stands ahead of the bad row. The record must still be equal to the
        // original after the throw, so no field may be stored before every row has converted.
        rows[0].value = "Changed";
        rows[3].value = bad;
        EXPECT_THROW(ReadMuxProgramInfoRows(rows, r, MuxRecordLayout::A), ConvertError) << bad;
        EXPECT_EQ(r, TwoStreams()) << bad;
    }
}

using RemuxEditTest = RemuxPageTest;

TEST_F(RemuxEditTest, ConfirmedEditSendsTheWholeRecordBigEndianAndReadsTheOutputAgain)
{
    SelectSecondOutputProgram();
    DialogScript dialogs;
    // The answer is queued before the click, because the click opens the dialog and does not
    // return until it is closed.
    dialogs.answerModal([](QDialog& d) {
        auto& box = dynamic_cast<TAboutBox13&>(d);
        auto rows = box.Rows();
        EXPECT_EQ(rows.size(), 8u);
        rows[0].value = QString(32, 'N');  // fills the field
        rows[2].value = "12345";
        rows[3].value = "1FF";
        rows[7].type = "1B";
        box.SetRows(rows);
        return int(QDialog::Accepted);
    });
    page->btnModifPrg->click();

    const auto sent = Sent(0x0E);
    ASSERT_EQ(sent.size(), 1u);
    // Six bytes of header and the 328 of the record.
    ASSERT_EQ(sent[0].size(), 334u);
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 6), B({0x47, 0x4A, 0x0E, 1, 1, 2}));
    const Bytes record(sent[0].begin() + 6, sent[0].end());
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 4), B({0, 0, 0, 2})) << "the source goes back as it came";
    // Bytes 8 to 15 hold service type 1, program 0x2345 and PMT 0x1FF. The typed 12345 has lost
    // its leading 1, and the neighbouring service type is not disturbed by it.
    EXPECT_EQ(Bytes(record.begin() + 8, record.begin() + 16), B({0, 1, 0x23, 0x45, 0, 0, 1, 0xFF}));
    EXPECT_EQ(Bytes(record.begin() + 20, record.begin() + 52), Bytes(32, 'N')) << "whole, no terminator";
    EXPECT_EQ(Bytes(record.begin() + 84, record.begin() + 88), B({0, 0, 0, 2}));
    // Entries start at 88 and take 8 bytes, so the second one's type word is at 88 + 8 + 4 = 100.
    EXPECT_EQ(Bytes(record.begin() + 100, record.begin() + 104), B({0, 0, 0, 0x1B}));

    EXPECT_EQ(Sent(0x13).size(), 1u);
    ASSERT_EQ(page->tvOut->topLevelItemCount(), 2);
    // The tree shows what the new read returned, with the number in decimal: 0x2345 is 9029.
    EXPECT_EQ(OutputNode(1)->text(0), "Program 9029 " + QString(32, 'N') + " <-3");
}

TEST_F(RemuxEditTest, CancelOrATextThatIsNotHexadecimalSendsNothing)
{
    SelectSecondOutputProgram();
    const QString before = OutputNode(1)->text(0);
    DialogScript dialogs;
    dialogs.rejectModal();
    page->btnModifPrg->click();
    dialogs.answerModal([](QDialog& d) {
        auto& box = dynamic_cast<TAboutBox13&>(d);
        auto rows = box.Rows();
        rows[3].value = "0x1FF";
        box.SetRows(rows);
        return int(QDialog::Accepted);
    });
    page->btnModifPrg->click();
    // The message shows the text with the 0x put before it for conversion, hence the doubled
    // prefix.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'0x0x1FF' is not a valid integer value"});
    EXPECT_EQ(SentCount(), 0u) << "nothing sent, the output not read again";
    EXPECT_EQ(OutputNode(1)->text(0), before);
}

TEST_F(RemuxEditTest, AProgramWhoseRecordDidNotArriveIsMarkedAndModifySendsNothing)
{
    struct Case {
        const char* what;
        std::size_t carried;  // record bytes behind the echo
    };
    // All three lengths are below the 328 bytes of a record; 327 shows that even one missing byte
    // counts as not read.
    for (const Case& c : {Case{"the echo alone", 0}, Case{"a cut record", 20}, Case{"one byte short", 327}}) {
        SCOPED_TRACE(c.what);
        SelectSecondOutputProgram();
        // Both reads are cut short: the second program of output 1, and the first program of input
        // channel 3. The filler is 0x01, so a record decoded from the part that came would differ
        // from an empty one.
        unit->device().onPrefix(B({0x47, 0x4A, 0x14, 1, 1, 2}), FakeDevice::EchoHead(6, Bytes(c.carried, 0x01)));
        unit->device().onPrefix(B({0x47, 0x4A, 0x17, 1, 3, 1}), FakeDevice::EchoHead(6, Bytes(c.carried, 0x01)));
        page->btnRefreshOut->click();
        page->btnRefreashInputClick();

        QTreeWidgetItem* unread = OutputNode(1);
        EXPECT_EQ(unread->text(0), "Program (not read)") << "no source named, no zeros shown";
        EXPECT_EQ(unread->childCount(), 0);
        EXPECT_EQ(OutputNode(0)->text(0), "Program 1011 CH1 Program 1 <-1") << "its neighbour was read";
        EXPECT_TRUE(Channel(3)->child(0)->text(0).startsWith("Program (not read)"));

        page->tvOut->setCurrentItem(unread);
        // Drops the requests of the two refreshes, so the count below covers the Modify click
        // alone.
        Forget();
        DialogScript dialogs;
        page->btnModifPrg->click();
        EXPECT_EQ(dialogs.messageTexts(),
                  QStringList{"The program's record was not read from the unit: nothing was sent."});
        EXPECT_EQ(SentCount(), 0u);
    }
}

namespace {

// The unit's output record with its stream count at count, as it lists it.
Bytes OutputRecordCounting(std::uint32_t count)
{
    // The count is written straight into the encoded bytes at 84 to 87, most significant first,
    // since a decoded record cannot hold more than 30. For 40 they become 0, 0, 0, 0x28; the
    // entries stay those of the two streams.
    const auto encoded = EncodeMuxProgramRecord(TwoStreams(), MuxRecordLayout::A);
    Bytes record(encoded.begin(), encoded.end());
    for (std::size_t i = 0; i < 4; ++i)
        record[84 + i] = static_cast<std::uint8_t>(count >> (24 - 8 * i));
    return record;
}

}  // namespace

// An untouched Modify of a record whose stream count is more than the record
// holds must send the unit's count, or nothing and say so; never a smaller one.
TEST_F(RemuxEditTest, AnUntouchedModifySendsTheRecordAsTheUnitGaveIt)
{
    struct Case {
        const char* what;
        std::uint32_t count;
    };
    for (const Case& c : {Case{"two streams (control)", 2}, Case{"thirty, a full record (control)", 30},
                          Case{"a count beyond the record", 40}}) {
        SCOPED_TRACE(c.what);
        SelectSecondOutputProgram();
        const Bytes given = OutputRecordCounting(c.count);
        unit->device().onPrefix(B({0x47, 0x4A, 0x14, 1, 1, 2}), FakeDevice::EchoHead(6, given));
        page->btnRefreshOut->click();
        // The node is fetched again after the refresh, so the selection is made on the row built
        // from the prepared record.
        page->tvOut->setCurrentItem(OutputNode(1));
        Forget();
        DialogScript dialogs;
        dialogs.acceptModal();
        page->btnModifPrg->click();
        const auto sent = Sent(0x0E);
        // Sending nothing is accepted only for the count of 40, and only with a message. The
        // counts of 2 and 30 fit the record and must produce a write.
        if (sent.empty()) {
            EXPECT_FALSE(dialogs.messageTexts().isEmpty()) << "nothing sent, and nothing said";
            EXPECT_GT(c.count, 30u) << "a record the page holds whole goes back";
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Bytes(sent[0].begin() + 6, sent[0].end()), given);
    }
}
