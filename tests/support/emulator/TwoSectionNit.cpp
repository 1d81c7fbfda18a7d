/*
 * Builds a NIT of two sections and puts it into a modulator's state, as sections and as TS
 * packets.
 */
#include "support/emulator/TwoSectionNit.h"

#include "core/NitSection.h"

namespace vek::test {

std::vector<Bytes> TwoSectionNitTable()
{
    NitSection first;
    first.networkId = 0x0ABC;
    // A descriptor's length byte caps its data at 255, so the bulk takes several: 4 x (2 + 200) =
    // 808 bytes.
    for (int i = 0; i < 4; ++i) {
        NitDescriptor d;
        d.tag = 0x80;
        d.data.assign(200, std::uint8_t(0x31 + i));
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

void GiveTwoSectionNit(FirstGenQamState& state)
{
    // One lock covers all three fields, so no holder of the mutex meets new sections with old
    // packets or part index.
    std::lock_guard lock(state.mutex);
    state.nitSections = TwoSectionNitTable();
    state.nitTreePackets = NitSectionsToTsPackets(state.nitSections);
    state.nitTreeNextPart = 0;
}

}  // namespace vek::test
