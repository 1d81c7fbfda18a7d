#pragma once
// The commands every newer unit answers whatever its kind. They use a
// two-byte frame, 0x47 and the command code, without a device type byte; the
// reply begins with the same two bytes. The identity query lives in
// DeviceIdentity.h, the configuration transfer in ConfigBlob.h.
#include "core/DeviceLink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek {

constexpr u8 kCmdRemoteSave = 0x09;
constexpr u8 kCmdRemoteLoad = 0x0A;
constexpr u8 kCmdFactorySetting = 0x0B;
constexpr u8 kCmdRestart = 0x15;
constexpr u8 kCmdManagementIpRead = 0x16;
constexpr u8 kCmdManagementIpWrite = 0x17;
constexpr u8 kCmdJobProgress = 0xAA;
constexpr u8 kCmdDataPortIp = 0xAB;
constexpr u8 kCmdAlarms = 0x95;
constexpr u8 kCmdVersion = 0x97;
constexpr u8 kCmdConfigDownload = 0xB0;
constexpr u8 kCmdConfigUpload = 0xB1;

// The device frames' form: a 1024-byte buffer and 3000 ms.
constexpr int kCommonCommandTimeoutMs = 3000;
constexpr int kCommonReplySize = 1024;
// The main window's remote load and restart wait 500 ms for at most 2 bytes.
constexpr int kMainCommandTimeoutMs = 500;
constexpr int kMainCommandReplySize = 2;
// The main window's version query: 200 ms, at most 9 bytes.
constexpr int kVersionQueryTimeoutMs = 200;
constexpr int kVersionQueryReplySize = 9;
// The monitor's alarm query: 100 ms, at most 20 bytes.
constexpr int kAlarmQueryTimeoutMs = 100;
constexpr int kAlarmReplySize = 20;

// Sends 47 <command> and waits once for a reply of at most replySize bytes
// (a longer one counts as none). Returns the reply length, or -1.
int SendCommonCommand(const std::string& ip, int port, u8 command,
                      int timeoutMs = kCommonCommandTimeoutMs, int replySize = kCommonReplySize);
// Sends 47 <command> without waiting for a reply; true when it went out.
bool PostCommonCommand(const std::string& ip, int port, u8 command);

// The unit stores its running configuration / reloads its stored one /
// returns to factory settings / restarts. The reply length, or -1; no reply
// byte is examined.
int RequestRemoteSave(const std::string& ip, int port, int timeoutMs = kCommonCommandTimeoutMs,
                      int replySize = kCommonReplySize);
int RequestRemoteLoad(const std::string& ip, int port, int timeoutMs = kCommonCommandTimeoutMs,
                      int replySize = kCommonReplySize);
int RequestFactorySetting(const std::string& ip, int port, int timeoutMs = kCommonCommandTimeoutMs,
                          int replySize = kCommonReplySize);
int RequestRestart(const std::string& ip, int port, int timeoutMs = kCommonCommandTimeoutMs,
                   int replySize = kCommonReplySize);

// The device frames' version read: both outputs 0 first; on a reply, hardware
// is reply byte 2 and software byte 3 (0 where the reply stopped short) and
// the result is the hardware byte; without a reply the result is -1.
int ReadDeviceVersion(const std::string& ip, int port, int& hardware, int& software,
                      int timeoutMs = kCommonCommandTimeoutMs);

// The whole version reply as the main window shows it; bytes the reply did
// not carry read 0.
struct VersionInfo {
    u8 hardware = 0;          // byte 2
    u8 software = 0;          // byte 3
    u8 softwareRevision = 0;  // byte 4
    std::uint32_t date = 0;   // bytes 5..8, least significant byte first
};
// A reply to 47 97 as received; any reply counts, fields it did not reach read 0.
VersionInfo DecodeVersionReply(ReplyBytes reply);
bool QueryVersionInfo(const std::string& ip, int port, VersionInfo& info,
                      int timeoutMs = kVersionQueryTimeoutMs);

// The reply to the alarm query 47 95: byte 2 the reply family (a first-generation
// family code or the unit's type code), byte 3 the number of codes, then the
// codes as 16-bit words, least significant byte first.
struct AlarmReply {
    u8 family = 0;
    u8 count = 0;                       // as announced
    std::vector<std::uint16_t> codes;   // those of the count the reply carried
    std::vector<u8> raw;                // the reply as received
};
// False for a reply shorter than 4 bytes or one that does not echo 47 95.
bool UnpackAlarmReply(const u8* reply, int len, AlarmReply& out);
// One alarm query; false without a usable reply.
bool QueryAlarmCodes(const std::string& ip, int port, AlarmReply& out,
                     int timeoutMs = kAlarmQueryTimeoutMs);

}  // namespace vek
