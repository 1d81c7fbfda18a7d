#pragma once
// The access-criteria (AC) table that every scrambler page shares: its rows
// as the operator edits them, the encoding a unit reads and writes, the
// datagrams that carry it both ways and the file it is saved in.
//
//   AcTableEncoding enc = EncodeAcTable(rows);          // refused: enc.error
//   for (auto& d : AcUploadDatagrams(header5, enc.bytes)) socket.Send(d);
//   AcDownloadJoin join;  while (join.Offer(datagram) == AcDownloadJoin::Step::NeedMore) ...
//   auto entries = DecodeAcTable(join.Joined());        // nullopt: damaged
//
// Encoding, one record per row, back to back, no count and no terminator:
//   u8 Number, u8 L, L bytes AC Index, u8 D, D bytes data.
// A reader stops at a zero byte where the next Number would be.
#include "core/ByteCursor.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

// One row: the Number as decimal text, the AC Index label, the data as
// hexadecimal digits (as typed, either case).
struct AcRow {
    std::string number;
    std::string acIndex;
    std::string data;
    friend bool operator==(const AcRow&, const AcRow&) = default;
};

inline constexpr std::size_t kAcEncodingLimit = 8048;
inline constexpr std::size_t kAcDownloadLimit = 8005;
inline constexpr std::size_t kAcPieceData = 1000;
inline constexpr std::size_t kAcPieceHeader = 8;
// The editor's limits: 20 characters of label, 255 bytes of data.
inline constexpr int kAcIndexMaxChars = 20;
inline constexpr int kAcDataMaxDigits = 510;

struct AcTableEncoding {
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty: encoded
    bool Ok() const { return error.empty(); }
};

// Refuses (error set, no bytes) a Number that is no decimal integer or lies
// outside 0..255, a label
// or data over 255 bytes, data that is not an even count of hex digits, and
// a table over kAcEncodingLimit bytes.
AcTableEncoding EncodeAcTable(std::span<const AcRow> rows);

// Where a read table ends: at a zero where the next Number would be (the
// IPQAM units), or at a record whose Number does not follow the previous
// one or whose label is empty (the stand-alone scrambler). A Number is one
// byte: none follows 255. A stand-alone buffer of fill only (0xFF, what the
// upload of an empty table leaves) holds no record.
enum class AcListEnd : std::uint8_t { ZeroNumber, NumberSequence };

// The records read and whether they are all the encoding holds. An IPQAM
// table is whole when only zero fill lies behind its records: a record
// behind a Number 0 is one not shown. A stand-alone table is whole when its
// records end with the encoding or at the zero the upload puts behind them
// (then fill or nothing); a record whose Number does not follow is one not
// shown, and the rows are a part.
struct AcTableRead {
    std::vector<AcRow> rows;
    bool whole = true;
};

// The records of an encoding; the data of each is shown as upper-case hex.
// An empty encoding holds no record. nullopt when a record runs past the end.
std::optional<AcTableRead> ReadAcTable(ReplyBytes encoding, AcListEnd end = AcListEnd::ZeroNumber);
std::optional<std::vector<AcRow>> DecodeAcTable(ReplyBytes encoding, AcListEnd end = AcListEnd::ZeroNumber);

// The upload: header (47 T 1F card output) + 00 k P + piece k, P = L / 1000 + 1,
// so 0 and 1000 bytes end with a piece of no data.
std::vector<std::vector<std::uint8_t>> AcUploadDatagrams(std::span<const std::uint8_t> header,
                                                         std::span<const std::uint8_t> encoding);
// The stand-alone scrambler's form: header (47 70 06) + 00 k n + always 1000
// bytes of a buffer filled with 0xFF that holds the records and a 0x00
// behind them. Its buffer holds 8048 bytes, so at most 7999 bytes of records
// fit (kAcPaddedLimit); the caller refuses a longer table.
inline constexpr std::size_t kAcPaddedLimit = 7999;
// EncodeAcTable, refusing as well a table over kAcPaddedLimit.
AcTableEncoding EncodeAcTablePadded(std::span<const AcRow> rows);
std::vector<std::vector<std::uint8_t>> AcPaddedUploadDatagrams(std::span<const std::uint8_t> header,
                                                               std::span<const std::uint8_t> encoding);

// Where the pieces a unit sends keep their number (from 0), count and data:
// 47 T 1E card output 00 k P (8 bytes) on the IPQAM units, 47 70 05 00 k P
// (6) on the stand-alone scrambler, as in their uploads.
struct AcPieceLayout {
    std::size_t header = kAcPieceHeader;
    std::size_t indexAt = 6;
    std::size_t countAt = 7;
    std::size_t capacity = kAcDownloadLimit;
};
inline constexpr AcPieceLayout kAcStandalonePieces{.header = 6, .indexAt = 4, .countAt = 5, .capacity = 8000};

// Joins the datagrams of a download: the first to come gives the piece count
// in byte 7 (0 counts as 1), each carries its number in byte 6 and data from
// byte 8 (other layouts: AcPieceLayout). The table is the pieces' data in the
// order of their numbers, whatever order they came in; a piece that comes
// again as it was is dropped. A piece with no data is the last one: a bare
// head with number 0 that comes first is an empty table, whatever its count.
// Failed: a lost piece (Missed), a number beyond the count, a piece with no
// data before the last, another piece under a number already taken, or a
// table over the capacity: a part of a table is no table.
class AcDownloadJoin {
public:
    enum class Step { NeedMore, Complete, Failed };

    explicit AcDownloadJoin(AcPieceLayout layout = {}) : layout_(layout) {}

    Step Offer(ReplyBytes datagram);
    // A wait for the next datagram ran out.
    Step Missed();
    const std::vector<std::uint8_t>& Joined() const { return joined_; }
    bool Complete() const { return step_ == Step::Complete; }

private:
    Step Join();

    AcPieceLayout layout_;
    Step step_ = Step::NeedMore;
    int expected_ = 0;
    int received_ = 0;
    int offered_ = 0;
    std::size_t taken_ = 0;  // data bytes of the pieces taken
    // Each piece by its number, empty until it came.
    std::vector<std::optional<std::vector<std::uint8_t>>> pieces_;
    std::vector<std::uint8_t> joined_;
};

// --- the table file --------------------------------------------------------
// Current form (written and read): the 36-character magic and a zero byte,
// u32 LE row count, then per row u32 LE length + Number text and u32 LE
// length + "AC Index\r\ndata\r\n". Older form (read only): an 8196-byte
// image, u32 LE type 6, then from byte 5 "Number d AC Index\r\ndata\r\n d"
// repeated, 'r' after the last row's closing 'd'.
inline constexpr std::size_t kAcOldImageSize = 8196;

std::vector<std::uint8_t> WriteAcTableFile(std::span<const AcRow> rows);

struct AcTableFileRead {
    std::vector<AcRow> rows;
    std::string error;  // the operator's message; empty: read
};
// Reads either form; a damaged file gives an error and no rows.
AcTableFileRead ReadAcTableFile(ReplyBytes file);

// "AC Index\r\ndata\r\n": the text the file stores and Confirm compares.
std::string AcSubItemText(const AcRow& row);

}  // namespace vek
