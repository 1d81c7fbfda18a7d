// Program-list replies of every firmware form. The first byte picks the
// parser (and, for the forms without a channel in the header, the channel);
// the rest is the reply. Rules: every count stays within its record, every
// text ends inside its field, each program keeps its position as index, and
// every record read packs again within the largest program size (or is
// refused whole when its provider is too long to go back, or when the unit
// listed more of it than the record holds).
#include "FuzzSupport.h"
#include "core/NameText.h"
#include "core/ProgramListCodecs.h"

#include <array>
#include <cstring>
#include <memory>

using namespace vek;

namespace {

bool Terminated(const char* text, std::size_t field) { return std::memchr(text, 0, field) != nullptr; }

void CheckRecord(const ProgramRecord& rec)
{
    FUZZ_CHECK(rec.streamCount <= kMaxStreams);
    FUZZ_CHECK(rec.ecmPidCount <= kMaxEcmPids);
    FUZZ_CHECK((rec.listedBeyond & ~(kNameBeyondRecord | kStreamsBeyondRecord | kEcmPidsBeyondRecord)) == 0);
    FUZZ_CHECK(Terminated(rec.name, sizeof rec.name));
    FUZZ_CHECK(Terminated(rec.serviceProvider, sizeof rec.serviceProvider));

    std::array<std::uint8_t, ProgramTlv::kMaxSize> packed{};
    const int written = PackProgramTlvCa2(rec, packed);
    // A provider longer than its length byte counts is refused, never cut.
    const std::size_t provider =
        DvbNameExtent(std::span(reinterpret_cast<const std::uint8_t*>(rec.serviceProvider), kMaxProviderChars));
    if (provider > kMaxSentProviderChars || rec.listedBeyond != 0)
        FUZZ_CHECK(written == -1);
    else
        FUZZ_CHECK(written > 0 && static_cast<std::size_t>(written) <= packed.size());
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const std::uint8_t selector = in.u8();
    const auto reply = in.rest();
    const std::uint32_t callerChannel = selector >> 4;

    auto table = std::make_unique<ProgramTable>();
    std::memset(table.get(), 0, sizeof *table);
    CaSystemList ca{};
    switch (selector % 7) {
    case 0: ParseProgramList(reply, *table, ca); break;
    case 1: ParseProgramListC(reply, *table, ca); break;
    case 2: ParseProgramList9(reply, *table, ca); break;
    case 3: ParseProgramList4(reply, callerChannel, *table, ca); break;
    case 4: ParseProgramListA(reply, *table); break;
    case 5: {
        ByteReader cursor(reply);
        ParseProgramListB(cursor, *table, ca);
        FUZZ_CHECK(cursor.pos() <= reply.size());
        break;
    }
    default: {
        auto bySystem = std::make_unique<CompactScrambledBytes>();
        ParseCompactProgramList(reply, *table, callerChannel, ca, bySystem.get());
        break;
    }
    }

    FUZZ_CHECK(table->programCount <= kMaxPrograms);
    FUZZ_CHECK(ca.count <= kMaxCaEntries);
    for (std::uint32_t i = 0; i < table->programCount; ++i) {
        CheckRecord(table->programs[i]);
        FUZZ_CHECK(table->programs[i].index == i);
    }
    return 0;
}
