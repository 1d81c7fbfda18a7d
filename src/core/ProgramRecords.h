#pragma once
// The program records every program tree is built from, and the small lists
// that travel with them. All are plain fixed-layout structs: frames keep them
// in arrays, clear them with one assignment and copy them as blocks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace vek {

constexpr std::size_t kMaxPrograms = 128;
constexpr std::size_t kMaxStreams = 32;
constexpr std::size_t kMaxEcmPids = 32;
constexpr std::size_t kMaxNameChars = 32;
// A provider is held as the unit lists it: its length byte counts up to 255.
constexpr std::size_t kMaxProviderChars = 255;
// The A5 length byte counts the provider plus 2: a longer one cannot go back.
constexpr std::size_t kMaxSentProviderChars = 253;
constexpr std::size_t kMaxCaEntries = 64;
constexpr std::size_t kMaxPidMapItems = 64;

// One program as a device lists it on an input or output channel.
struct ProgramRecord {
    std::uint32_t channel;
    std::uint32_t index;  // position in the list, from 0
    std::uint16_t pmtPid;
    std::uint16_t pcrPid;
    std::uint8_t streamCount;
    std::uint8_t streamTypes[kMaxStreams + 1];  // ISO/IEC 13818-1 stream_type
    std::uint16_t streamPids[kMaxStreams];
    char name[kMaxNameChars + 1];
    std::uint8_t outputSelection;  // 0: not switched; else the output number
    std::uint8_t scrambled;        // as listed: 0 clear, any other value scrambled
    std::uint8_t listedBeyond;     // ListedBeyond bits: what the unit listed that this record cannot hold
    std::uint32_t programNumber;   // 16 bits used
    std::uint8_t ecmPidCount;
    std::uint16_t ecmPids[kMaxEcmPids];
    std::uint8_t serviceType;
    char serviceProvider[257];
};

// What a unit listed of a program beyond its record. Such a record is shown
// as far as it holds, but an edit of it would send the program cut: it is
// refused instead.
enum ListedBeyond : std::uint8_t {
    kNameBeyondRecord = 1,     // a name longer than kMaxNameChars
    kStreamsBeyondRecord = 2,  // more than kMaxStreams streams
    kEcmPidsBeyondRecord = 4,  // more than kMaxEcmPids ECM PIDs
};

// The same program in the layout of the ISDB remultiplexer: one more name
// byte, so every field behind the name sits one byte later.
struct IsdbProgramRecord {
    std::uint32_t channel;
    std::uint32_t index;
    std::uint16_t pmtPid;
    std::uint16_t pcrPid;
    std::uint8_t streamCount;
    std::uint8_t streamTypes[kMaxStreams + 1];
    std::uint16_t streamPids[kMaxStreams];
    char name[kMaxNameChars + 2];
    std::uint8_t outputSelection;
    std::uint8_t scrambled;
    std::uint32_t programNumber;
    std::uint8_t ecmPidCount;
    std::uint16_t ecmPids[kMaxEcmPids];
    std::uint8_t serviceType;
    char serviceProvider[257];
};

struct ProgramTable {
    std::uint32_t programCount;
    ProgramRecord programs[kMaxPrograms];
};

struct IsdbProgramTable {
    std::uint32_t programCount;
    IsdbProgramRecord programs[kMaxPrograms];
};

// The conditional-access systems of a channel: entry i is the pair
// (caSystemId[i], caPid[i]); the CA PIDs are the channel's EMM PIDs.
struct CaSystemList {
    std::uint8_t count;
    std::uint16_t caSystemId[kMaxCaEntries];
    std::uint16_t caPid[kMaxCaEntries];
};

struct PidMapEntry {
    std::uint8_t channel;
    std::uint16_t oldPid;
    std::uint16_t newPid;
};

struct PidMapList {
    std::uint8_t count;
    PidMapEntry entries[kMaxPidMapItems];
};

// Frames and tables rely on these layouts staying fixed.
static_assert(std::is_trivially_copyable_v<ProgramRecord> && std::is_standard_layout_v<ProgramRecord>);
static_assert(sizeof(ProgramRecord) == 476);
static_assert(offsetof(ProgramRecord, listedBeyond) == 145 && offsetof(ProgramRecord, programNumber) == 148);
static_assert(sizeof(IsdbProgramRecord) == 476);
static_assert(offsetof(IsdbProgramRecord, outputSelection) == offsetof(ProgramRecord, outputSelection) + 1);
static_assert(sizeof(ProgramTable) == 60932);
static_assert(sizeof(CaSystemList) == 258);

// How a reply compared with the records it filled.
enum class ParseResult {
    Complete,   // read as announced
    Clamped,    // announced more than the records hold; the surplus was skipped
    Truncated,  // the reply ended early; only what was read completely is kept
};

// The listedBeyond mark tells of one reading of a unit: it never goes into
// a configuration file nor comes from one, where its byte was padding (files
// written elsewhere may hold anything there). Clears it in every record of
// whole ProgramTables held as bytes: a file's image once written, or the
// tables just copied from one.
void ClearListedBeyond(std::span<std::uint8_t> tables);

// Record copies between the two layouts. Counts are kept within the record's
// capacity and the texts always end in a terminator. ConvertProgramRecord is
// false when the ISDB name is longer than the common record's 32 characters:
// the copy then holds it cut, fit to be shown but not to be written.
bool ConvertProgramRecord(ProgramRecord& out, const IsdbProgramRecord& in);
void CopyToIsdbRecord(IsdbProgramRecord& out, const ProgramRecord& in);
// Copies the program count (at most 128) and that many records.
void CopyProgramTable(IsdbProgramTable& out, const ProgramTable& in);

}  // namespace vek
