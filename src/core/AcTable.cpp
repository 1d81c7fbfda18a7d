/*
 * Turns access-criteria rows into record bytes, cuts those bytes into numbered datagrams, joins a
 * unit's datagrams and parses them into rows again; it also writes and reads the table file. On
 * the way out EncodeAcTable or EncodeAcTablePadded checks the rows, and the matching datagram
 * function cuts the result without checking it again. On the way in AcDownloadJoin collects the
 * pieces and ReadAcTable parses the joined bytes. Both directions rely on the same record layout
 * and piece positions, so a change to one needs the same change in the other.
 */
#include "core/AcTable.h"

#include "core/HexText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace vek {
namespace {

constexpr char kAcFileMagic[] = "0229ADD6-266C-4D4B-A1EC-8FCC586CE2BE";
constexpr std::size_t kAcMagicSize = sizeof(kAcFileMagic);  // the zero byte included
constexpr std::uint32_t kAcOldFileType = 6;
constexpr std::size_t kAcOldRowsStart = 5;
constexpr char kAcFileError[] = "File Error";
constexpr char kAcFileTypeError[] = "File Type Error";

// The whole text must be one number: "12a", " 12", "+12" and a value too large for long long all
// give nullopt, while "-5" parses and is left to the caller's range check.
std::optional<long long> AcDecimal(const std::string& text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::string AcQuoted(const std::string& text, const char* what) { return "'" + text + "' " + what; }

void AddLengthText(std::vector<std::uint8_t>& out, const std::string& text)
{
    std::uint8_t len[4];
    StoreUInt(len, static_cast<std::uint32_t>(text.size()), 4, ByteOrder::LittleEndian);
    out.insert(out.end(), len, len + 4);
    out.insert(out.end(), text.begin(), text.end());
}

// The length is checked against the bytes left before any are taken, so a damaged length gives
// nullopt and not a read past the file.
std::optional<std::string> ReadLengthText(ByteReader& in)
{
    const std::uint32_t len = in.u32le();
    if (!in.ok() || !in.has(len))
        return std::nullopt;
    const auto bytes = in.view(len);
    return std::string(bytes.begin(), bytes.end());
}

// "label\r\ndata\r\n" split at CR and LF into its two lines.
AcRow RowFromSubItems(std::string number, const std::string& text)
{
    AcRow row{std::move(number), {}, {}};
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        // An empty line is kept as an empty string: "\r\n0F\r\n" gives an empty label and the data
        // "0F", where dropping it would move the data into the label.
        lines.push_back(std::move(line));
        // A moved-from string has unspecified content, so it is emptied before the next line is
        // gathered.
        line.clear();
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;  // CR LF is one line end
    }
    // Text that does not end in CR or LF still counts as a line; lines after the second are
    // ignored.
    if (!line.empty())
        lines.push_back(std::move(line));
    if (!lines.empty())
        row.acIndex = lines[0];
    if (lines.size() > 1)
        row.data = lines[1];
    return row;
}

AcTableFileRead AcFileFailure(const char* message) { return {{}, message}; }

AcTableFileRead ReadCurrentForm(ReplyBytes file)
{
    ByteReader in(file);
    in.seek(kAcMagicSize);
    const std::uint32_t count = in.u32le();
    AcTableFileRead result;
    // The count comes from the file, so it only bounds the loop and nothing is allocated from it;
    // a count that is too high ends at the first row that cannot be read.
    for (std::uint32_t i = 0; in.ok() && i < count; ++i) {
        auto number = ReadLengthText(in);
        auto text = number ? ReadLengthText(in) : std::nullopt;
        if (!text)
            return AcFileFailure(kAcFileError);  // the file ends before its rows do
        result.rows.push_back(RowFromSubItems(std::move(*number), *text));
    }
    // With a file cut inside the count no row is tried, and only this check reports it.
    if (!in.ok())
        return AcFileFailure(kAcFileError);
    return result;
}

// Up to (not including) the next occurrence of one of stops, from pos; pos
// moves past it. nullopt when no stop follows inside the image.
std::optional<std::string> TakeUntil(ReplyBytes image, std::size_t& pos, std::string_view stops)
{
    const std::size_t start = pos;
    while (pos < image.size() && stops.find(static_cast<char>(image[pos])) == std::string_view::npos)
        ++pos;
    if (pos >= image.size())
        return std::nullopt;
    // pos still stands on the stop character, so the caller steps over it: ++pos behind a 'd',
    // SkipLineEnd behind a line.
    return std::string(image.begin() + static_cast<std::ptrdiff_t>(start),
                       image.begin() + static_cast<std::ptrdiff_t>(pos));
}

// Needs CR and LF together and leaves pos unchanged on failure; the older form does not accept a
// lone CR or LF.
bool SkipLineEnd(ReplyBytes image, std::size_t& pos)
{
    if (pos + 1 >= image.size() || image[pos] != '\r' || image[pos + 1] != '\n')
        return false;
    pos += 2;
    return true;
}

AcTableFileRead ReadOlderForm(ReplyBytes file)
{
    if (file.size() < kAcOldImageSize)
        return AcFileFailure(kAcFileError);
    const ReplyBytes image = file.first(kAcOldImageSize);
    // Besides the type, the first row must have a Number of exactly one character: byte 5 holds it
    // and byte 6 is the 'd' behind it.
    if (LoadUInt(image.data(), 4, ByteOrder::LittleEndian) != kAcOldFileType || image[5] == 0 || image[6] != 'd')
        return AcFileFailure(kAcFileTypeError);
    AcTableFileRead result;
    std::size_t pos = kAcOldRowsStart;
    for (;;) {
        // Number 'd' label CR LF data CR LF 'd', then 'r' or the next row.
        auto number = TakeUntil(image, pos, "d");
        if (!number)
            return AcFileFailure(kAcFileError);
        // Steps over the 'd' that ends the Number. The label is then read up to its line end, so
        // it may itself contain a 'd'.
        ++pos;
        auto label = TakeUntil(image, pos, "\r\n");
        if (!label || !SkipLineEnd(image, pos))
            return AcFileFailure(kAcFileError);
        auto data = TakeUntil(image, pos, "\r\n");
        // The pos + 1 test guarantees a byte behind the closing 'd', which the check for 'r' below
        // reads without a test of its own.
        if (!data || !SkipLineEnd(image, pos) || pos + 1 >= image.size() || image[pos] != 'd')
            return AcFileFailure(kAcFileError);
        result.rows.push_back({std::move(*number), std::move(*label), std::move(*data)});
        ++pos;
        // "1dA\r\n0F\r\ndr" is one row with Number 1, label A and data 0F. Any byte other than 'r'
        // here is already the first of the next Number, so pos stays on it.
        if (image[pos] == 'r')
            return result;
    }
}

}  // namespace

