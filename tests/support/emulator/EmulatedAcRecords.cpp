#include "support/emulator/EmulatedAcRecords.h"

#include <string>

namespace vek::test {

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
    records.resize((records.size() + kPiece - 1) / kPiece * kPiece, 0xFF);
    return records;
}

}  // namespace vek::test
