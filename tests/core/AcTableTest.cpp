/*
 * Tests the byte forms of a table whose rows are Number, label and hex data, all held as text: the
 * record encoding, its cut into numbered upload datagrams, the joining of downloaded ones, and two
 * file forms. The upload and join tests treat the encoding as plain bytes; what a record is
 * matters just to the codec. The stand-alone scrambler has its own variant: a six-byte head in
 * place of eight, padded pieces, and a list that ends where its Numbers stop counting up. Refused
 * input is expected to give no partial result.
 */
#include "core/AcTable.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vek;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Makes a datagram of the given head bytes followed by dataBytes copies of fill. A different fill
// for each piece lets a test see where that piece ended up after joining.
Bytes Datagram(std::initializer_list<int> head, std::size_t dataBytes, std::uint8_t fill = 0x11)
{
    Bytes d;
    for (int b : head)
        d.push_back(static_cast<std::uint8_t>(b));
    d.insert(d.end(), dataBytes, fill);
    return d;
}

}  // namespace

// A record is Number, label length, label, data length, data, with no count in front and no end
// mark behind: {"0", "AB", "1122"} becomes 00 02 'A' 'B' 02 11 22.
TEST(AcTableCodec, RowsEncodeBackToBackAndDecodeWithUpperCaseData)
{
    const std::vector<AcRow> rows = {{"0", "AB", "1122"}, {"7", "Gold", "a0b1"}};
    const AcTableEncoding enc = EncodeAcTable(rows);
    ASSERT_TRUE(enc.Ok()) << enc.error;
    EXPECT_EQ(enc.bytes, (Bytes{0x00, 0x02, 'A', 'B', 0x02, 0x11, 0x22, 0x07, 0x04, 'G', 'o', 'l', 'd', 0x02,
                                0xA0, 0xB1}));
    const auto back = DecodeAcTable(enc.bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (std::vector<AcRow>{{"0", "AB", "1122"}, {"7", "Gold", "A0B1"}}));
}

TEST(AcTableCodec, DecodingStopsAtAZeroNumberButKeepsEntriesWithoutData)
{
    // The first record's Number 0 is taken; a later 0 ends the table.
    const Bytes enc = {0x00, 0x01, 'X', 0x00, 0x03, 0x01, 'Y', 0x01, 0x55, 0x00, 0x01, 'Z', 0x00};
    // Trace: 00 01 'X' 00 is row 0 without data, 03 01 'Y' 01 55 is row 3, and the next byte is 00
    // in the place of a Number, so 'Z' is not reached.
    const auto rows = DecodeAcTable(enc);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<AcRow>{{"0", "X", ""}, {"3", "Y", "55"}}));
    EXPECT_EQ(DecodeAcTable({}), std::vector<AcRow>{}) << "an empty table has no entries";
}

// The IPQAM unit's list ends at a zero where the next Number would be: what
// lies behind it is zero fill, or records the rows do not show.
TEST(AcTableCodec, ATableIsWholeWhenOnlyZeroFillFollowsItsRecords)
{
    // The field whole separates a table that was read to its real end from one where a non-zero
    // byte lies behind the closing zero. The rows before that zero are returned in both cases, so
    // a caller has to look at whole to notice the difference.
    struct Case {
        const char* what;
        Bytes encoding;
        std::size_t rows;
        bool whole;
    };
    const Case cases[] = {
        {"numbered 0, 1", {0, 1, 'A', 1, 0x11, 1, 1, 'B', 1, 0x22}, 2, true},
        {"zero fill behind", {0, 1, 'A', 1, 0x11, 0, 0, 0}, 1, true},
        {"a record behind a Number 0", {1, 1, 'A', 1, 0x11, 0, 1, 'B', 1, 0x22}, 1, false},
        {"one byte behind the zero", {0, 1, 'A', 1, 0x11, 0, 0, 7}, 1, false},
        {"nothing", {}, 0, true},
    };
    for (const Case& c : cases) {
        const auto read = ReadAcTable(c.encoding);
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(read->rows.size(), c.rows) << c.what;
        EXPECT_EQ(read->whole, c.whole) << c.what;
    }
}

