#pragma once
// The network information table (NIT) as the editors build and read it:
// packed BCD numbers, the list editors' section of cable and satellite
// entries, the tree editor's sections of arbitrary descriptors, sections cut
// into and rebuilt from transport-stream packets, and the NIT settings file.
//
// Every length read from a unit or a file is checked against the bytes that
// are there; a section that would not fit its 1024-byte buffer is refused.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

constexpr std::size_t kNitSectionBuffer = 1024;  // table_id, section_length and at most 1021 bytes
constexpr std::uint16_t kNitPid = 0x10;
constexpr std::uint8_t kNitTableId = 0x40;       // actual network
constexpr std::uint8_t kNitOtherTableId = 0x41;  // other network
constexpr std::uint8_t kNetworkNameTag = 0x40;
constexpr std::uint8_t kSatelliteDeliveryTag = 0x43;
constexpr std::uint8_t kCableDeliveryTag = 0x44;
constexpr std::size_t kNitEntrySize = 19;  // one list row: ids, loop length, delivery descriptor

// --- packed BCD -------------------------------------------------------------

constexpr int kNitFrequencyDigits = 8;   // both delivery descriptors
constexpr int kNitSymbolRateDigits = 7;
constexpr int kNitOrbitalDigits = 4;

// The `digits` decimal digits of value, four bits each, the first digit in
// the highest nibble used (digits at most 8). Nothing for a value FitsBcd
// refuses: cut to its low digits it would go out as another number.
std::optional<std::uint32_t> ToBcd(std::int64_t value, int digits);
// The number that `digits` nibbles spell; a nibble above 9 counts as its value.
std::int64_t FromBcd(std::uint32_t bcd, int digits);
// Whether value is 0 or more and has at most `digits` decimal digits (at
// most 8), so ToBcd keeps all of it.
bool FitsBcd(std::int64_t value, int digits);
// x scaled by 10^decimals and cut toward zero, from its shortest decimal
// text, so 474.0000 or 6.875 keep their last digit; 0 for NaN or numbers
// beyond 64 bits.
std::int64_t ScaledForBcd(double x, int decimals);

// --- the list editors' section ---------------------------------------------

// Numbers of a row scaled to the last BCD digit: MHz x 10^4 for cable,
// GHz x 10^5 for satellite frequencies, Msymbol/s x 10^4 for symbol rates.
struct NitCableRow {
    std::uint16_t tsId = 0;
    std::uint16_t originalNetworkId = 0;
    std::int64_t frequency = 0;
    std::uint8_t modulation = 0;  // 0xFF: not a known modulation
    std::int64_t symbolRate = 0;
    std::uint8_t fecOuter = 0;  // 4 bits behind the reserved ones
};

struct NitSatelliteRow {
    std::uint16_t tsId = 0;
    std::uint16_t originalNetworkId = 0;
    std::int64_t frequency = 0;
    int polarization = 0;  // -1: not a known polarisation
    std::int64_t symbolRate = 0;
};

struct NitPrivateDescriptor {
    std::uint8_t tag = 0;
    std::vector<std::uint8_t> data;
};

struct NitListTable {
    std::uint16_t networkId = 0;
    std::uint8_t version = 0;  // 5 bits are used
    std::string name;          // at most 255 bytes
    std::optional<NitPrivateDescriptor> privateDescriptor;
    std::vector<NitCableRow> cable;
    std::vector<NitSatelliteRow> satellite;
    // The reserved bits before section_length (a multiplexer wants 01).
    std::uint8_t lengthReserved = 3;
};

// Whether the row's frequency and symbol rate fit their BCD digits; the
// builders refuse a table with a row that does not.
bool NitRowFits(const NitCableRow& row);
bool NitRowFits(const NitSatelliteRow& row);

// Bytes of the section, CRC included, for a name of nameLength bytes, a
// private descriptor of privateLength data bytes (-1: none) and `rows` entries.
std::size_t NitListSectionSize(std::size_t nameLength, int privateLength, std::size_t rows);
// Writes the section with its CRC; -1 when the name or the private data is
// longer than 255 bytes, a row does not fit (NitRowFits) or the section does
// not fit out or 1024 bytes.
int BuildNitListSection(const NitListTable& table, std::span<std::uint8_t> out);

// The transmux section: the private descriptor alone in the network loop and
// the network name under every cable entry (satellite entries keep their
// delivery descriptor only). Name and private data are taken up to 255 bytes.
std::size_t NitFirstTsLoopSectionSize(const NitListTable& table);
// Writes the section with its CRC; -1 (nothing written) when it would be
// longer than 1024 bytes or than out, or a row does not fit (NitRowFits).
int BuildNitSectionFirstTsLoop(const NitListTable& table, std::span<std::uint8_t> out);

