#pragma once
// The status fields the decoder and transcoder lists show, and the program
// to decode, each with a value no item of its list offers, read by Get or
// brought by a poll. Both units keep the fields at the same places of their
// parameter block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;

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

    // The list that shows the field, and the edit that mirrors it (none for
    // the program to decode).
    template <class Frame>
    std::pair<QComboBox*, QLineEdit*> Shown(const Frame& f) const
    {
        switch (offset) {
        case 50: return {f.cbhardwareType, f.edthardwareType};
        case 48: return {f.cbtunerType, f.edttunerType};
        case 12: return {f.cbprg_cnt, f.edtprg_cnt};
        default: return {f.cbav_seq, nullptr};
        }
    }
};

inline constexpr OfferedValueCase kValuesNoItemOffers[] = {
    {"hardware type", 50, 0x77, 1, false}, {"tuner type", 48, 9, 1, false},
    {"program count", 12, 1000, 2, false}, {"hardware type", 50, 0x77, 1, true},
    {"tuner type", 48, 9, 1, true},        {"program count", 12, 1000, 2, true},
    // The unit's list has three programs, numbered from 1.
    {"program to decode", 14, 0, 2, false}, {"program to decode", 14, 1000, 2, false},
};

}  // namespace vek::test
