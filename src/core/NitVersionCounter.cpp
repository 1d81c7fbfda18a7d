/*
 * One atomic increment per call gives concurrent callers separate steps of the sequence.
 */
#include "core/NitVersionCounter.h"

#include <atomic>

namespace vek {

std::uint8_t NextNitVersion()
{
    static std::atomic<unsigned> sent{0};
    return static_cast<std::uint8_t>((sent.fetch_add(1) + 1) % 32);
}

}  // namespace vek
