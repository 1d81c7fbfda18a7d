#pragma once
// The NIT send of the transmux family: the packets in fragments of at most
// 1000 bytes behind 47 type 0C; the unit answers nothing.
#include "core/DeviceLink.h"

#include <span>
#include <string>

namespace vek {

// False when the fragments could not leave.
bool SendTransMuxNit(const std::string& ip, int port, u8 type, std::span<const u8> packets);

}  // namespace vek
