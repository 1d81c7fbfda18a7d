#pragma once
// The conditional-access list of a channel on the wire and its upload.
#include "core/ByteCursor.h"
#include "core/ProgramRecords.h"

#include <cstdint>
#include <string>

namespace vek {

// The A4 length byte counts 4 bytes per entry, so a list sent to a device
// holds at most 63 entries.
constexpr std::size_t kMaxSentCaEntries = 63;
constexpr int kCaListTimeoutMs = 1000;

// Writes A4, 4 x count, then per entry CA_system_ID and CA PID big-endian.
// Returns 2 + 4 x count, or 0 (nothing written) when the list holds more
// entries than the length byte can announce or the output is too small.
int PackCaListTlv(const CaSystemList& list, ByteWriter& out);

// Sends b0 b1 b2 b3, the TLV length as 16 bits big-endian, then the A4 TLV,
// and waits for one reply. Returns the reply length; -1 on no reply or when
// the list cannot be packed (nothing is sent then).
int SendCaList(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, const std::string& ip, int port,
               std::uint8_t b3, const CaSystemList& list, int timeoutMs = kCaListTimeoutMs);

// The remultiplexers' form: b0 b1 b2 b3, the TLV length (16 bits
// big-endian), 00 00, then the A4 TLV. As SendCaList otherwise.
int SendCaListHead8(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, const std::string& ip, int port,
                    std::uint8_t b3, const CaSystemList& list, int timeoutMs = kCaListTimeoutMs);
}  // namespace vek