// --- the tree editor's sections --------------------------------------------

struct NitSatelliteDelivery {
    double frequency = 0;        // GHz
    double orbitalPosition = 0;  // degrees
    std::uint32_t westEastFlag = 0;
    std::uint32_t polarization = 0;
    std::uint32_t modulation = 0;
    double symbolRate = 0;  // Msymbol/s
    std::uint32_t fecInner = 0;
};

struct NitCableDelivery {
    double frequency = 0;  // MHz
    std::uint32_t fecOuter = 0;
    std::uint32_t modulation = 0;
    double symbolRate = 0;  // Msymbol/s
    std::uint32_t fecInner = 0;
};

struct NitDescriptor {
    enum class Kind { NetworkName, Satellite, Cable, Other };
    Kind kind = Kind::Other;
    std::string name;  // NetworkName
    NitSatelliteDelivery satellite;
    NitCableDelivery cable;
    std::uint8_t tag = 0;            // Other: written as it stands
    std::vector<std::uint8_t> data;  // Other: at most 255 bytes
};

struct NitTransportStream {
    std::uint32_t tsId = 0;  // low 16 bits are written
    std::uint32_t originalNetworkId = 0;
    std::vector<NitDescriptor> descriptors;
};

struct NitSection {
    std::uint32_t networkId = 0;
    std::vector<NitDescriptor> descriptors;
    std::vector<NitTransportStream> streams;
    std::uint8_t version = 0;  // as read; the serialiser takes it from NitSectionPlace
    std::uint8_t tableId = kNitTableId;  // as read (0x41: another network's table); written as it stands
};

// Reads table id, network id, version, network descriptors and the transport
// stream loop; section numbers and CRC are not looked at. The loops end where
// section_length puts the CRC. False, with out unchanged, when the section
// runs past the bytes or a loop or descriptor past the section.
bool ParseNitSection(std::span<const std::uint8_t> bytes, NitSection& out);
// Whether every frequency, orbital position and symbol rate of the delivery
// descriptors fits its BCD digits.
bool NitNumbersFit(const NitSection& section);
// Where a section stands in its table: the table's version and the section's
// number of 0 to last.
struct NitSectionPlace {
    std::uint8_t version = 0;  // 5 bits are used
    std::uint8_t number = 0;
    std::uint8_t last = 0;
};
// The section with its CRC, under its own table id; nothing when it would be
// longer than 1024 bytes, a name or descriptor longer than 255 bytes, or a
// number does not fit (NitNumbersFit).
std::optional<std::vector<std::uint8_t>> SerialiseNitSection(const NitSection& section, NitSectionPlace place = {});

// Sections one after another on PID 0x10. The counter starts at 0 and steps
// on every packet, from one section to the next too.
std::vector<std::uint8_t> NitSectionsToTsPackets(const std::vector<std::vector<std::uint8_t>>& sections);
// Rebuilds sections from 188-byte packets: a packet with payload_unit_start
// begins a section (its bytes after the pointer field), any other continues
// it from byte 4. Packets before the first start and a last partial packet
// are dropped.
std::vector<std::vector<std::uint8_t>> SectionsFromTsPackets(std::span<const std::uint8_t> packets);

// --- the NIT settings file --------------------------------------------------

struct NitFileCable {
    std::uint16_t tsId = 0;
    std::uint16_t originalNetworkId = 0;
    double frequency = 0;  // MHz
    std::uint8_t modulation = 0;
    double symbolRate = 0;
};

struct NitFileSatellite {
    std::uint16_t tsId = 0;
    std::uint16_t originalNetworkId = 0;
    double frequency = 0;  // GHz
    std::uint8_t polarization = 0;
    double symbolRate = 0;
};

struct NitFileData {
    std::uint16_t networkId = 0;
    std::string name;  // at most 255 bytes are kept
    std::uint8_t descriptorTag = 0;
    std::string descriptorText;  // hexadecimal text as typed, at most 255 bytes kept
    std::vector<NitFileCable> cable;
    std::vector<NitFileSatellite> satellite;
};

// The file of the list editor (withSatellite) or of the cable-only editor.
std::vector<std::uint8_t> WriteNitFile(const NitFileData& data, bool withSatellite);
// Nothing when the marker is wrong or the file ends inside a field or a
// record, or a count promises more records than the file holds, or the
// network name or the descriptor text is not UTF-8 (the editor writes both
// so; bytes of another code page would be shown and sent garbled). A file
// that ends right after its cable records has no satellite rows (the cable-only
// editor writes it so).
std::optional<NitFileData> ReadNitFile(std::span<const std::uint8_t> bytes, bool withSatellite);

}  // namespace vek
