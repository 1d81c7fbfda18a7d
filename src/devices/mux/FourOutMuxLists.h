#pragma once
// The wire forms of the four-output multiplexer (first-generation kinds 11
// and 15, device byte 47): eight inputs, outputs A and B.
//   47 0F                   identity; bytes 8-11 (LE) give the list format:
//                           0 older lists, 2 lists with service blocks
//   47 47 03 n              program list of input n (multi-datagram)
//   47 47 08 n flag         input n's programs with their routes (0 none,
//                           1 A, 2 B); flag 1 right after a route change
//   47 47 01 06 00          route matrix: byte 5 of the reply its size code
//                           (1, 2, 3 = 256, 512, 1024 bytes), matrix from 9
//   47 47 02 06 00 code 00 size(LE) + matrix
//   47 47 07 ch L(BE) 00 index+1 + the program's TLV (L = TLV length + 2)
//   47 10 00 00             status of both outputs
// The matrix has one row of size / 8 bytes per input: byte (n-1)*P + k is
// the route of program k (from 0) of input n.
#include "core/ByteCursor.h"
#include "core/ProgramRecords.h"
#include "devices/mux/Mux60Lists.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

constexpr std::uint8_t kFourOutType = 0x47;
constexpr int kFourOutInputs = 8;
constexpr std::size_t kRouteMatrixCapacity = 2048;
constexpr std::size_t kRouteMatrixHead = 9;
constexpr int kRouteMatrixReadTimeoutMs = 500;
constexpr int kRouteMatrixWriteTimeoutMs = 9000;

// List formats the page parses; any other value leaves the tables as they are.
constexpr int kFourOutOlderLists = 0;
constexpr int kFourOutServiceLists = 2;
// No identity told the format (the unit did not answer, or too short to hold
// it): no list is parsed, no program edit is sent.
constexpr int kFourOutUnknownFormat = -1;

// The list format an identity block gives; 0 for a block too short to hold it.
int FourOutListFormat(ReplyBytes identity);

// Parses a joined list reply into table by the format: the older lists
// replace only what they announce (the table is not emptied first), the
// newer ones start from an empty table. False, table untouched, for any
// other format.
bool ParseFourOutList(int format, ReplyBytes reply, ProgramTable& table);

// The matrix a reply carries; nothing when the reply is shorter than 10
// bytes, names no known size, carries less than that size behind its head
// or the size passes the capacity.
std::optional<std::vector<std::uint8_t>> RouteMatrixOfReply(ReplyBytes reply,
                                                            std::size_t capacity = kRouteMatrixCapacity);

// Sets the route of program k of input n (from 1). Refused (false, matrix
// untouched) unless the matrix has a known size, n is 1..8 and k lies in
// the input's row: a k past the row would land in the next input's.
bool SetRouteMatrixByte(std::vector<std::uint8_t>& matrix, int input, int index, ProgramRoute route);

// The Set of the matrix; empty for a matrix of no known size.
std::vector<std::uint8_t> RouteMatrixWriteRequest(const std::vector<std::uint8_t>& matrix);

// The program edit of a record, its TLV by the list format (format 2 with its
// service block). Empty when the record cannot be encoded.
std::vector<std::uint8_t> FourOutProgramEditRequest(const ProgramRecord& record, int format);

// A rate in kbit/s as the page shows it in Mbit/s, exactly: 188 -> "0.188",
// 38000 -> "38", 12500 -> "12.5".
std::string KbpsAsMbpsText(std::int64_t kbps);

}  // namespace vek
