#pragma once
// A text of DVB service information (a network or service name) as the
// bytes a unit gives: a first byte below 0x20 selects the character table
// (0x01-0x0B ISO 8859-5 to -15, 0x10 00 nn ISO 8859 part nn, 0x11 UCS-2,
// 0x14 the Big5 subset of UCS-2, 0x15 UTF-8); any other first byte means the
// default table, ISO 6937 with the euro sign at 0xA4. The bytes are kept as
// given: a text the operator does not change goes back byte for byte, and
// a changed one is written in the table it came in or not at all. Texts on
// this side are UTF-8.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

struct DvbCharTable {
    enum class Kind { Latin6937, Iso8859, Ucs2, Big5Subset, Utf8 };
    Kind kind = Kind::Latin6937;
    int part = 0;                        // Iso8859: the part, 1 to 15 but 12
    std::vector<std::uint8_t> selector;  // the bytes that chose it, as they came
    bool operator==(const DvbCharTable&) const = default;
};

class DvbText {
public:
    DvbText() = default;
    explicit DvbText(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    // The table the bytes select; nothing when the selector is reserved,
    // cut short, or names a table not read here (KS X 1001, GB 2312, an
    // encoding_type_id).
    const std::optional<DvbCharTable>& Table() const { return table_; }
    // The characters; nothing when the table is unknown or a byte sequence
    // is not a character of it.
    const std::optional<std::string>& Text() const { return text_; }
    // The characters for display: what Text holds, or each byte that is
    // not a character of the table (all of them when it is unknown) as U+FFFD.
    std::string Shown() const;
    // The same table holding utf8 instead; nothing when this text cannot
    // be read (Text), its table is not written here (the Big5 subset), utf8
    // is not UTF-8, or one of its characters has no code in the table.
    std::optional<DvbText> WithText(std::string_view utf8) const;

private:
    std::vector<std::uint8_t> bytes_;
    std::optional<DvbCharTable> table_;
    std::optional<std::string> text_;
};

}  // namespace vek
