#pragma once
// A NIT of two sections that the first-generation QAM modulator gives in two
// parts: section 0 of 1 fills five packets and lists transport stream
// 0x0001, section 1 two more and lists 0x0002.
//
//   auto state = FirstGenQamState::Plausible();
//   GiveTwoSectionNit(*state);
#include "support/emulator/FirstGenQamUnit.h"

#include <vector>

namespace vek::test {

std::vector<Bytes> TwoSectionNitTable();
// The unit's NIT from now on, for Parse and for the tree's Get.
void GiveTwoSectionNit(FirstGenQamState& state);

}  // namespace vek::test
