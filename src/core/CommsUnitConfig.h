#pragma once
// The communications unit's configuration file: the ten settable fields of
// its 92-byte parameter block (little-endian) as an INI text, section
// "Params", keys in the order the unit's tools write them:
//
//   [Params]
//   pid=1FF            hexadecimal, no prefix
//   powSet=3           and refch0, refch1, bandRateCtrl, userServiceCtrl, clearCnt
//   ipaddr=10.1.2.3    and ipmask, ipgateaddr
//
//   std::string text = CommsUnitConfigText(block);
//   if (auto error = ApplyCommsUnitConfig(text, block)) ... // nothing changed
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vek {

inline constexpr std::size_t kCommsUnitBlockSize = 92;

// The file's text for the block's settable fields.
std::string CommsUnitConfigText(std::span<const std::uint8_t> block);

// Writes the file's ten fields into the block; the other bytes stay. A
// missing key reads 0 ("0.0.0.0" for an address) except "pid", which must
// be there. A value that is no number, a PID beyond 32 bits or an address
// that is no dotted IPv4 text refuses the whole file: the block is left as
// it was and the reason returned.
std::optional<std::string> ApplyCommsUnitConfig(std::string_view text, std::span<std::uint8_t> block);

}  // namespace vek
