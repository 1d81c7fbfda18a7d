/*
 * Builds access criterion records (number, label length, label, data length, data), closes and
 * pads a table of them, and cuts a table into pieces. The cutting measures each record first, so
 * none is split until the walk meets bytes that form no record.
 */
#include "support/emulator/EmulatedAcRecords.h"

#include <algorithm>
#include <string>

namespace vek::test {

// Number 5 has an 18-character label, so its record takes 3 + 18 + 8 = 29 bytes.
Bytes ManyAcRecords(int first, int count)
{
    Bytes records;
    for (int n = first; n < first + count; ++n) {
        const std::string label = "Access criterion " + std::to_string(n);
        records.push_back(static_cast<std::uint8_t>(n));
        records.push_back(static_cast<std::uint8_t>(label.size()));
        records.insert(records.end(), label.begin(), label.end());
        records.push_back(8);
        for (int i = 0; i < 8; ++i)
            records.push_back(static_cast<std::uint8_t>(n * 8 + i));
    }
    return records;
}

Bytes PaddedAcBuffer(Bytes records)
{
    constexpr std::size_t kPiece = 1000;
    records.push_back(0x00);
    // Rounds up with the closing zero counted: 999 bytes of records fill one piece, 1000 take two.
    records.resize((records.size() + kPiece - 1) / kPiece * kPiece, 0xFF);
    return records;
}

namespace {

constexpr std::size_t kLongestAcIndex = 20;

// The length of the record at from, 0 when none starts there.
std::size_t RecordAt(const Bytes& table, std::size_t from)
{
    if (from + 2 > table.size())
        return 0;
    const std::size_t label = table[from + 1];
    if (label == 0 || label > kLongestAcIndex || from + 3 + label > table.size())
        return 0;
    const std::size_t length = 3 + label + table[from + 2 + label];
    return from + length <= table.size() ? length : 0;
}

}  // namespace

std::vector<Bytes> AcPiecesOnWholeRecords(const Bytes& table, std::size_t most)
{
    std::vector<Bytes> pieces(1);
    std::size_t at = 0;
    for (std::size_t length = RecordAt(table, at); length > 0 && length <= most; length = RecordAt(table, at)) {
        // With most at 1000, 34 records of 29 bytes make 986, and the next opens a new piece.
        if (pieces.back().size() + length > most)
            pieces.emplace_back();
        pieces.back().insert(pieces.back().end(), table.begin() + static_cast<std::ptrdiff_t>(at),
                             table.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    // What follows the records tops up the last piece and is cut at any byte; most must be above
    // zero, or this would never end.
    while (at < table.size()) {
        if (pieces.back().size() == most)
            pieces.emplace_back();
        const std::size_t n = std::min(most - pieces.back().size(), table.size() - at);
        pieces.back().insert(pieces.back().end(), table.begin() + static_cast<std::ptrdiff_t>(at),
                             table.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    return pieces;
}

}  // namespace vek::test
