#pragma once
// The one way a name the operator typed becomes the bytes of its field.
// Two kinds of field exist:
//  - DVB service information text (network, service and provider names):
//    the bytes as read stay when the text is unchanged; an edit goes in the
//    table it came in when that table holds it, else in the first table
//    that does (the default table, ISO 8859-5 to -15, UTF-8);
//  - a unit's own record text: one byte a character, ISO 8859-1.
// What a field cannot hold is refused, never replaced or cut. Texts on this
// side are UTF-8.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

enum class NameRefusal {
    None,
    Character,  // a character the field has no code for
    Length,     // more bytes than the field holds
};

struct EncodedName {
    std::vector<std::uint8_t> bytes;
    NameRefusal refusal = NameRefusal::None;
    bool ok() const { return refusal == NameRefusal::None; }
};

// typed as DVB text of at most maxBytes bytes, selector included. asRead
// is what the unit gave for the field (empty for a new one).
EncodedName EncodeDvbName(std::string_view typed, std::size_t maxBytes, std::span<const std::uint8_t> asRead = {});
// The text DVB bytes show; a byte no table reads shows as U+FFFD.
std::string ShownDvbName(std::span<const std::uint8_t> bytes);
// How many bytes of a zero-padded field a DVB name fills: up to its last
// byte that is not padding, NULs inside kept (a selector 0x10 00 nn holds
// them too), and in the two-byte tables to the end of its last character.
// Cut at a NUL inside, a name would show and go back without what follows.
// A two-byte name whose odd last byte ends the field keeps that byte.
std::size_t DvbNameExtent(std::span<const std::uint8_t> field);

// typed as record text of at most maxBytes bytes.
EncodedName EncodeRecordName(std::string_view typed, std::size_t maxBytes);
// The text of record bytes, up to the first NUL.
std::string ShownRecordName(std::span<const std::uint8_t> bytes);

}  // namespace vek
