/*
 * Registers the scrambler's device type together with the function that creates its frame.
 */
#include "devices/scrambler/ScramblerRegistrations.h"

#include "devices/scrambler/TfmD70.h"
#include "frames/TDevInfos.h"

namespace vek {

void RegisterD70() { RegisterDeviceType(TfmD70::kType, "ScramblerV2", CreateD70Frame, false); }

}  // namespace vek