TEST(AcTableCodec, DamagedOrUnencodableTablesAreRefused)
{
    // The label length says 5 and two bytes are left; in the next line the label is empty and the
    // data length says 4 with one byte left. A length is checked against the bytes that remain
    // before it is used.
    EXPECT_FALSE(DecodeAcTable(Bytes{0x01, 0x05, 'A', 'B'})) << "label past the end";
    EXPECT_FALSE(DecodeAcTable(Bytes{0x01, 0x00, 0x04, 0x11})) << "data past the end";

    struct Case {
        const char* what;
        AcRow row;
    };
    // The size limits follow from the one-byte fields: 512 hex digits are 256 bytes, one more than
    // a length byte can hold, and Number 256 would keep just its low byte, 0.
    for (const Case& c : {Case{"Number not an integer", {"1x", "A", "11"}},
                          Case{"empty Number", {"", "A", "11"}},
                          Case{"odd data", {"1", "A", "112"}},
                          Case{"data not hex", {"1", "A", "1G"}},
                          Case{"256 data bytes", {"1", "A", std::string(512, 'F')}},
                          Case{"label over 255 bytes", {"1", std::string(256, 'L'), "11"}},
                          Case{"Number 256 would go out as 0", {"256", "A", "11"}},
                          Case{"negative Number", {"-1", "A", "11"}}}) {
        // The good row comes first on purpose: its bytes may already be encoded when the second
        // row is refused, and they must not be handed out.
        const std::vector<AcRow> rows = {{"0", "ok", "00"}, c.row};
        const AcTableEncoding enc = EncodeAcTable(rows);
        EXPECT_FALSE(enc.Ok()) << c.what;
        EXPECT_TRUE(enc.bytes.empty()) << c.what;
    }
    EXPECT_NE(EncodeAcTable(std::vector<AcRow>{{"1x", "A", "11"}}).error.find("'1x' is not a valid integer value"),
              std::string::npos);
    EXPECT_EQ(EncodeAcTable(std::vector<AcRow>{{"300", "A", "11"}}).error, "'300' is not a Number from 0 to 255");
    // 255 is the largest Number that fits its byte, the accepted neighbour of the refused 256 and
    // 300.
    EXPECT_EQ(EncodeAcTable(std::vector<AcRow>{{"255", "A", "11"}}).bytes, (Bytes{255, 1, 'A', 1, 0x11}));

    // A row costs three bytes besides its label and data: 3 + 255 = 258 here and 3 + 50 = 53 for
    // the row added below, which brings the total to 8051. The 31 rows share Number 1, so the
    // encoder does not refuse duplicates.
    std::vector<AcRow> big(31, {"1", "", std::string(510, 'E')});  // 31 x 258 bytes = 7998
    EXPECT_TRUE(EncodeAcTable(big).Ok());
    big.push_back({"2", "", std::string(100, 'E')});  // 7998 + 53 > 8048
    EXPECT_FALSE(EncodeAcTable(big).Ok());
}

TEST(AcTableUpload, PiecesCarryAThousandBytesAndEndEmptyOnAWholeThousand)
{
    const Bytes header = {0x47, 0x91, 0x1F, 2, 3};
    struct Case {
        std::size_t length;
        std::vector<std::size_t> dataPerPiece;
    };
    // The number of pieces is length / 1000 + 1: 0 and 7 bytes give one piece, 1000 give two and
    // 2500 give three. The last piece is thus always shorter than 1000 bytes, and empty after a
    // whole thousand.
    for (const Case& c : {Case{0, {0}}, Case{7, {7}}, Case{1000, {1000, 0}}, Case{2500, {1000, 1000, 500}}}) {
        Bytes enc(c.length);
        // The pattern repeats after 256 bytes, and 1000 is not a multiple of 256, so two full
        // pieces differ and a swap would show in the joined bytes.
        for (std::size_t i = 0; i < enc.size(); ++i)
            enc[i] = static_cast<std::uint8_t>(i * 7);
        const auto pieces = AcUploadDatagrams(header, enc);
        ASSERT_EQ(pieces.size(), c.dataPerPiece.size()) << c.length;
        Bytes joined;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const Bytes& d = pieces[k];
            // The datagram head is eight bytes: the five header bytes, a zero, the piece number
            // counted from 0, and the number of pieces.
            ASSERT_EQ(d.size(), 8 + c.dataPerPiece[k]) << c.length << " piece " << k;
            EXPECT_EQ(Bytes(d.begin(), d.begin() + 8),
                      (Bytes{0x47, 0x91, 0x1F, 2, 3, 0, std::uint8_t(k), std::uint8_t(pieces.size())}));
            joined.insert(joined.end(), d.begin() + 8, d.end());
        }
        EXPECT_EQ(joined, enc) << "piece k holds bytes 1000k onward";
    }
}