std::string AcSubItemText(const AcRow& row) { return row.acIndex + "\r\n" + row.data + "\r\n"; }

// Stops at the first row it refuses and returns that row's message with no bytes. Number "1",
// label "AB" and data "0F" become 01 02 41 42 01 0F.
AcTableEncoding EncodeAcTable(std::span<const AcRow> rows)
{
    AcTableEncoding out;
    for (const AcRow& row : rows) {
        const auto number = AcDecimal(row.number);
        if (!number)
            return {{}, AcQuoted(row.number, "is not a valid integer value")};
        // The record holds one byte: 256 would go out as 0, which ends the unit's list.
        if (*number < 0 || *number > 0xFF)
            return {{}, AcQuoted(row.number, "is not a Number from 0 to 255")};
        // The label length and the data length each go out as one byte, so 255 is the largest
        // either can state.
        if (row.acIndex.size() > 255)
            return {{}, AcQuoted(row.acIndex, "is longer than 255 bytes")};
        const auto data = row.data.size() % 2 == 0 ? HexToBytes(row.data) : std::nullopt;
        if (!data)
            return {{}, AcQuoted(row.data, "is not AC data of whole bytes")};
        if (data->size() > 255)
            return {{}, "AC data of more than 255 bytes"};
        out.bytes.push_back(static_cast<std::uint8_t>(*number));
        out.bytes.push_back(static_cast<std::uint8_t>(row.acIndex.size()));
        out.bytes.insert(out.bytes.end(), row.acIndex.begin(), row.acIndex.end());
        out.bytes.push_back(static_cast<std::uint8_t>(data->size()));
        out.bytes.insert(out.bytes.end(), data->begin(), data->end());
        // Tested after each row, so a long table is refused as soon as it passes the limit;
        // exactly 8048 bytes are accepted.
        if (out.bytes.size() > kAcEncodingLimit)
            return {{}, "The AC table is longer than the unit takes (8048 bytes)"};
    }
    return out;
}

// Whether a record follows at pos; the first is always read.
static bool AcRecordFollows(ReplyBytes encoding, std::size_t pos, AcListEnd end, std::optional<std::uint8_t> previous)
{
    if (pos >= encoding.size())
        return false;
    if (!previous)
        return true;
    if (end == AcListEnd::ZeroNumber)
        return encoding[pos] != 0;
    // After Number 5 only a 6 with a label length other than 0 goes on. The length byte must be
    // inside the encoding to be tested, so a lone Number at the end is no record.
    return *previous != 0xFF && encoding[pos] == *previous + 1 && pos + 1 < encoding.size() && encoding[pos + 1] != 0;
}

