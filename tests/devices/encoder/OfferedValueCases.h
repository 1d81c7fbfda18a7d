#pragma once
// The status fields the decoder and transcoder lists show, each with a value
// no item of its list offers, read by Get or brought by a poll. Both units
// keep the fields at the same places of their parameter block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vek::test {

struct OfferedValueCase {
    const char* name;
    std::size_t offset;
    int value;  // little-endian over width bytes
    std::size_t width;
    bool fromPoll;  // else from the Get

    std::string Trace() const { return std::string(name) + (fromPoll ? " polled" : " read"); }

    // The block with this case's value put in.
    std::vector<std::uint8_t> Into(std::vector<std::uint8_t> block) const
    {
        for (std::size_t i = 0; i < width; ++i)
            block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return block;
    }
};

inline constexpr OfferedValueCase kValuesNoItemOffers[] = {
    {"hardware type", 50, 0x77, 1, false}, {"tuner type", 48, 9, 1, false},
    {"program count", 12, 1000, 2, false}, {"hardware type", 50, 0x77, 1, true},
    {"tuner type", 48, 9, 1, true},        {"program count", 12, 1000, 2, true},
};

}  // namespace vek::test