TEST(AcTableDownload, JoinTakesPiecesUntilTheCountOrTheEndMark)
{
    using Step = AcDownloadJoin::Step;
    {
        AcDownloadJoin end;
        EXPECT_EQ(end.Offer(Datagram({0x47, 0x91, 0x1E, 1, 1, 0, 0, 1}, 0)), Step::Complete);
        EXPECT_TRUE(end.Joined().empty()) << "the end mark alone: an empty table";
    }
    {
        // A table of exactly 1000 bytes takes two datagrams. The full piece alone does not
        // complete it; the empty piece 1 of 2 does, and adds no bytes.
        AcDownloadJoin two;
        EXPECT_EQ(two.Offer(Datagram({0x47, 0x91, 0x1E, 1, 1, 0, 0, 2}, 1000)), Step::NeedMore);
        EXPECT_EQ(two.Offer(Datagram({0x47, 0x91, 0x1E, 1, 1, 0, 1, 2}, 0)), Step::Complete);
        EXPECT_EQ(two.Joined().size(), 1000u);
    }
    {
        AcDownloadJoin three;
        three.Offer(Datagram({0x47, 0x91, 0x1E, 1, 1, 0, 0, 3}, 1000, 0x01));
        three.Offer(Datagram({0x47, 0x91, 0x1E, 1, 1, 0, 1, 0}, 1000, 0x02));  // later counts are not read
        EXPECT_EQ(three.Offer(Datagram({0x47, 0x91, 0x1E, 1, 1, 0, 2, 0}, 500, 0x03)), Step::Complete);
        ASSERT_EQ(three.Joined().size(), 2500u);
        // These offsets sit on the seams: 999 is the last byte of piece 0, 1000 the first of piece
        // 1, and 2499 the end of the short piece 2.
        EXPECT_EQ(three.Joined()[999], 0x01);
        EXPECT_EQ(three.Joined()[1000], 0x02);
        EXPECT_EQ(three.Joined()[2499], 0x03);
    }
}

TEST(AcTableDownload, ALostPieceOrAnOverlongTableFailsTheWholeDownload)
{
    using Step = AcDownloadJoin::Step;
    AcDownloadJoin lost;
    lost.Offer(Datagram({0x47, 0x91, 0x1E, 1, 1, 0, 0, 3}, 1000));
    // Missed tells the join that no further datagram will come. With one of three pieces present
    // that is a failure, and Complete stays false.
    EXPECT_EQ(lost.Missed(), Step::Failed);
    EXPECT_FALSE(lost.Complete());

    AcDownloadJoin early;
    early.Offer(Datagram({0x47, 0x91, 0x1E, 1, 1, 0, 0, 3}, 1000));
    // Piece 1 of 3 has to be full, because a later piece follows it; an empty one there would
    // leave a gap of 1000 bytes.
    EXPECT_EQ(early.Offer(Datagram({0x47, 0x91, 0x1E, 1, 1, 0, 1, 3}, 0)), Step::Failed) << "end mark too early";

    AcDownloadJoin shortOne;
    // Three bytes end before the piece number and the count, so there is nothing to join by.
    EXPECT_EQ(shortOne.Offer(Bytes{0x47, 0x91, 0x1E}), Step::Failed);

    AcDownloadJoin nothing;
    EXPECT_EQ(nothing.Missed(), Step::Failed);

    AcDownloadJoin huge;
    Step step = Step::NeedMore;
    // The count announces nine pieces, so without a size limit the ninth would return Complete.
    // The loop stops at the first other step, which must be the refusal.
    for (int k = 0; k < 9 && step == Step::NeedMore; ++k)
        step = huge.Offer(Datagram({0x47, 0x91, 0x1E, 1, 1, 0, k, 9}, 1000));
    EXPECT_EQ(step, Step::Failed) << "over 8005 bytes";
}