// Where a stand-alone read stopped: the end, or the zero behind the last
// record with fill, another zero or nothing after it.
static bool AcTableEndsAt(ReplyBytes encoding, std::size_t pos)
{
    if (pos >= encoding.size())
        return true;
    return encoding[pos] == 0 && (pos + 1 == encoding.size() || encoding[pos + 1] == 0 || encoding[pos + 1] == 0xFF);
}

// Drops the whole flag: a caller that must know whether rows were left unread has to use
// ReadAcTable.
std::optional<std::vector<AcRow>> DecodeAcTable(ReplyBytes encoding, AcListEnd end)
{
    auto read = ReadAcTable(encoding, end);
    if (!read)
        return std::nullopt;
    return std::move(read->rows);
}

std::optional<AcTableRead> ReadAcTable(ReplyBytes encoding, AcListEnd end)
{
    // Tested first because the first record is read without conditions, and fill would be taken
    // for Number 255 with a 255-byte label. An empty encoding passes this test too.
    if (end == AcListEnd::NumberSequence &&
        std::all_of(encoding.begin(), encoding.end(), [](std::uint8_t b) { return b == 0xFF; }))
        return AcTableRead{};
    std::vector<AcRow> rows;
    ByteReader in(encoding);
    std::optional<std::uint8_t> previous;
    // The first record is always read (its Number is often 0).
    while (AcRecordFollows(encoding, in.pos(), end, previous)) {
        const std::uint8_t number = in.u8();
        previous = number;
        const std::uint8_t len = in.u8();
        const auto label = in.view(len);
        const std::uint8_t dataLen = in.u8();
        const auto data = in.view(dataLen);
        // One check covers all the reads of the record; a record that is cut short discards the
        // rows before it as well.
        if (!in.ok())
            return std::nullopt;
        // The Number comes back without leading zeros: "007" is encoded as 7 and read as "7".
        rows.push_back({std::to_string(number), std::string(label.begin(), label.end()), BytesToHex(data)});
    }
    const bool whole = end == AcListEnd::ZeroNumber
                           ? std::all_of(encoding.begin() + static_cast<std::ptrdiff_t>(in.pos()), encoding.end(),
                                         [](std::uint8_t b) { return b == 0; })
                           : AcTableEndsAt(encoding, in.pos());
    return AcTableRead{std::move(rows), whole};
}

std::vector<std::vector<std::uint8_t>> AcUploadDatagrams(std::span<const std::uint8_t> header,
                                                         std::span<const std::uint8_t> encoding)
{
    // 2500 bytes make pieces of 1000, 1000 and 500. Since k * kAcPieceData never exceeds the size,
    // the subtraction for n cannot wrap.
    const std::size_t pieces = encoding.size() / kAcPieceData + 1;
    std::vector<std::vector<std::uint8_t>> out;
    for (std::size_t k = 0; k < pieces; ++k) {
        std::vector<std::uint8_t> d(header.begin(), header.end());
        // Brings the header to exactly five bytes, so the piece number lands in byte 6, the count
        // in byte 7 and the data from byte 8, as the default AcPieceLayout expects.
        d.resize(5, 0);
        d.push_back(0);
        d.push_back(static_cast<std::uint8_t>(k));
        d.push_back(static_cast<std::uint8_t>(pieces));
        const std::size_t from = k * kAcPieceData;
        const std::size_t n = std::min(kAcPieceData, encoding.size() - from);
        d.insert(d.end(), encoding.begin() + static_cast<std::ptrdiff_t>(from),
                 encoding.begin() + static_cast<std::ptrdiff_t>(from + n));
        out.push_back(std::move(d));
    }
    return out;
}

