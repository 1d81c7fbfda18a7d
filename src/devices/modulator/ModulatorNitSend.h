#pragma once
// Sends the NIT editor's packets to a modulator in fragments behind
// 47 <wire type> 0C; the unit answers nothing, so only a send that could not
// leave tells the operator.
#include <cstdint>

namespace vek {

class TfmDev;
class TfmNIT;

void SendNitFragments(TfmDev& frame, TfmNIT& nit, std::uint8_t wireType);

}  // namespace vek
