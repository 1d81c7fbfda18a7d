#pragma once
// Program lists and the route table of the two-output multiplexers (numbers
// big-endian, unlike their items):
//   47 tt 03 n        program list of input n
//   47 tt 08 n flag   multiplexed list of input n, each program with its route
//                     (0 none, 1 output A, 2 output B); flag 1 right after a
//                     route change
//   47 tt 04 00 00    route table: two datagrams, table bytes from byte 9 of each,
//                     the first carrying bytes 0..999
//   47 tt 05 L(u16) 00 64 01 02 + table bytes 0..999, then the same head and
//                     the rest; nothing comes back
//   47 tt 07 ch L(u16) 00 index+1 + the program's TLV (L = TLV length + 2)
// The route table has a row of 128 bytes per input: byte (n-1)*128 + i is the
// route of program i (from 0) of input n.
#include "core/ByteCursor.h"
#include "core/ProgramRecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

constexpr std::size_t kRouteRowBytes = 128;
constexpr std::size_t kRouteTableCapacity = 2048;
// Table bytes in the first write datagram; a table the unit reports is longer.
constexpr std::size_t kRouteWriteFirstBytes = 1000;
constexpr std::size_t kRouteHeadBytes = 9;
constexpr int kRouteTableTimeoutMs = 10000;
constexpr std::size_t kProgramListCapacity = 65536;

enum class ProgramRoute : std::uint8_t { None = 0, A = 1, B = 2 };

// Joins the two datagrams of a route table read, each carrying table bytes
// from byte 9 on. They carry no number: the part with kRouteWriteFirstBytes
// table bytes is the first (as the write's first datagram), the other the
// rest, whichever comes first. A part that comes again as it was is dropped.
// Refused: a datagram shorter than 10 bytes, two different parts of one
// place (two first parts, or two rests), a table past the capacity, or more
// datagrams than each part twice.
class RouteTableJoin {
public:
    enum class Step { NeedMore, Complete, Refused };

    explicit RouteTableJoin(std::size_t capacity = kRouteTableCapacity) : capacity_(capacity) {}
    Step Offer(ReplyBytes datagram);
    // The whole table once complete; nothing before.
    std::optional<std::vector<std::uint8_t>> Table() const;

private:
    std::size_t capacity_;
    std::optional<std::vector<std::uint8_t>> first_;
    std::optional<std::vector<std::uint8_t>> rest_;
    int offered_ = 0;
    Step step_ = Step::NeedMore;
};

// The table two datagrams carry, in whichever order they came; nothing unless
// they are its two parts.
std::optional<std::vector<std::uint8_t>> JoinRouteTable(ReplyBytes first, ReplyBytes second,
                                                        std::size_t capacity = kRouteTableCapacity);

// Sets the route of program index of input (from 1). Refused (false, table
// untouched) unless the input is 1..inputs, the index within a row and the
// byte inside the table, and the table longer than the first write datagram
// carries: anything else would hit another input's row or write a table the
// unit never reported.
bool SetRouteByte(std::vector<std::uint8_t>& table, int input, int index, ProgramRoute route, int inputs);

// The two write datagrams of a table longer than kRouteWriteFirstBytes.
std::vector<std::vector<std::uint8_t>> RouteTableDatagrams(std::uint8_t type, const std::vector<std::uint8_t>& table);

// The program edit of a record: its input channel and index (low bytes), then
// its TLV with ECM PIDs (packed by pack). Empty when the record cannot be encoded.
using ProgramTlvPacker = int (*)(const ProgramRecord& record, std::span<std::uint8_t> out);
std::vector<std::uint8_t> ProgramEditRequest(std::uint8_t type, const ProgramRecord& record,
                                             ProgramTlvPacker pack = nullptr);

// Joins a list reply in the common multi-datagram layout and parses it into
// table (count 0 first). False, with the table empty, for a reply that was
// refused or ended before its last datagram: such a list is not parsed.
bool ParseTwoOutputProgramList(const std::vector<ReplyBytes>& datagrams, ProgramTable& table);

// --- exchanges with the unit (UI thread: each waits through the one wait) ---

// Reads a program list (request as above), each datagram awaited timeoutMs.
bool ReadTwoOutputProgramList(const std::string& ip, int port, const std::vector<std::uint8_t>& request,
                              int timeoutMs, ProgramTable& table);
std::optional<std::vector<std::uint8_t>> ReadRouteTable(const std::string& ip, int port, std::uint8_t type,
                                                        int timeoutMs);
// Both datagrams on one socket; false when they could not be sent.
bool WriteRouteTable(const std::string& ip, int port, std::uint8_t type, const std::vector<std::uint8_t>& table);
// Write datagrams of any layout, in order on one socket; false for none or a failed send.
bool SendRouteDatagrams(const std::string& ip, int port, const std::vector<std::vector<std::uint8_t>>& datagrams);

}  // namespace vek
