#pragma once
// A NIT of two sections for reads that must come whole: section 0 fills five
// packets and lists transport stream 0x0001, section 1 two more and lists
// 0x0002, so the unit sends the seven packets in two parts.
#include "core/NitSection.h"

#include <cstdint>
#include <vector>

namespace vek::test {

inline std::vector<Bytes> TwoSectionNit()
{
    NitSection first;
    first.networkId = 0x0ABC;
    for (int i = 0; i < 4; ++i) {
        NitDescriptor d;
        d.tag = 0x80;
        d.data.assign(200, std::uint8_t(0x11 + i));
        first.descriptors.push_back(d);
    }
    first.streams = {NitTransportStream{0x0001, 0x0ABC, {}}};
    NitSection second;
    second.networkId = 0x0ABC;
    NitDescriptor own;
    own.tag = 0x81;
    own.data.assign(250, 0x5A);
    second.streams = {NitTransportStream{0x0002, 0x0ABC, {own}}};
    return {*SerialiseNitSection(first, {3, 0, 1}), *SerialiseNitSection(second, {3, 1, 1})};
}

}  // namespace vek::test
