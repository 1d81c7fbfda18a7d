#pragma once
// Display names of the device type codes, and the list of device types that
// the add and edit equipment dialogs offer.
//
// Start-up: LoadDeviceTypeNames (device-type registration), then
// LoadDevTypeList, then the main window appends the types it creates with
// AddDevType. Shut-down: FreeDevTypeList.
#include <string>
#include <string_view>

namespace vek {

// Type codes run from 0 to 254; 255 ends the SOFT_SET list and is no type.
inline constexpr int kDeviceTypeCodeCount = 255;

// Loads the names of all codes from the string resources (50000 + code).
void LoadDeviceTypeNames();
void ReleaseDeviceTypeNames();

// The code's name. A code whose name is empty gets "D%2.2X" (D and the code
// in two upper-case hexadecimal digits), which it keeps from then on. A code
// outside 0..254 reads "D%2.2X" too, but nothing is stored for it.
std::string DeviceTypeName(int code);
std::string GetDevTypeName(int code);  // same as DeviceTypeName
// The stored name, without the fallback; empty for a code outside 0..254.
std::string DeviceTypeNameRaw(int code);

// Whether this build offers the type: SOFT_SET starts with 0xFF, or lists the
// code before its 0xFF end.
bool IsDevTypeEnabled(int code);

// Rereads SOFT_SET and rebuilds the list with the enabled first-generation
// types 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 17.
void LoadDevTypeList();
void AddDevTypeIfEnabled(int code);
// Appends the code without the enabled test; the entry's name always comes
// from the name table, whatever text the caller gives.
void AddDevType(std::string_view text, int code);
void FreeDevTypeList();

int GetDevCount();
// Index must be below GetDevCount(); anything else is a programming error
// (asserted in debug builds; empty name and type -1 otherwise).
std::string GetDevName(int index);
int GetDevType(int index);

}  // namespace vek