AcDownloadJoin::Step AcDownloadJoin::Offer(ReplyBytes datagram)
{
    // Complete and Failed are final: later datagrams change nothing until a new join is made.
    if (step_ != Step::NeedMore)
        return step_;
    if (datagram.size() < layout_.header)
        return step_ = Step::Failed;  // no piece header: not the table
    const std::size_t index = datagram[layout_.indexAt];
    const bool bare = datagram.size() == layout_.header;
    if (received_ == 0) {
        if (bare && index == 0)
            return step_ = Step::Complete;  // the unit holds no table, whatever its count says
        // Only the first datagram sets the count; the count bytes of later ones are not compared
        // with it.
        expected_ = std::max(1, static_cast<int>(datagram[layout_.countAt]));
        pieces_.assign(static_cast<std::size_t>(expected_), std::nullopt);
    }
    // Every piece may come twice; more datagrams than that is not a table.
    if (++offered_ > 2 * expected_ || index >= pieces_.size() ||
        (bare && index + 1 != pieces_.size()))
        return step_ = Step::Failed;
    const ReplyBytes data = datagram.subspan(layout_.header);
    std::optional<std::vector<std::uint8_t>>& piece = pieces_[index];
    // An identical repeat adds to offered_ but not to received_ or taken_. With three pieces
    // expected, the seventh datagram fails the join even if all are repeats.
    if (piece) {
        const bool repeat = std::equal(piece->begin(), piece->end(), data.begin(), data.end());
        return step_ = repeat ? Step::NeedMore : Step::Failed;
    }
    taken_ += data.size();
    if (taken_ > layout_.capacity)
        return step_ = Step::Failed;
    piece.emplace(data.begin(), data.end());
    return ++received_ == expected_ ? Join() : Step::NeedMore;
}

AcDownloadJoin::Step AcDownloadJoin::Join()
{
    // received_ counts distinct piece numbers, so when it reaches expected_ every slot is filled
    // and can be dereferenced.
    for (const std::optional<std::vector<std::uint8_t>>& piece : pieces_)
        joined_.insert(joined_.end(), piece->begin(), piece->end());
    pieces_.clear();
    return step_ = Step::Complete;
}

AcTableEncoding EncodeAcTablePadded(std::span<const AcRow> rows)
{
    AcTableEncoding encoding = EncodeAcTable(rows);
    // 7999 bytes and the closing zero fill exactly eight pieces of 1000; one byte more would need
    // a ninth.
    if (encoding.Ok() && encoding.bytes.size() > kAcPaddedLimit)
        encoding = {{}, "The AC table is longer than the unit takes (7999 bytes)"};
    return encoding;
}

std::vector<std::vector<std::uint8_t>> AcPaddedUploadDatagrams(std::span<const std::uint8_t> header,
                                                               std::span<const std::uint8_t> encoding)
{
    const std::size_t pieces = encoding.size() / kAcPieceData + 1;
    // The buffer is always longer than the encoding, so there is room for the closing zero. An
    // empty table goes out as one piece of pure fill, which ReadAcTable reads as no rows in
    // NumberSequence mode.
    std::vector<std::uint8_t> buffer(pieces * kAcPieceData, 0xFF);
    std::copy(encoding.begin(), encoding.end(), buffer.begin());
    if (!encoding.empty())
        buffer[encoding.size()] = 0x00;  // behind the last record
    std::vector<std::vector<std::uint8_t>> out;
    for (std::size_t k = 0; k < pieces; ++k) {
        // The header is used at the length given; with three bytes the piece number falls in byte
        // 4 and the count in byte 5, matching kAcStandalonePieces.
        std::vector<std::uint8_t> d(header.begin(), header.end());
        d.push_back(0);
        d.push_back(static_cast<std::uint8_t>(k));
        d.push_back(static_cast<std::uint8_t>(pieces));
        d.insert(d.end(), buffer.begin() + static_cast<std::ptrdiff_t>(k * kAcPieceData),
                 buffer.begin() + static_cast<std::ptrdiff_t>((k + 1) * kAcPieceData));
        out.push_back(std::move(d));
    }
    return out;
}

AcDownloadJoin::Step AcDownloadJoin::Missed()
{
    // A timeout after the last piece must not undo a finished table, so only a join still waiting
    // turns to Failed.
    if (step_ == Step::NeedMore)
        step_ = Step::Failed;
    return step_;
}

// Stores the rows as typed, without the checks of EncodeAcTable. The row 1, AB, 0F is written as
// length 1 and "1", then length 8 and "AB\r\n0F\r\n".
std::vector<std::uint8_t> WriteAcTableFile(std::span<const AcRow> rows)
{
    std::vector<std::uint8_t> out(kAcFileMagic, kAcFileMagic + kAcMagicSize);
    std::uint8_t count[4];
    StoreUInt(count, static_cast<std::uint32_t>(rows.size()), 4, ByteOrder::LittleEndian);
    AppendBytes(out, count);
    for (const AcRow& row : rows) {
        AddLengthText(out, row.number);
        AddLengthText(out, AcSubItemText(row));
    }
    return out;
}

AcTableFileRead ReadAcTableFile(ReplyBytes file)
{
    // The size is tested before memcmp so that a short file is not read past its end. Whatever
    // lacks the magic is tried as the older form, which supplies the error text.
    if (file.size() >= kAcMagicSize && std::memcmp(file.data(), kAcFileMagic, kAcMagicSize) == 0)
        return ReadCurrentForm(file);
    return ReadOlderForm(file);
}

}  // namespace vek