// Each piece carries its number (byte 6; byte 4 on the stand-alone
// scrambler): the table is joined by those numbers, a piece that comes again
// is dropped, and a table with a piece missing or out of range is no table.
TEST(AcTableDownload, PiecesJoinByTheirNumberWhateverTheOrderTheyCameIn)
{
    using Step = AcDownloadJoin::Step;
    // The fill is the piece number plus one, so the joined bytes name the piece they came from and
    // no piece looks like zeroed memory.
    const auto piece = [](int k, int count, std::size_t bytes) {
        return Datagram({0x47, 0x91, 0x1E, 1, 1, 0, k, count}, bytes, static_cast<std::uint8_t>(k + 1));
    };
    // The stand-alone head is six bytes, with the piece number in byte 4 and the count in byte 5;
    // kAcStandalonePieces tells the join to look there.
    const auto standalone = [](int k, int count) {
        return Datagram({0x47, 0x70, 0x05, 0, k, count}, 1000, static_cast<std::uint8_t>(k + 1));
    };
    const Bytes p0 = piece(0, 3, 1000), p1 = piece(1, 3, 1000), p2 = piece(2, 3, 500);
    // Same number and count as p1 but one data byte changed. A true repeat may be dropped, while
    // this one contradicts what was taken, and the join cannot know which of the two is right.
    Bytes p1Other = p1;
    p1Other[100] = 0x77;
    Bytes whole(1000, 1);
    whole.insert(whole.end(), 1000, 2);
    whole.insert(whole.end(), 500, 3);
    struct Case {
        const char* what;
        AcPieceLayout layout;
        std::vector<Bytes> datagrams;
        bool waitRunsOut;  // after the datagrams, no more come
        Step last;
        Bytes joined;  // checked when complete
    };
    // Completion depends on the set of numbers and not on which piece arrives last: {p2, p0, p1}
    // completes with p1. With a count of 3 the valid numbers are 0 to 2, so piece 3 fails at once.
    // A repeat does not count towards the total, so {p0, p1, p1} is still waiting when the wait
    // runs out.
    const Case cases[] = {
        {"in order", {}, {p0, p1, p2}, false, Step::Complete, whole},
        {"a piece repeated", {}, {p0, p1, p1, p2}, false, Step::Complete, whole},
        {"two pieces swapped", {}, {p1, p0, p2}, false, Step::Complete, whole},
        {"the last first", {}, {p2, p0, p1}, false, Step::Complete, whole},
        {"a piece missing", {}, {p0, p2}, true, Step::Failed, {}},
        {"a repeat in place of the missing piece", {}, {p0, p1, p1}, true, Step::Failed, {}},
        {"another piece under a number already taken", {}, {p0, p1, p1Other}, false, Step::Failed, {}},
        {"a number beyond the count", {}, {p0, piece(3, 3, 10)}, false, Step::Failed, {}},
        {"the empty last piece of a 1000-byte table first", {}, {piece(1, 2, 0), piece(0, 2, 1000)}, false,
         Step::Complete, Bytes(1000, 1)},
        {"an empty piece before the last", {}, {piece(0, 3, 1000), piece(1, 3, 0)}, false, Step::Failed, {}},
        {"stand-alone: swapped", kAcStandalonePieces, {standalone(1, 2), standalone(0, 2)}, false, Step::Complete,
         [] {
             Bytes b(1000, 1);
             b.insert(b.end(), 1000, 2);
             return b;
         }()},
        {"stand-alone: a piece repeated, the other missing", kAcStandalonePieces,
         {standalone(0, 2), standalone(0, 2)}, true, Step::Failed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AcDownloadJoin join(c.layout);
        Step step = Step::NeedMore;
        // Offering stops at the first final step, so a case that fails or completes early is not
        // fed its remaining datagrams.
        for (std::size_t i = 0; i < c.datagrams.size() && step == Step::NeedMore; ++i)
            step = join.Offer(c.datagrams[i]);
        if (c.waitRunsOut)
            step = join.Missed();
        ASSERT_EQ(step, c.last);
        if (step == Step::Complete) {
            EXPECT_EQ(join.Joined(), c.joined);
        }
    }
}

TEST(AcTableFile, CurrentFormRoundTripsRowsWithTheirNumbers)
{
    // The numbers have gaps and the data has mixed case: unlike the byte encoding, the file has to
    // return the text of each row unchanged.
    const std::vector<AcRow> rows = {{"0", "AB", "1122"}, {"5", "Card d", "dd0F"}, {"9", "x", "00"}};
    const Bytes file = WriteAcTableFile(rows);
    // 41 bytes are the fixed front part: 36 characters of magic, their zero byte, and the row
    // count in four bytes, low byte first.
    ASSERT_GE(file.size(), 41u);
    EXPECT_EQ(std::memcmp(file.data(), "0229ADD6-266C-4D4B-A1EC-8FCC586CE2BE", 37), 0) << "magic and its zero byte";
    EXPECT_EQ(Bytes(file.begin() + 37, file.begin() + 41), (Bytes{3, 0, 0, 0}));
    EXPECT_EQ(Bytes(file.begin() + 41, file.begin() + 50), (Bytes{1, 0, 0, 0, '0', 10, 0, 0, 0}));
    const AcTableFileRead back = ReadAcTableFile(file);
    EXPECT_TRUE(back.error.empty()) << back.error;
    EXPECT_EQ(back.rows, rows);
}

TEST(AcTableFile, OlderImageIsReadRowByRow)
{
    // Byte 0 holds the type and the text starts at byte 5. A row reads Number, 'd', label, line
    // end, data, line end, and a further 'd' leads to the next Number; an 'r' in that place ends
    // the table. So "12dCard" is Number 12 with label Card.
    Bytes image(kAcOldImageSize, 0);
    image[0] = 6;
    const std::string rows = "0dAB\r\n1122\r\nd12dCard\r\nDD0f\r\ndr";
    std::copy(rows.begin(), rows.end(), image.begin() + 5);
    const AcTableFileRead read = ReadAcTableFile(image);
    EXPECT_TRUE(read.error.empty()) << read.error;
    EXPECT_EQ(read.rows, (std::vector<AcRow>{{"0", "AB", "1122"}, {"12", "Card", "DD0f"}}));
}

TEST(AcTableFile, DamagedFilesGiveTheirMessageAndNoRows)
{
    Bytes good(kAcOldImageSize, 0);
    good[0] = 6;
    const std::string rows = "0dAB\r\n11\r\ndr";
    std::copy(rows.begin(), rows.end(), good.begin() + 5);

    // Changes a copy, so each damaged image differs from the valid one in a single byte and the
    // expected message can be put down to that byte.
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    Bytes current = WriteAcTableFile(std::vector<AcRow>{{"0", "AB", "11"}, {"1", "CD", "22"}});
    struct Case {
        const char* what;
        Bytes file;
        const char* error;
    };
    // Bytes 5 and 6 are the first row's Number and its 'd'; spoiling them is reported as a wrong
    // type, not as a damaged file. The end mark is the last character of the text, at 5 + 12 - 1 =
    // 16.
    const Case cases[] = {
        {"empty file", {}, "File Error"},
        {"older image cut short", Bytes(good.begin(), good.begin() + 100), "File Error"},
        {"type not 6", with([](Bytes& b) { b[0] = 5; }), "File Type Error"},
        {"byte 5 zero", with([](Bytes& b) { b[5] = 0; }), "File Type Error"},
        {"byte 6 not d", with([](Bytes& b) { b[6] = 'x'; }), "File Type Error"},
        {"no end mark", with([&](Bytes& b) { b[5 + rows.size() - 1] = 'q'; }), "File Error"},
        {"current form ends inside its rows", Bytes(current.begin(), current.end() - 3), "File Error"},
    };
    for (const Case& c : cases) {
        const AcTableFileRead read = ReadAcTableFile(c.file);
        EXPECT_EQ(read.error, c.error) << c.what;
        EXPECT_TRUE(read.rows.empty()) << c.what;
    }
    // Byte 37 is the low byte of the row count, which now claims 200 rows where two are stored.
    current[37] = 200;
    EXPECT_EQ(ReadAcTableFile(current).error, "File Error") << "a count beyond the rows";
}

TEST(AcTableStandalone, PaddedPiecesAreAlways1000BytesOfFillWithAZeroBehindTheRecords)
{
    const Bytes header = {0x47, 0x70, 0x06};
    struct Case {
        std::size_t length;
        std::size_t pieces;
    };
    // The piece count follows the same length / 1000 + 1, but each piece is filled up to 1000
    // bytes, so all datagrams are 6 + 1000 bytes long.
    for (const Case& c : {Case{0, 1}, Case{7, 1}, Case{1000, 2}, Case{2500, 3}}) {
        const Bytes enc(c.length, 0x33);
        const auto pieces = AcPaddedUploadDatagrams(header, enc);
        ASSERT_EQ(pieces.size(), c.pieces) << c.length;
        Bytes joined;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            ASSERT_EQ(pieces[k].size(), 1006u);
            EXPECT_EQ(Bytes(pieces[k].begin(), pieces[k].begin() + 6),
                      (Bytes{0x47, 0x70, 0x06, 0, std::uint8_t(k), std::uint8_t(c.pieces)}));
            joined.insert(joined.end(), pieces[k].begin() + 6, pieces[k].end());
        }
        // The padding comes behind the records and must not disturb them: the first c.length
        // joined bytes are the encoding itself.
        EXPECT_EQ(Bytes(joined.begin(), joined.begin() + static_cast<std::ptrdiff_t>(c.length)), enc);
        if (c.length > 0) {
            EXPECT_EQ(joined[c.length], 0x00) << "a zero behind the last record";
        }
        EXPECT_EQ(joined.back(), 0xFF) << "then fill";
    }
    const AcTableEncoding one = EncodeAcTable(std::vector<AcRow>{{"0", "AB", "1122"}});
    const auto piece = AcPaddedUploadDatagrams(header, one.bytes).front();
    // The seven bytes of the record are followed by one zero and then by fill. That zero stands
    // where the next Number would be.
    EXPECT_EQ(Bytes(piece.begin() + 6, piece.begin() + 15), (Bytes{0, 2, 'A', 'B', 2, 0x11, 0x22, 0, 0xFF}));
}

