// A program record from the input, packed by one of the three encoders and
// read back by the parser of the list form that carries that encoding.
// Rule: the decode of an encode gives the record back (counts cut to the
// record's capacity, each name to the bytes it fills of its field), a
// provider beyond the 253 bytes its length byte counts is refused, and the
// program never outgrows the largest program size.
#include "FuzzSupport.h"
#include "core/NameText.h"
#include "core/ProgramListCodecs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

using namespace vek;

namespace {

enum class Encoder { Plain, Ca, Ca2 };

// Bytes of the piece, zeros too, at most maxChars; the rest of the field zero.
void TextFrom(fuzz::FuzzInput& in, char* field, std::size_t maxChars)
{
    const auto bytes = in.take(in.u8() % (maxChars + 1));
    std::copy(bytes.begin(), bytes.end(), field);
}

// The field as it goes out and comes back: the bytes the name fills, zeros after.
template <std::size_t N>
std::array<char, N> NameAsSent(const char (&field)[N], std::size_t measured)
{
    std::array<char, N> out{};
    const std::size_t n = DvbNameExtent(std::span(reinterpret_cast<const std::uint8_t*>(field), measured));
    std::copy_n(field, n, out.begin());
    return out;
}

ProgramRecord RecordFrom(fuzz::FuzzInput& in)
{
    ProgramRecord rec{};
    rec.outputSelection = in.u8();
    rec.pmtPid = in.u16();
    rec.programNumber = static_cast<std::uint32_t>(in.u16()) << 16 | in.u16();
    rec.pcrPid = in.u16();
    // Up to a few beyond capacity, so the encoders' cut is exercised.
    rec.streamCount = in.u8() % (kMaxStreams + 8);
    for (std::size_t i = 0; i < kMaxStreams; ++i) {
        rec.streamTypes[i] = in.u8();
        rec.streamPids[i] = in.u16();
    }
    TextFrom(in, rec.name, kMaxNameChars);
    rec.ecmPidCount = in.u8() % (kMaxEcmPids + 8);
    for (auto& pid : rec.ecmPids)
        pid = in.u16();
    rec.serviceType = in.u8();
    TextFrom(in, rec.serviceProvider, sizeof rec.serviceProvider - 1);
    return rec;
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const std::uint8_t selector = in.u8();
    const auto encoder = static_cast<Encoder>(selector % 3);
    const std::uint8_t channel = in.u8();
    ProgramRecord rec = RecordFrom(in);
    const std::size_t streams = std::min<std::size_t>(rec.streamCount, kMaxStreams);
    const std::size_t ecm = std::min<std::size_t>(rec.ecmPidCount, kMaxEcmPids);
    // A3 goes out only with ECM PIDs and is read only for a scrambled
    // program, so those encodings keep the two in step. The plain encoding
    // sends no A3 and is read by the form that looks for none off channel 1.
    // The scrambled byte goes back as it is, whatever its value.
    rec.scrambled = encoder == Encoder::Plain ? (selector & 0x80 ? selector : 0)
                                              : (ecm != 0 ? static_cast<std::uint8_t>(selector | 1) : 0);
    const std::uint8_t listChannel = encoder == Encoder::Plain && channel == 1 ? 2 : channel;

    // Header (channel in byte 3, one program), the program, an empty CA list.
    std::array<std::uint8_t, 8 + ProgramTlv::kMaxSize + 2> list{};
    list[3] = listChannel;
    list[7] = 1;
    const auto slot = std::span(list).subspan(8, ProgramTlv::kMaxSize);
    const int written = encoder == Encoder::Plain ? PackProgramTlv(rec, slot)
                        : encoder == Encoder::Ca  ? PackProgramTlvCa(rec, slot)
                                                  : PackProgramTlvCa2(rec, slot);
    const auto providerSent = NameAsSent(rec.serviceProvider, kMaxProviderChars);
    const std::size_t providerLength =
        DvbNameExtent(std::span(reinterpret_cast<const std::uint8_t*>(rec.serviceProvider), kMaxProviderChars));
    if (encoder == Encoder::Ca2 && providerLength > kMaxSentProviderChars) {
        FUZZ_CHECK(written == -1);
        return 0;
    }
    FUZZ_CHECK(written > 0);
    FUZZ_CHECK((list[9] << 8 | list[10]) == written - 3);
    list[8 + written] = ProgramTlv::kCaList;
    list[8 + written + 1] = 0;
    const auto reply = std::span<const std::uint8_t>(list).first(8 + written + 2);

    auto table = std::make_unique<ProgramTable>();
    std::memset(table.get(), 0, sizeof *table);
    CaSystemList ca{};
    const ParseResult result = encoder == Encoder::Plain ? ParseProgramListA(reply, *table)
                               : encoder == Encoder::Ca  ? ParseProgramListC(reply, *table, ca)
                                                         : ParseProgramList(reply, *table, ca);
    FUZZ_CHECK(result == ParseResult::Complete);
    FUZZ_CHECK(table->programCount == 1);
    const ProgramRecord& back = table->programs[0];
    FUZZ_CHECK(back.channel == listChannel && back.index == 0);
    FUZZ_CHECK(back.outputSelection == rec.outputSelection);
    FUZZ_CHECK(back.scrambled == rec.scrambled);
    FUZZ_CHECK(back.pmtPid == rec.pmtPid && back.pcrPid == rec.pcrPid);
    FUZZ_CHECK(back.programNumber == (rec.programNumber & 0xFFFF));
    FUZZ_CHECK(back.streamCount == streams);
    for (std::size_t i = 0; i < streams; ++i)
        FUZZ_CHECK(back.streamTypes[i] == rec.streamTypes[i] && back.streamPids[i] == rec.streamPids[i]);
    const auto nameSent = NameAsSent(rec.name, kMaxNameChars);
    FUZZ_CHECK(std::equal(nameSent.begin(), nameSent.end(), back.name));
    if (encoder == Encoder::Plain) {
        FUZZ_CHECK(back.ecmPidCount == 0);
    } else {
        FUZZ_CHECK(back.ecmPidCount == ecm);
        FUZZ_CHECK(std::equal(rec.ecmPids, rec.ecmPids + ecm, back.ecmPids));
        FUZZ_CHECK(ca.count == 0);
    }
    if (encoder == Encoder::Ca2) {
        FUZZ_CHECK(back.serviceType == rec.serviceType);
        FUZZ_CHECK(std::equal(providerSent.begin(), providerSent.end(), back.serviceProvider));
    }
    return 0;
}
