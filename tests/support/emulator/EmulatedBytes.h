#pragma once
// Values the emulated units write into their blocks and replies, low byte
// first. A value past the end of its block is a fault of the emulator.
#include "core/ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vek::test {

inline void PutLe(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, std::size_t width = 4)
{
    ByteWriter writer(bytes);
    if (!writer.seek(at) || !writer.uint(value, width, ByteOrder::LittleEndian))
        throw std::out_of_range("an emulated value past the end of its block");
}

}  // namespace vek::test
