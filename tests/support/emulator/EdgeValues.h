#pragma once
// The edge profile: units whose values sit at the edges of their fields, so
// that a page which cuts, narrows or re-encodes a value on its way back shows
// it in what it writes. Every datagram a unit's blocks and responders answer
// is given, behind its head (the request's echo, at least three bytes):
//   - each name (a run of at least four printable bytes with two letters) as
//     a name of the same length in another DVB table: ISO 8859-5 behind
//     10 00 05 (zero bytes inside), UCS-2 behind 11 (00 4D 00 54 ...), or
//     UTF-8 outside Latin behind 15 (Chinese, Cyrillic);
//   - a run of printable bytes with fewer letters (decimal text, an address)
//     kept as it is;
//   - each other byte from 0x11 to 0xFE all bits set (0xFF): the largest
//     value its bytes hold and the widest decimal text, while what small
//     numbers say (counts, choices, flags, lengths) and zero stay; a byte
//     that gives the length of the name behind it, or one or two that give
//     the length of the rest of the datagram, stay too.
// A parameter block's reply (a Get the unit answers with its block) has
// its flags and choices, the small numbers the byte rule keeps, at a value
// no item offers: 1 (a flag on, a first choice) as 2, 2 to 0x10 as 0xFF.
// Replies of coded records (the TLV program lists, those the unit names)
// keep their structure: only their names change. A field whose value the byte rule leaves small (an id of 1)
// is given its widest value by an EdgeField of the unit.
#include "support/FakeDevice.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace vek::test {

// Bytes at an offset of the replies to one kind of request, put there by the
// edge profile after the byte rule. A write that carries the plain bytes
// there carries the edge ones from a unit at its edges.
struct EdgeField {
    Bytes request;              // the replies to requests beginning with it
    std::size_t datagram = 0;   // which datagram of the reply, from 0
    std::size_t at = 0;         // offset in that datagram
    Bytes plain;                // what the plain profile has there
    Bytes edge;                 // what the edge profile puts there
};

// How many bytes of a reply are its head: the request's echo, at least three.
std::size_t ReplyHead(const Bytes& datagram, const Bytes& request);

// The datagram with its names in other tables and, unless coded, its values
// at their edges, from byte head on.
// block: a parameter block's reply, its flags and choices too.
Bytes EdgeValues(const Bytes& datagram, std::size_t head, bool coded = false, bool block = false);

// Gives a unit's replies their edge values. A datagram the unit gives back
// as it was last given (a block written back untouched and read again)
// stays as it is: its values are at their edges already.
class EdgeReplies {
public:
    void Apply(std::vector<FakeDevice::Reply>& replies, const Bytes& request, bool coded,
               const std::vector<EdgeField>& fields, bool block = false);

private:
    std::set<Bytes> given_;
};

}  // namespace vek::test
