#pragma once
// The short requests the main window (and the monitor thread) send to the
// selected unit: the type probe of two first-generation families, the version
// query and the teletext multiplexer's identity word. No user interface here;
// each returns what the caller shows.
//
// Wiring for the main window:
//   selection: type = ProbeDevType(ip, port, kind)   (see DeviceSelectionTracker)
//   PageHook::QueryVersion, and wherever a page asks the version:
//       if (auto v = QueryDevVersion(GetCurDevIp(), GetCurDevPort())) {
//           if (v->hardware) row 3 value = *v->hardware;   "1.2"
//           if (v->software) row 4 value = *v->software;   "1.05"
//           if (v->date)     status-bar panel 4 = *v->date; "  VersionDate  20240115"
//       }                                            // no reply: nothing changes
//   PageHook::ReadTeleTextIdentity: ReadTeleTextIdentityWord(ip, port)
// The monitor thread calls ProbeDevType too; every function here is safe on
// any thread (each request owns its socket).
#include "core/DeviceIdentity.h"  // ReadTeleTextIdentityWord
#include "core/DeviceLink.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vek {

inline constexpr int kProbeTimeoutMs = 200;

// Refines a first-generation kind by asking the unit:
//   kind 2 or 12: 47 43 01 -> 12 when the reply begins 47 43 01, else 2;
//   kind 18, 81 or 83: 47 53 03 -> a reply beginning 47 53 03 gives 18 for 18
//   and 83 otherwise, any other reply 81.
// No reply, or any other kind (nothing is sent): the kind unchanged.
int ProbeDevType(const std::string& ip, int port, int kind, int timeoutMs = kProbeTimeoutMs);

// The version rows of the information list, from the 9-byte reply to 47 97.
// A row is absent when the reply stopped before its bytes.
struct DevVersionRows {
    std::optional<std::string> hardware;  // byte 2 as two hexadecimal digits "h.l"
    std::optional<std::string> software;  // low digit of byte 3, ".", byte 4 as two digits
    std::optional<std::string> date;      // "  VersionDate  " + bytes 5..8 (LE) in decimal
};
DevVersionRows VersionRowsFromReply(const u8* reply, int length);

// Asks 47 97 (200 ms, at most 9 bytes); nullopt without a reply.
std::optional<DevVersionRows> QueryDevVersion(const std::string& ip, int port,
                                              int timeoutMs = kProbeTimeoutMs);


}  // namespace vek
