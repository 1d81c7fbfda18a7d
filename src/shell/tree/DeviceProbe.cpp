/*
 * Asks a unit short questions over UDP and turns the answers into a refined kind or display texts.
 * The type probe looks only at whether the reply echoes the request, while the version query hands
 * its bytes to a parser that needs no network.
 */
#include "shell/tree/DeviceProbe.h"

#include "core/ByteCursor.h"
#include "core/CommonCommands.h"
#include "core/DeviceIdentity.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace vek {

namespace {

constexpr int kProbeBufferSize = 1024;
constexpr int kProbeRequestLen = 3;

// Sends the 3-byte probe; -1 without a reply, else whether the reply begins
// with the probe.
int ProbeAnswer(const std::string& ip, int port, const std::array<u8, 3>& probe, int timeoutMs)
{
    // Carries the request out and the reply back, so the comparison below needs the separate probe
    // array.
    std::array<u8, kProbeBufferSize> buf{};
    std::memcpy(buf.data(), probe.data(), probe.size());
    const int n = UdpRequest(ip, port, buf.data(), kProbeBufferSize, kProbeRequestLen, timeoutMs);
    // An empty reply counts as none and leaves the caller's kind unchanged.
    if (n <= 0)
        return -1;
    return EchoMatches(buf.data(), n, probe.data(), kProbeRequestLen) ? 1 : 0;
}

std::string Hex2(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

char HexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0xFu]; }

}  // namespace

int ProbeDevType(const std::string& ip, int port, int kind, int timeoutMs)
{
    switch (kind) {
    case 2:
    case 12: {
        const int answer = ProbeAnswer(ip, port, {0x47, 0x43, 0x01}, timeoutMs);
        if (answer < 0)
            return kind;
        return answer ? 12 : 2;
    }
    case 18:
    case 81:
    case 83: {
        const int answer = ProbeAnswer(ip, port, {0x47, 0x53, 0x03}, timeoutMs);
        if (answer < 0)
            return kind;
        if (!answer)
            return 81;
        // The echo does not tell 18 from 83, so the old kind decides: 18 stays, 81 becomes 83.
        return kind == 18 ? 18 : 83;
    }
    default:
        return kind;
    }
}

DevVersionRows VersionRowsFromReply(const u8* reply, int length)
{
    DevVersionRows rows;
    // A negative length cast to size_t would become huge, so it reads as empty.
    ByteReader r(reply, length > 0 ? static_cast<std::size_t>(length) : 0);
    r.skip(2);
    if (r.has(1)) {
        const unsigned hardware = r.u8();
        rows.hardware = std::string{HexDigit(hardware >> 4), '.', HexDigit(hardware)};
    }
    if (r.has(2)) {
        const unsigned software = r.u8();
        const unsigned revision = r.u8();
        // The first byte's high digit is dropped: 0x31 and 0x05 give "1.05".
        rows.software = std::string{HexDigit(software), '.'} + Hex2(revision);
    }
    // If the software row lacked its two bytes, this test fails too, so the date is never read
    // from a wrong offset.
    if (r.has(4))
        rows.date = "  VersionDate  " + std::to_string(r.u32le());
    return rows;
}

std::optional<DevVersionRows> QueryDevVersion(const std::string& ip, int port, int timeoutMs)
{
    const u8 request[2] = {0x47, kCmdVersion};
    std::array<u8, kVersionQueryReplySize> reply{};
    const int n = UdpRequestBuf(ip, port, request, 2, reply.data(), kVersionQueryReplySize, timeoutMs);
    if (n < 0)
        return std::nullopt;
    return VersionRowsFromReply(reply.data(), n);
}

}  // namespace vek
