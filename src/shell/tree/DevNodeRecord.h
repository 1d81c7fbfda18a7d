#pragma once
// The record of one device-tree node, 284 bytes in "InfoTree.bin"
// (numbers little-endian):
//   offset 0    u8      kind: 100 = frequency point, else the unit's device type code
//   offset 1    256     name, NUL-terminated (at most 255 characters)
//   offset 257  19      IP address text, NUL-terminated (at most 18 characters)
//   offset 276  i32     UDP port
//   offset 280  i32     number of direct children (set by the saver)
#include "core/ByteCursor.h"
#include "shell/tree/FieldText.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vek {

struct DevNodeRecord {
    static constexpr std::size_t kSize = 284;
    static constexpr std::size_t kNameField = 256;
    static constexpr std::size_t kIpField = 19;
    static constexpr std::size_t kMaxName = kNameField - 1;
    static constexpr std::size_t kMaxIp = kIpField - 1;
    static constexpr std::uint8_t kFreqPoint = 100;
    static constexpr std::uint8_t kEndOfList = 0;  // only the file's end record

    std::uint8_t kind = 0;
    std::string name;  // at most kMaxName characters
    std::string ip;    // at most kMaxIp characters; empty for a frequency point
    std::int32_t port = 0;
    std::int32_t childCount = 0;  // meaningful in the file only

    static DevNodeRecord FreqPoint(const std::string& name);
    static DevNodeRecord Unit(std::uint8_t kind, const std::string& name, const std::string& ip,
                              std::int32_t port);

    bool isFreqPoint() const { return kind == kFreqPoint; }

    // Cut to the fields: longer texts are never stored past them.
    void setName(const std::string& text);
    void setIp(const std::string& text);

    // Reads 284 bytes; the texts end at their field's last byte at the latest.
    static DevNodeRecord decode(ByteReader& in);
    void encode(ByteWriter& out) const;

    bool operator==(const DevNodeRecord&) const = default;
};

}  // namespace vek
