#include "devices/ipqam/IpqamRegistrations.h"

#include "frames/TfmPlainDev.h"

namespace vek {

// "QM-17x " keeps its trailing blank; three members share it.
void RegisterD86() { RegisterPlainDeviceType(0x86, "IPQAM", false); }
void RegisterD90() { RegisterPlainDeviceType(0x90, "QM-170 IPQAM NEW", false); }
void RegisterD91() { RegisterPlainDeviceType(0x91, "QM-17x ", true); }
void RegisterD4A() { RegisterPlainDeviceType(0x4A, "QM-17x ", true); }
void RegisterD4C() { RegisterPlainDeviceType(0x4C, "QM-171 EdgeQam", true); }
void RegisterD4D() { RegisterPlainDeviceType(0x4D, "QM-181", true); }
void RegisterD4F() { RegisterPlainDeviceType(0x4F, "QM-17x ", true); }

}  // namespace vek
