#include "devices/scrambler/ScramblerRegistrations.h"

#include "frames/TfmPlainDev.h"

namespace vek {

void RegisterD70() { RegisterPlainDeviceType(0x70, "ScramblerV2", false); }

}  // namespace vek
