/*
 * Emulates the request handling of a transmux-family unit. AddTransmuxResponder fills a
 * TransmuxState with programs and tables and hooks its Answer into the profile, and Answer then
 * reads or changes that state request by request. Writes are kept, so a later list or slice read
 * shows them. ProgramListReply turns program records into numbered datagrams, and TransmuxUnit
 * puts the input block and the responder together for type 0x85.
 */
#include "support/emulator/TransmuxUnits.h"

#include "core/ByteCursor.h"
#include "core/ProgramListCodecs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace vek::test {

namespace {

constexpr std::uint8_t kTransmuxType = 0x85;
constexpr std::size_t kChunk = 1000;

// The size check comes first, so a request shorter than head is a mismatch and is not read past
// its end.
bool Starts(const Bytes& request, std::initializer_list<int> head)
{
    if (request.size() < head.size())
        return false;
    std::size_t i = 0;
    for (int b : head)
        if (request[i++] != static_cast<std::uint8_t>(b))
            return false;
    return true;
}

std::vector<FakeDevice::Reply> One(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

// What the emulated unit keeps between requests.
struct TransmuxState {
    // Hides the namespace constant of the same name inside this struct, so Answer matches the type
    // that AddTransmuxResponder stores here, for example 0x4E, and not always 0x85.
    std::uint8_t kTransmuxType = 0x85;
    std::vector<std::vector<ProgramRecord>> inputs;
    // One flat table with 128 entries per input: program n of input c sits at (c - 1) * 128 + n.
    std::vector<std::uint8_t> onOff;
    std::int32_t tsId = 1;
    std::int32_t orgNetworkId = 0x2011;
    std::uint8_t sdt = 1;
    std::uint8_t pidMappingOff = 0;
    // Indexed directly by the channel byte of the request, so input 1 is entry 1, not entry 0.
    std::array<std::vector<std::pair<std::uint16_t, std::uint16_t>>, 9> pidPass;
    Bytes caElement;  // behind the programs of every list; empty: none

    // Works on a copy and fills in outputSelection from onOff, so the table stays the single
    // source of the on/off state. Channel 2, index 1 reads entry 129. The channel must be between
    // 1 and the number of inputs, which Answer checks before calling.
    std::vector<ProgramRecord> Listed(int channel) const
    {
        std::vector<ProgramRecord> out = inputs[std::size_t(channel - 1)];
        for (ProgramRecord& p : out)
            p.outputSelection = onOff[std::size_t((channel - 1) * 128) + p.index];
        return out;
    }

    // Returns nullopt for a request it does not handle and an empty vector for one it accepts in
    // silence; the two must not be mixed up. Size and channel checks sit in the conditions, so a
    // malformed request usually falls through to nullopt.
    std::optional<std::vector<FakeDevice::Reply>> Answer(const Bytes& r)
    {
        if (Starts(r, {0x47, kTransmuxType, 0x01}) && r.size() == 5)
            return One(ReadSlice(r));
        if (Starts(r, {0x47, kTransmuxType, 0x02}) && r.size() >= 9)
            return One(WriteSlice(r));
        if (Starts(r, {0x47, kTransmuxType, 0x0A, 0x00}))
            return One({0x47, kTransmuxType, 0x0A, 0x00, pidMappingOff});
        if (Starts(r, {0x47, kTransmuxType, 0x0A, 0x01}) && r.size() == 5) {
            pidMappingOff = r[4];
            return One(Bytes(r.begin(), r.begin() + 4));
        }
        if ((Starts(r, {0x47, kTransmuxType, 0x07}) || Starts(r, {0x47, kTransmuxType, 0x09})) && r.size() == 5 && r[3] >= 1 &&
            r[3] <= inputs.size())
            return ProgramListReply(r, Listed(r[3]), caElement);
        // Acknowledged with its first 8 bytes; no state changes.
        if (Starts(r, {0x47, kTransmuxType, 0x08}) && r.size() >= 8)
            return One(Bytes(r.begin(), r.begin() + 8));
        if (Starts(r, {0x47, kTransmuxType, 0x13}) && r.size() == 4 && r[3] < pidPass.size()) {
            Bytes out(r);
            out.push_back(static_cast<std::uint8_t>(pidPass[r[3]].size()));
            for (auto [oldPid, newPid] : pidPass[r[3]])
                out.insert(out.end(), {std::uint8_t(oldPid >> 8), std::uint8_t(oldPid), std::uint8_t(newPid >> 8),
                                       std::uint8_t(newPid)});
            return One(out);
        }
        // The size must fit the count in byte 4 exactly: two pairs need 5 + 4 * 2 = 13 bytes. The
        // new list replaces the old one, and a count of 0 empties it. PIDs are big-endian, so 1F
        // FF 01 00 passes 0x1FFF as 0x0100.
        if (Starts(r, {0x47, kTransmuxType, 0x12}) && r.size() >= 5 && r[3] < pidPass.size() &&
            r.size() == 5 + 4 * std::size_t(r[4])) {
            auto& list = pidPass[r[3]];
            list.clear();
            for (std::size_t i = 5; i + 4 <= r.size(); i += 4)
                list.emplace_back(std::uint16_t(r[i] << 8 | r[i + 1]), std::uint16_t(r[i + 2] << 8 | r[i + 3]));
            return One(Bytes(r.begin(), r.begin() + 5));
        }
        // The program count follows the on/off table and counts entries equal to 1, while the rate
        // is fixed.
        if (r == Bytes{0x47, kTransmuxType, 0x10}) {
            const int programs = static_cast<int>(std::count(onOff.begin(), onOff.end(), 1));
            return One({0x47, kTransmuxType, 0x10, std::uint8_t(programs), 0x9C, 0x40});  // 40000 x 188 / 128 kbit/s
        }
        if (Starts(r, {0x47, kTransmuxType, 0x0C}))
            return std::vector<FakeDevice::Reply>{};  // the NIT's fragments get no answer
        return std::nullopt;
    }

    // The slice number is little-endian in bytes 3 and 4. The five request bytes are padded with
    // zeros to nine, so the value starts at byte 9, as it does in a write. An unknown slice gets
    // just its request back.
    Bytes ReadSlice(const Bytes& r)
    {
        Bytes out(r);
        out.resize(9, 0);
        ByteBuilder data;
        switch (r[3] | r[4] << 8) {
        case 2: out.insert(out.end(), onOff.begin(), onOff.end()); return out;
        case 5: data.u8(sdt); break;
        case 6: data.u32le(static_cast<std::uint32_t>(tsId)); break;
        case 7: data.u32le(static_cast<std::uint32_t>(orgNetworkId)); break;
        default: return Bytes(r);
        }
        const Bytes bytes = data.take();
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    }

    // Needs at least the 9 header bytes, which Answer ensures. The acknowledgement is the same
    // whether or not the value was stored, so a caller has to read the slice back to see the
    // result. The data length is little-endian in bytes 7 and 8: 512 bytes of on/off table arrive
    // as 00 02.
    Bytes WriteSlice(const Bytes& r)
    {
        const std::size_t length = std::size_t(r[7] | r[8] << 8);
        if (r.size() != 9 + length)
            return Bytes(r.begin(), r.begin() + 9);
        const std::uint8_t* data = r.data() + 9;
        // Reads four bytes, so it may be called only after the length is known to be 4. The top
        // byte is shifted as unsigned to keep a set bit 31 from overflowing int.
        auto i32 = [&] { return std::int32_t(data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t(data[3]) << 24); };
        switch (r[3] | r[4] << 8) {
        case 2:
            // A table of another length is ignored, since Listed relies on 128 entries for each
            // input.
            if (length == onOff.size())
                std::memcpy(onOff.data(), data, length);
            break;
        case 5: if (length == 1) sdt = data[0]; break;
        case 6: if (length == 4) tsId = i32(); break;
        case 7: if (length == 4) orgNetworkId = i32(); break;
        default: break;
        }
        return Bytes(r.begin(), r.begin() + 9);
    }
};

}  // namespace

// n counts from 0 while the name and program number count from 1: n = 2 gives PMT 0x120, PCR and
// video 0x121, audio 0x122 and program number 3. The same n on another channel has the same PIDs.
// The record starts zeroed, which also terminates the name, as memcpy leaves the terminator out.
ProgramRecord TransmuxProgram(int channel, int n)
{
    ProgramRecord p{};
    p.channel = std::uint32_t(channel);
    p.index = std::uint32_t(n);
    p.pmtPid = std::uint16_t(0x100 + 16 * n);
    p.pcrPid = std::uint16_t(0x101 + 16 * n);
    p.streamCount = 2;
    p.streamTypes[0] = 0x02;
    p.streamPids[0] = std::uint16_t(0x101 + 16 * n);
    p.streamTypes[1] = 0x04;
    p.streamPids[1] = std::uint16_t(0x102 + 16 * n);
    const std::string name = "CCTV-" + std::to_string(n + 1);
    std::memcpy(p.name, name.data(), name.size());
    p.programNumber = std::uint32_t(n + 1);
    p.serviceType = 1;
    return p;
}

Bytes PackedProgramTlvs(const std::vector<ProgramRecord>& programs)
{
    Bytes data;
    for (const ProgramRecord& p : programs) {
        std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
        const int n = PackProgramTlvCa2(p, tlv);
        // A negative length from the packer is taken as 0, so such a record adds no bytes.
        data.insert(data.end(), tlv.begin(), tlv.begin() + std::max(n, 0));
    }
    return data;
}

// The request must have at least 4 bytes. Fragments are cut at byte counts, not at TLV borders, so
// a reader has to join them before parsing. Each carries the whole head, then 0x01, its number
// from 1 and the total: 2500 data bytes make three datagrams with 1000, 1000 and 500.
std::vector<FakeDevice::Reply> ProgramListReply(const Bytes& request, const std::vector<ProgramRecord>& programs,
                                                const Bytes& caElement)
{
    Bytes data = PackedProgramTlvs(programs);
    data.insert(data.end(), caElement.begin(), caElement.end());
    const Bytes head = {request[0], request[1], request[2], request[3], 0, 0, 0, std::uint8_t(programs.size())};
    // Rounds up, with a minimum of one, so an empty input still gets a reply of 11 header bytes.
    const std::size_t count = std::max<std::size_t>(1, (data.size() + kChunk - 1) / kChunk);
    std::vector<FakeDevice::Reply> out;
    for (std::size_t i = 0; i < count; ++i) {
        Bytes datagram = head;
        datagram.insert(datagram.end(), {0x01, std::uint8_t(i + 1), std::uint8_t(count)});
        const std::size_t from = i * kChunk;
        const std::size_t to = std::min(data.size(), from + kChunk);
        datagram.insert(datagram.end(), data.begin() + long(from), data.begin() + long(to));
        out.push_back({std::move(datagram), {}, {}});
    }
    return out;
}

// Two 16-byte tuner records, then 16 bytes for the output. Tuner frequencies are in MHz but the
// QAM frequency is in 10 kHz steps, and the lock bits 0x05 land in byte 46.
Bytes TransmuxInputBlock()
{
    ByteBuilder b;
    b.u32le(12000);
    b.u32le(10600);
    b.u32le(27500);
    b.u8(1);
    b.u8(1);
    b.fill(0, 2);
    b.u32le(11550);
    b.u32le(10600);
    b.u32le(6875);
    b.u8(0);
    b.u8(0);
    b.fill(0, 2);
    b.u32le(47400);
    b.u32le(6875);
    for (int v : {1, 0, 35, 2, 0, 0, 0x05, 0})
        b.u8(std::uint8_t(v));
    return b.take();
}

// programCounts must not be empty, because entry 0 of the on/off table is set, and no count may
// exceed the 128 entries of an input's row. The responder holds the state by shared pointer, so
// copies of it work on the same tables.
void AddTransmuxResponder(UnitProfile& profile, std::uint8_t type, const std::vector<int>& programCounts, int variant)
{
    auto state = std::make_shared<TransmuxState>();
    state->kTransmuxType = type;
    state->inputs.resize(programCounts.size());
    state->onOff.assign(128 * programCounts.size(), 0);
    for (std::size_t c = 1; c <= programCounts.size(); ++c)
        for (int n = 0; n < programCounts[c - 1]; ++n)
            state->inputs[c - 1].push_back(TransmuxProgram(int(c), n));
    state->onOff[0] = 1;
    state->pidPass[1] = {{0x1FFF, 0x0100}};
    if (variant != 0) {
        // The first program of each input scrambled, a CA system behind every
        // list, other ids and another PID passed.
        const auto v = static_cast<std::uint8_t>(variant);
        for (std::vector<ProgramRecord>& programs : state->inputs)
            if (!programs.empty()) {
                programs[0].scrambled = 1;
                programs[0].ecmPidCount = 1;
                programs[0].ecmPids[0] = std::uint16_t(0x1F0 + v);
            }
        // Variant 2 gives A4 04 0B 02 01 02: tag, length of the rest, then CA system 0x0B02 and
        // two more bytes.
        state->caElement = {0xA4, 4, 0x0B, v, 0x01, v};
        state->tsId += variant;
        state->orgNetworkId += variant;
        state->pidPass[1] = {{0x1FFF, std::uint16_t(0x0100 + v)}};
    }
    profile.responders.push_back([state](const Bytes& request) { return state->Answer(request); });
    profile.sameInEveryVariant.insert(profile.sameInEveryVariant.end(), {{0x47, type, 0x07}, {0x47, type, 0x09}});
}

UnitProfile TransmuxUnit(int variant)
{
    UnitProfile p = HeadEndUnit::Newer(kTransmuxType);
    p.blocks.push_back({{0x47, kTransmuxType, 0x03}, {0x47, kTransmuxType, 0x04}, TransmuxInputBlock()});
    AddTransmuxResponder(p, kTransmuxType, {3, 2, 0, 1}, variant);
    return p;
}

}  // namespace vek::test
