#pragma once
// One emulated unit of every family the head-end emulator knows, in the order
// headend-sim starts them. A new family adds its unit here, and both the
// emulator and the page walk of the tests pick it up.
#include "support/HeadEndEmulator.h"

#include <vector>

namespace vek::test {

std::vector<UnitProfile> EveryEmulatedUnit();

}  // namespace vek::test
