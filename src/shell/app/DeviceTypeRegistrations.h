#pragma once

namespace vek {

// Loads the device-type names, then runs every family's registration.
void RegisterDeviceTypes();
// After the message loop: releases the device-type names.
void ReleaseDeviceTypes();

}  // namespace vek
