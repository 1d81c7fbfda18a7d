// The 28-byte identity block behind the echo 47 0F. Rules: encoding the
// decoded identity gives the block back; the status bits say exactly what the
// status word and the two state bytes hold.
#include "FuzzSupport.h"
#include "core/DeviceIdentity.h"

#include <algorithm>
#include <array>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    std::array<u8, DeviceIdentity::kSize> block{};
    std::copy_n(data, std::min(size, block.size()), block.begin());
    const DeviceIdentity id = DeviceIdentity::Decode(block.data());

    std::array<u8, DeviceIdentity::kSize> again{};
    id.Encode(again.data());
    FUZZ_CHECK(again == block);
    FUZZ_CHECK(id.typeCode == (block[4] | block[5] << 8));
    FUZZ_CHECK(id.version == (block[6] | block[7] << 8));

    const unsigned bits = id.StatusBits();
    FUZZ_CHECK(((bits & 1u) != 0) == (id.statusWord != 0));
    FUZZ_CHECK(((bits & 2u) != 0) == (id.stateA > 1));
    FUZZ_CHECK(((bits & 4u) != 0) == (id.stateB > 1));
    FUZZ_CHECK(bits <= 7);
    return 0;
}
