/*
 * Builds ISDB-T requests, decodes their replies and reads the unit's program list. A request is
 * 0x47, the type, a command and optional arguments; the decoders accept only a reply that repeats
 * those first three bytes and is long enough for its fields. ReadIsdbTPrograms combines both
 * sides: it asks for the summary, then for one program after another by index. The layer functions
 * translate between three flags, a code from 0 to 7 and its text.
 */
#include "core/IsdbTReplies.h"

#include "core/ByteCursor.h"
#include "core/DeviceLink.h"

#include <algorithm>

namespace vek {

namespace {

constexpr std::size_t kIsdbTEcho = 3;
constexpr std::size_t kIsdbTAlarmReplySize = 5;
constexpr std::size_t kIsdbTRatesReplySize = 19;
constexpr std::size_t kIsdbTSummaryReplySize = 8;
// This and the next two offsets count from the start of the program record, not of the reply.
// Eight bytes of header and ten streams of four bytes end at 48.
constexpr std::size_t kIsdbTStreamCountAt = 48;
constexpr std::size_t kIsdbTLayerCodeAt = 49;
constexpr std::size_t kIsdbTNameAt = 52;
constexpr std::size_t kIsdbTReadBuffer = 1024;

bool EchoesIsdbT(std::span<const std::uint8_t> reply, std::uint8_t command, std::size_t needed)
{
    // The size test comes first and demands at least three bytes even for a smaller needed, so the
    // indexing behind it stays in range.
    return reply.size() >= std::max(needed, kIsdbTEcho) && reply[0] == 0x47 && reply[1] == kIsdbTType &&
           reply[2] == command;
}

// Indexed by layer code, so the order must match IsdbLayerCode and IsdbLayersOf.
constexpr const char* kIsdbLayerTexts[] = {"->Layer NO",  "->Layer A",   "->Layer B",   "->Layer C",
                                           "->Layer A,B", "->Layer A,C", "->Layer B,C", "->Layer A,B,C"};

}  // namespace

std::vector<std::uint8_t> IsdbTRequest(std::uint8_t command, std::span<const std::uint8_t> arguments)
{
    std::vector<std::uint8_t> request{0x47, kIsdbTType, command};
    AppendBytes(request, arguments);
    return request;
}

std::vector<std::uint8_t> IsdbTIndexRequest(std::uint8_t command, std::uint32_t index)
{
    // The index travels as four bytes, lowest first: 258 becomes 02 01 00 00.
    ByteBuilder b;
    b.u32le(index);
    const std::vector<std::uint8_t> argument = b.take();
    return IsdbTRequest(command, argument);
}

std::optional<std::uint16_t> DecodeIsdbTAlarms(std::span<const std::uint8_t> reply)
{
    if (!EchoesIsdbT(reply, kIsdbTAlarms, kIsdbTAlarmReplySize))
        return std::nullopt;
    return static_cast<std::uint16_t>(reply[3] | reply[4] << 8);
}

std::optional<std::array<std::uint32_t, 4>> DecodeIsdbTRates(std::span<const std::uint8_t> reply)
{
    if (!EchoesIsdbT(reply, kIsdbTRates, kIsdbTRatesReplySize))
        return std::nullopt;
    // Four rates of four bytes behind the three-byte echo make up the 19 bytes just checked.
    ByteReader r(reply.subspan(kIsdbTEcho));
    std::array<std::uint32_t, 4> rates{};
    for (std::uint32_t& rate : rates)
        rate = r.u32le();
    return rates;
}

std::optional<IsdbTSummary> DecodeIsdbTSummary(std::span<const std::uint8_t> reply)
{
    if (!EchoesIsdbT(reply, kIsdbTSummary, kIsdbTSummaryReplySize))
        return std::nullopt;
    ByteReader r(reply.subspan(kIsdbTEcho));
    IsdbTSummary s;
    s.siLayer = r.u8();
    s.count = r.u32le();
    return s;
}

std::optional<IsdbTProgram> DecodeIsdbTProgram(std::span<const std::uint8_t> reply)
{
    if (!EchoesIsdbT(reply, kIsdbTProgram, kIsdbTProgramReplySize))
        return std::nullopt;
    // The size check above makes this cut valid; bytes beyond the record are left out.
    const std::span<const std::uint8_t> record =
        reply.subspan(kIsdbTProgramOffset, kIsdbTProgramReplySize - kIsdbTProgramOffset);
    ByteReader r(record);
    IsdbTProgram p;
    p.number = r.u16le();
    p.pmtPid = r.u16le();
    p.pcrPid = r.u16le();
    r.skip(2);
    // The record has room for ten streams whatever count it claims.
    const std::size_t count = std::min<std::size_t>(record[kIsdbTStreamCountAt], kIsdbTMaxStreams);
    for (std::size_t k = 0; k < count; ++k) {
        IsdbTStream s;
        s.type = r.u16le();
        s.pid = r.u16le();
        p.streams.push_back(s);
    }
    p.layerCode = record[kIsdbTLayerCodeAt];
    // With fewer than ten streams the reader stops short of the name, so it is placed by offset:
    // after two streams it stands at 16, not 52.
    r.seek(kIsdbTNameAt);
    p.name = r.fixedText(kIsdbTNameBytes);
    return p;
}

// Single layers take codes 1 to 3 and pairs 4 to 6, told apart by the layer they lack. A and C
// give n = 2 with c set and b clear, hence 5.
std::uint8_t IsdbLayerCode(IsdbLayers layers)
{
    const int n = layers.a + layers.b + layers.c;
    if (n == 3)
        return 7;
    if (n == 0)
        return 0;
    if (n == 1)
        return layers.a ? 1 : layers.b ? 2 : 3;
    return !layers.c ? 4 : !layers.b ? 5 : 6;
}

// The inverse of IsdbLayerCode; a code above 7 gives the same result as 0.
IsdbLayers IsdbLayersOf(std::uint8_t code)
{
    switch (code) {
    case 1: return {true, false, false};
    case 2: return {false, true, false};
    case 3: return {false, false, true};
    case 4: return {true, true, false};
    case 5: return {true, false, true};
    case 6: return {false, true, true};
    case 7: return {true, true, true};
    default: return {};
    }
}

std::string IsdbLayerText(std::uint8_t code)
{
    return code < std::size(kIsdbLayerTexts) ? kIsdbLayerTexts[code] : std::string();
}

// False means the summary failed, and out is then untouched. True can still come with a partial
// list, so compare the size of programs with announced to tell. The timeout applies to each
// exchange, not to the whole read.
bool ReadIsdbTPrograms(const std::string& ip, int port, int timeoutMs, IsdbTProgramList& out)
{
    std::vector<std::uint8_t> reply(kIsdbTReadBuffer, 0);
    const std::vector<std::uint8_t> ask = IsdbTRequest(kIsdbTSummary);
    int n = UdpRequestBuf(ip, port, ask.data(), static_cast<int>(ask.size()), reply.data(),
                          static_cast<int>(reply.size()), timeoutMs);
    const std::optional<IsdbTSummary> summary = DecodeIsdbTSummary(Received(reply.data(), n));
    if (!summary)
        return false;
    IsdbTProgramList list;
    list.siLayer = summary->siLayer;
    list.announced = summary->count;
    // The cap bounds the number of exchanges whatever count the unit reports; announced keeps the
    // uncapped figure.
    const std::uint32_t readable = std::min<std::uint32_t>(summary->count, kIsdbTMaxPrograms);
    for (std::uint32_t i = 0; i < readable; ++i) {
        const std::vector<std::uint8_t> one = IsdbTIndexRequest(kIsdbTProgram, i);
        n = UdpRequestBuf(ip, port, one.data(), static_cast<int>(one.size()), reply.data(),
                          static_cast<int>(reply.size()), timeoutMs);
        std::optional<IsdbTProgram> program = DecodeIsdbTProgram(Received(reply.data(), n));
        // Stopping instead of skipping keeps each program's position in the list equal to its
        // index on the unit.
        if (!program)
            break;
        list.programs.push_back(std::move(*program));
    }
    out = std::move(list);
    return true;
}

// Describes a list with a four-byte count followed by four-byte items, so item 3 starts at 4 + 3 *
// 4 = 16.
ItemListLayout IsdbPidPassLayout()
{
    return {.count = {.offset = 0, .width = 4, .order = ByteOrder::LittleEndian},
            .firstItem = 4,
            .stride = 4,
            .maxItems = kIsdbTMaxPidPass};
}

}  // namespace vek
