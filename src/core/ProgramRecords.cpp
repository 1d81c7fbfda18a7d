#include "core/ProgramRecords.h"

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

template <std::size_t N>
std::uint8_t Capped(std::uint8_t count, const std::uint16_t (&)[N])
{
    return static_cast<std::uint8_t>(std::min<std::size_t>(count, N));
}

// Both layouts share their field names, so one copy serves both directions.
// The name and the provider are copied as fixed fields and terminated in the
// target, whatever the source held.
template <typename Out, typename In>
void CopyRecordFields(Out& out, const In& in)
{
    out.channel = in.channel;
    out.index = in.index;
    out.pmtPid = in.pmtPid;
    out.pcrPid = in.pcrPid;
    out.streamCount = Capped(in.streamCount, out.streamPids);
    std::memcpy(out.streamTypes, in.streamTypes, kMaxStreams);
    std::memcpy(out.streamPids, in.streamPids, sizeof out.streamPids);
    std::memcpy(out.name, in.name, kMaxNameChars + 1);
    out.name[sizeof out.name - 1] = '\0';
    if constexpr (sizeof out.name > kMaxNameChars + 1)
        out.name[kMaxNameChars] = '\0';
    out.outputSelection = in.outputSelection;
    out.scrambled = in.scrambled;
    out.programNumber = in.programNumber;
    out.ecmPidCount = Capped(in.ecmPidCount, out.ecmPids);
    std::memcpy(out.ecmPids, in.ecmPids, sizeof out.ecmPids);
    out.serviceType = in.serviceType;
    // A provider is at most what its length byte counts; the rest of the field is its end.
    std::memcpy(out.serviceProvider, in.serviceProvider, kMaxProviderChars);
    out.serviceProvider[kMaxProviderChars] = '\0';
}

}  // namespace

void ClearListedBeyond(std::span<std::uint8_t> tables)
{
    for (std::size_t t = 0; t + sizeof(ProgramTable) <= tables.size(); t += sizeof(ProgramTable))
        for (std::size_t i = 0; i < kMaxPrograms; ++i)
            tables[t + offsetof(ProgramTable, programs) + i * sizeof(ProgramRecord) +
                   offsetof(ProgramRecord, listedBeyond)] = 0;
}

bool ConvertProgramRecord(ProgramRecord& out, const IsdbProgramRecord& in)
{
    CopyRecordFields(out, in);
    return ::strnlen(in.name, sizeof in.name) <= kMaxNameChars;
}

void CopyToIsdbRecord(IsdbProgramRecord& out, const ProgramRecord& in) { CopyRecordFields(out, in); }

void CopyProgramTable(IsdbProgramTable& out, const ProgramTable& in)
{
    out.programCount = std::min<std::uint32_t>(in.programCount, kMaxPrograms);
    for (std::uint32_t i = 0; i < out.programCount; ++i)
        CopyToIsdbRecord(out.programs[i], in.programs[i]);
}

}  // namespace vek
