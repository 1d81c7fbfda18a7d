/*
 * Emulates an ISDB-T remultiplexer with twelve inputs and two outputs. Plain settings are
 * registered as blocks, while programs, NIT pieces, speeds and local time entries live in one
 * state object behind a responder. A program exists once, in the list of its input; being placed
 * on an output is a matter of its layer bits and output number, so the output lists are worked out
 * afresh for each request. Program commands are tried first, then those whose fourth byte is an
 * output. Anything unmatched yields nullopt, and the periphery responder added last handles a
 * separate set of commands.
 */
#include "support/emulator/IsdbMuxUnits.h"
#include "support/emulator/IsdbMuxPeriphery.h"

#include "core/IsdbNitBlock.h"
#include "core/IsdbProgramTlv.h"
#include "core/LocalTimeOffsetEntryCodec.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace vek::test {

namespace {

constexpr std::uint8_t kIsdbUnitType = 0x89;
constexpr std::size_t kIsdbPieceHead = 12;

std::vector<FakeDevice::Reply> IsdbOne(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

std::uint32_t IsdbLe32(const Bytes& r, std::size_t at)
{
    return std::uint32_t(r[at]) | std::uint32_t(r[at + 1]) << 8 | std::uint32_t(r[at + 2]) << 16 |
           std::uint32_t(r[at + 3]) << 24;
}

// strncpy fills the rest of tsName with zeros, but a name as long as the field would have no
// terminator. 473142857 Hz is 473 1/7 MHz, an ISDB-T channel centre.
IsdbNitTsEntry IsdbEmulatedTs(std::uint16_t tsid, const char* name)
{
    IsdbNitTsEntry e;
    e.transportStreamId = tsid;
    e.originalNetworkId = 0x7FE1;
    std::strncpy(e.tsName, name, sizeof e.tsName);
    e.keyId = 1;
    e.transmissionTypeInfo = 15;
    e.xyCount = 2;
    e.xy[0] = 3;
    e.xy[1] = 12;
    e.frequencyCount = 1;
    e.frequenciesHz[0] = 473142857;
    return e;
}

// PIDs follow from the number: program 51 (0x33) gets PMT 0x133, PCR 0x233 and streams 0x333 and
// 0x433. Numbers below 0x100 keep these ranges apart. Bit n of layers places the program in layer
// n.
IsdbProgramRecord IsdbEmulatedProgram(const char* name, std::uint16_t number, std::uint8_t layers)
{
    IsdbProgramRecord r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    std::strcpy(r.serviceProvider, "ISDB");
    r.serviceType = 1;
    r.programNumber = number;
    r.pmtPid = std::uint16_t(0x100 + number);
    r.pcrPid = std::uint16_t(0x200 + number);
    r.streamCount = 2;
    r.streamTypes[0] = 0x1B;
    r.streamPids[0] = std::uint16_t(0x300 + number);
    r.streamTypes[1] = 0x0F;
    r.streamPids[1] = std::uint16_t(0x400 + number);
    r.outputSelection = layers;
    return r;
}

// The unit's own encoding carries the placement (0x82) as well.
Bytes IsdbPlacedTlv(const IsdbProgramRecord& r)
{
    Bytes tlv = EncodeIsdbProgramTlv(r);
    // The last two bytes are the placement: the output number, which this unit keeps in the field
    // scrambled, and the layer bits.
    const Bytes placement = {0x82, 0x00, 0x02, 0x00, 0x00, 0x00, r.scrambled, r.outputSelection};
    tlv.insert(tlv.end(), placement.begin(), placement.end());
    // The first four bytes hold the size of what follows them, low byte first. They have to be
    // rewritten because the placement added 8 bytes.
    const std::uint32_t total = std::uint32_t(tlv.size() - 4);
    for (int k = 0; k < 4; ++k)
        tlv[std::size_t(k)] = std::uint8_t(total >> (8 * k));
    return tlv;
}

// What the emulated unit keeps between requests.
struct IsdbMuxState {
    // Indexed by input. The lists are filled at setup and not resized afterwards, which keeps the
    // pointers from Placed valid while a request is handled.
    std::array<std::vector<IsdbProgramRecord>, 12> inputs;

    // The programs of input grp + 1 placed in the layer of the output.
    std::vector<IsdbProgramRecord*> Placed(std::uint8_t layer, std::uint8_t grp, std::uint8_t out)
    {
        // The order is that of the input list, and positions count matches alone. NEWS has layer
        // bits 3, so it is item 0 in both layer 0 and layer 1 of output 0. An unknown input or
        // layer gives an empty list.
        std::vector<IsdbProgramRecord*> placed;
        if (grp < inputs.size() && layer < 3)
            for (IsdbProgramRecord& r : inputs[grp])
                if ((r.outputSelection >> layer & 1) && r.scrambled == out)
                    placed.push_back(&r);
        return placed;
    }

    // Answer has already checked that r holds at least four bytes; longer forms are checked per
    // command.
    std::optional<std::vector<FakeDevice::Reply>> AnswerPrograms(const Bytes& r)
    {
        switch (r[2]) {
        case 0x03:
            if (r.size() == 4 && r[3] < inputs.size())
                return IsdbOne({0x47, kIsdbUnitType, 0x03, r[3], 0x00});
            break;
        case 0x04:
            if (r.size() == 5 && r[3] < inputs.size()) {
                Bytes reply(r);
                // The count and the record are sent for an existing program; an index past the end
                // returns the 5-byte request alone, which marks the end of the list.
                if (r[4] < inputs[r[3]].size()) {
                    reply.push_back(std::uint8_t(inputs[r[3]].size()));
                    const Bytes tlv = IsdbPlacedTlv(inputs[r[3]][r[4]]);
                    reply.insert(reply.end(), tlv.begin(), tlv.end());
                }
                return IsdbOne(reply);
            }
            break;
        case 0x07:
            if (r.size() == 7 && r[3] < inputs.size() && r[4] < inputs[r[3]].size() && r[6] < 3) {
                // Adds a layer and keeps those already set: layer 2 turns bits 3 into 7. Repeating
                // the request changes nothing.
                inputs[r[3]][r[4]].outputSelection |= std::uint8_t(1 << r[6]);
                return IsdbOne(r);
            }
            break;
        // These three share a 7-byte head: layer, input, output, then the position in the list
        // from Placed. That position is not the index in the input, and it shifts once an earlier
        // program is removed.
        case 0x05:
        case 0x08:
        case 0x06: {
            if (r.size() < 7)
                break;
            const auto placed = Placed(r[3], r[4], r[5]);
            Bytes reply(r.begin(), r.begin() + 7);
            if (r[2] == 0x05 && r.size() == 7) {
                if (r[6] < placed.size()) {
                    reply.push_back(std::uint8_t(placed.size()));
                    const Bytes tlv = IsdbPlacedTlv(*placed[r[6]]);
                    reply.insert(reply.end(), tlv.begin(), tlv.end());
                }
                return IsdbOne(reply);
            }
            // Reading past the end got a bare head above; removing or modifying there gets no
            // answer.
            if (r[6] >= placed.size())
                break;
            IsdbProgramRecord& program = *placed[r[6]];
            if (r[2] == 0x08 && r.size() == 7) {
                // Clears this layer's bit and no other, so the program stays in its input and in
                // its other layers. The shift is in range, as Placed finds nothing for layers
                // above 2.
                program.outputSelection &= std::uint8_t(~(1 << r[3]));
                return IsdbOne(reply);
            }
            if (r[2] == 0x06) {
                // The new record starts right after the head. If it cannot be decoded, the stored
                // program stays untouched.
                const auto changed = DecodeIsdbProgramTlv(ReplyBytes(r).subspan(7));
                if (!changed)
                    break;
                // The placement is carried over from the stored program, so an edit cannot move
                // it. As there is one record per program, the edit shows in the input list and in
                // every layer that holds it.
                IsdbProgramRecord kept = changed->record;
                kept.outputSelection = program.outputSelection;
                kept.scrambled = program.scrambled;
                program = kept;
                return IsdbOne(reply);
            }
            break;
        }
        default: break;
        }
        return std::nullopt;
    }

    std::array<Bytes, 2> nit;
    std::array<std::array<std::uint32_t, 6>, 2> speeds{};
    std::array<std::vector<Bytes>, 2> localTime;  // 484-byte entries

    std::optional<std::vector<FakeDevice::Reply>> Answer(const Bytes& r)
    {
        if (r.size() < 4 || r[0] != 0x47 || r[1] != kIsdbUnitType)
            return std::nullopt;
        // This has to come before the check on byte 3: program commands carry an input up to 11 or
        // a layer there, and the check would turn those above 1 away.
        if (auto programs = AnswerPrograms(r))
            return programs;
        if (r.size() < 5 || r[3] > 1)
            return std::nullopt;
        const std::uint8_t out = r[3];
        switch (r[2]) {
        case 0x22:
            if (r.size() == 5 && r[4] < 6) {
                Bytes reply(r);
                for (int k = 0; k < 4; ++k)
                    reply.push_back(std::uint8_t(speeds[out][r[4]] >> (8 * k)));
                return IsdbOne(reply);
            }
            break;
        case 0x23:
            if (r.size() == 9 && r[4] < 6) {
                // The value sits after the 5-byte head, low byte first; the reply repeats the head
                // without it.
                speeds[out][r[4]] = IsdbLe32(r, 5);
                return IsdbOne(Bytes(r.begin(), r.begin() + 5));
            }
            break;
        case 0x24:
        case 0x25: return AnswerNitPiece(r);
        case 0x2C: {
            const std::size_t i = r[4];
            Bytes reply(r.begin(), r.begin() + 5);
            // Past the end, index 0xFF in a 5-byte reply says there is no such entry. Otherwise
            // the list length comes before the entry.
            if (i >= localTime[out].size()) {
                reply[4] = 0xFF;
                return IsdbOne(reply);
            }
            reply.push_back(std::uint8_t(localTime[out].size()));
            reply.insert(reply.end(), localTime[out][i].begin(), localTime[out][i].end());
            return IsdbOne(reply);
        }
        case 0x2D:
            if (r.size() == 6 + kLocalTimeOffsetEntrySize) {
                // Every write names the length of the whole list as well as its own index. With n
                // = 1 a list of three is cut to one entry, and n = 0 empties it, in which case the
                // data is ignored. Slots gained by growing stay empty until their own write
                // arrives.
                const std::size_t i = r[4];
                const std::size_t n = r[5];
                localTime[out].resize(n);
                if (i < n)
                    localTime[out][i].assign(r.begin() + 6, r.end());
                return IsdbOne(Bytes(r.begin(), r.begin() + 6));
            }
            break;
        default: break;
        }
        return std::nullopt;
    }

    // Byte 3 was checked by Answer, so it indexes nit directly. Offset and length are
    // little-endian at bytes 4 and 8. A read of 20 bytes at offset 90 from a 100-byte block
    // returns the 12-byte head and 10 bytes; the head still says 20.
    std::optional<std::vector<FakeDevice::Reply>> AnswerNitPiece(const Bytes& r)
    {
        if (r.size() < kIsdbPieceHead)
            return std::nullopt;
        const std::size_t offset = IsdbLe32(r, 4);
        const std::size_t length = IsdbLe32(r, 8);
        Bytes& block = nit[r[3]];
        Bytes reply(r.begin(), r.begin() + kIsdbPieceHead);
        if (r[2] == 0x24) {
            // The unit gives what it has from the offset on; past the end only the header.
            for (std::size_t k = offset; k < offset + length && k < block.size(); ++k)
                reply.push_back(block[k]);
            return IsdbOne(reply);
        }
        // A write must carry exactly the length it announces and fit inside the block, which
        // therefore keeps its starting size.
        if (r.size() != kIsdbPieceHead + length || offset + length > block.size())
            return std::nullopt;
        std::copy(r.begin() + kIsdbPieceHead, r.end(), block.begin() + std::ptrdiff_t(offset));
        return IsdbOne(reply);
    }
};

}  // namespace

Bytes IsdbMuxOutputBlock(std::uint8_t output)
{
    Bytes b(64, 0);
    b[0] = 0x5A;  // the unit's own
    b[1] = output == 0 ? 3 : 2;
    b[2] = 2;
    b[8] = output == 0 ? 1 : 0;
    // One row of four bytes per layer, stored from byte 12 on, so the third row fills bytes 20 to
    // 23. The last column adds up to 13 on both outputs (1 + 12 and 5 + 4 + 4), the number of
    // segments in an ISDB-T channel.
    const std::uint8_t layers[2][3][4] = {{{1, 1, 2, 1}, {3, 2, 2, 12}, {0, 0, 0, 0}},
                                          {{1, 0, 1, 5}, {2, 1, 2, 4}, {3, 2, 3, 4}}};
    for (int l = 0; l < 3; ++l)
        for (int k = 0; k < 4; ++k)
            b[12 + 4 * l + k] = layers[output][l][k];
    b[40] = 0xA5;
    return b;
}

// Two 16-bit ids, low byte first: 0x7FE1 twice on output 0 and 0x7FE2 twice on output 1. The first
// matches the network id in that output's NIT.
Bytes IsdbMuxStreamIdBlock(std::uint8_t output)
{
    return {std::uint8_t(0xE1 + output), 0x7F, std::uint8_t(0xE1 + output), 0x7F, 0, 0x11, 0x22, 0x33};
}

Bytes IsdbMuxTableLayerBlock(std::uint8_t output)
{
    if (output == 0)
        return {0, 1, 1, 1, 1, 1, 0x44, 0x55};
    return {0, 255, 2, 2, 3, 3, 0x44, 0x55};
}

Bytes IsdbMuxPmtLayerBlock(std::uint8_t output)
{
    Bytes b(40, 0);
    if (output == 0) {
        b[0] = 1;
        b[1] = 2;
    }
    return b;
}

// Gives a different value for each output and index: output 1, index 3 is 32, while output 0 has
// 31 there.
std::uint32_t IsdbMuxSpeed(std::uint8_t output, std::uint8_t index) { return 10u * index + output + 1u; }

Bytes IsdbMuxNitBlock(std::uint8_t output)
{
    IsdbNitBlock block;
    if (output == 0) {
        block.enabled = true;
        block.version = 3;
        block.networkId = 0x7FE1;
        block.networkName = "ISDB-T";
        block.entries = {IsdbEmulatedTs(0x12, "DTV"), IsdbEmulatedTs(0x13, "DTV2")};
    }
    // The optional is dereferenced directly, so the values set above must stay within what the
    // encoder accepts. Output 1 encodes a default block.
    return *EncodeIsdbNitBlock(block);
}

UnitProfile IsdbMuxUnit()
{
    UnitProfile p = HeadEndUnit::Newer(kIsdbUnitType);
    for (std::uint8_t o = 0; o < 2; ++o) {
        p.blocks.push_back({{0x47, kIsdbUnitType, 0x30, o}, {0x47, kIsdbUnitType, 0x31, o}, IsdbMuxOutputBlock(o)});
        // Here the output comes before the byte that tells the two requests apart; in the 0x0C
        // pair below it comes after.
        p.blocks.push_back({{0x47, kIsdbUnitType, 0x09, o, 0x00}, {0x47, kIsdbUnitType, 0x09, o, 0x01},
                            IsdbMuxStreamIdBlock(o)});
        p.blocks.push_back({{0x47, kIsdbUnitType, 0x0C, 0x00, o}, {0x47, kIsdbUnitType, 0x0C, 0x01, o},
                            IsdbMuxTableLayerBlock(o)});
        p.blocks.push_back({{0x47, kIsdbUnitType, 0x34, o}, {0x47, kIsdbUnitType, 0x35, o}, IsdbMuxPmtLayerBlock(o)});
    }
    // One block for the whole unit, with no output byte in its requests.
    p.blocks.push_back({{0x47, kIsdbUnitType, 0x32}, {0x47, kIsdbUnitType, 0x33}, {0, 0, 0, 0}});

    // Shared with the responder below, which keeps it alive after this function returns.
    auto state = std::make_shared<IsdbMuxState>();
    for (std::uint8_t o = 0; o < 2; ++o) {
        state->nit[o] = IsdbMuxNitBlock(o);
        for (std::uint8_t i = 0; i < 6; ++i)
            state->speeds[o][i] = IsdbMuxSpeed(o, i);
    }
    // Inputs 1 and 5 have programs, the others none. NEWS alone starts out placed, in layers 0 and
    // 1 of output 0.
    state->inputs[0] = {IsdbEmulatedProgram("ONE", 1, 0), IsdbEmulatedProgram("TWO", 2, 0)};
    state->inputs[4] = {IsdbEmulatedProgram("NEWS", 51, 3), IsdbEmulatedProgram("SPORT", 52, 0),
                        IsdbEmulatedProgram("MOVIE", 53, 0), IsdbEmulatedProgram("MUSIC", 54, 0)};
    LocalTimeOffsetEntry japan;
    std::memcpy(japan.countryCode, "JPN", 3);
    japan.rowCount = 1;
    // 0x0900 is the offset +09:00 written as decimal digits, not a count of minutes.
    japan.rows[0] = {0, 0, 0x0900, 40};
    const auto bytes = EncodeLocalTimeOffsetEntry(japan);
    // Output 1 gets no entry, so its first read is answered with index 0xFF.
    state->localTime[0].push_back(Bytes(bytes.begin(), bytes.end()));
    p.responders.push_back([state](const Bytes& request) { return state->Answer(request); });
    p.sameInEveryVariant = {{0x47, kIsdbUnitType, 0x04}, {0x47, kIsdbUnitType, 0x05}};
    AddIsdbMuxPeriphery(p);
    return p;
}

}  // namespace vek::test