TEST(AcTableStandalone, ReadingStopsWhereTheNumbersStopFollowingEachOther)
{
    struct Case {
        const char* what;
        Bytes encoding;
        std::vector<AcRow> rows;
    };
    // The first Number may be any value, here 5; each later one must be one higher. After 0 and 1
    // the 3 ends the list, after 5 the zero does. In the third case Number 1 would fit, but its
    // label length is 0, which also ends the list.
    const Case cases[] = {
        {"numbers 0, 1, 3", {0, 1, 'A', 1, 0x11, 1, 1, 'B', 0, 3, 1, 'C', 1, 0x33}, {{"0", "A", "11"}, {"1", "B", ""}}},
        {"the zero and fill behind the last record", {5, 1, 'A', 0, 0, 0xFF, 0xFF}, {{"5", "A", ""}}},
        {"an empty label ends", {0, 1, 'A', 0, 1, 0, 0}, {{"0", "A", ""}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        const auto rows = DecodeAcTable(c.encoding, AcListEnd::NumberSequence);
        ASSERT_TRUE(rows) << c.what;
        EXPECT_EQ(*rows, c.rows) << c.what;
    }

    AcDownloadJoin noTable(kAcStandalonePieces);
    // A datagram of just the six head bytes is a complete answer with an empty table.
    EXPECT_EQ(noTable.Offer(Bytes{0x47, 0x70, 0x05, 0, 0, 0}), AcDownloadJoin::Step::Complete);
    EXPECT_TRUE(noTable.Joined().empty()) << "six bytes: no table";
    AcDownloadJoin noTableCounted(kAcStandalonePieces);
    EXPECT_EQ(noTableCounted.Offer(Bytes{0x47, 0x40, 0x05, 0, 0, 3}), AcDownloadJoin::Step::Complete)
        << "six bytes first: no table, whatever the count";
    AcDownloadJoin lostLater(kAcStandalonePieces);
    lostLater.Offer(Datagram({0x47, 0x40, 0x05, 0, 0, 2}, 1000));
    EXPECT_EQ(lostLater.Missed(), AcDownloadJoin::Step::Failed) << "a run missing a datagram is no table";
    AcDownloadJoin two(kAcStandalonePieces);
    EXPECT_EQ(two.Offer(Datagram({0x47, 0x70, 0x05, 0, 0, 2}, 1000)), AcDownloadJoin::Step::NeedMore);
    EXPECT_EQ(two.Offer(Datagram({0x47, 0x70, 0x05, 0, 1, 2}, 1000)), AcDownloadJoin::Step::Complete);
    // The joined size includes any padding; finding the end of the records is left to the decoder.
    EXPECT_EQ(two.Joined().size(), 2000u);
}
