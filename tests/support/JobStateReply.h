#pragma once
// The reply of a unit's job-state poll (47 AA): state in bytes 6..9,
// position in 14..17, least significant byte first.
#include "support/FakeDevice.h"

#include <cstdint>

namespace vek::test {

inline Bytes JobStateReply(std::uint32_t state, std::uint32_t position)
{
    Bytes r{0x47, 0xAA, 0, 0, 0, 0};
    for (std::uint32_t v : {state, 0u, position})
        for (int i = 0; i < 4; ++i)
            r.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return r;
}

}  // namespace vek::test
