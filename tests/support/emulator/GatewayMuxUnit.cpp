/*
 * Emulates a gateway of type 0x69 with 13 channels, all answered from one state object that the
 * profile's responder keeps alive. Read requests return the stored bytes or program records built
 * from the selection, and accepted writes replace those bytes, so the next read shows them.
 * Requests of the wrong length or with a channel out of range get no answer in the commands that
 * check them.
 */
#include "support/emulator/GatewayMuxUnit.h"

#include "support/emulator/IpDecoderUnits.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace vek::test {

namespace {

constexpr int kGwChannels = 13;
constexpr int kGwPrograms = 3;

std::vector<FakeDevice::Reply> GwOne(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

// Echoes at most n bytes of the request, fewer if it is shorter, and puts the payload behind them.
Bytes GwEcho(const Bytes& r, std::size_t n, const Bytes& payload = {})
{
    Bytes out(r.begin(), r.begin() + long(std::min(n, r.size())));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

void GwPutLe32(Bytes& out, std::uint32_t v)
{
    for (int shift = 0; shift <= 24; shift += 8)
        out.push_back(std::uint8_t(v >> shift));
}

// The PIDs depend on the index alone and so repeat on each input; the name tells the programs
// apart. Input 2, index 1 gives "GW2-2", PMT PID 0x210 and number 22. The name is copied without a
// terminator and relies on the zeroed record.
ProgramRecord GwProgram(int input, int i, std::uint8_t selected)
{
    ProgramRecord p{};
    p.channel = std::uint32_t(input);
    p.index = std::uint32_t(i);
    p.pmtPid = std::uint16_t(0x200 + 16 * i);
    p.pcrPid = std::uint16_t(0x201 + 16 * i);
    p.streamCount = 2;
    p.streamTypes[0] = 0x02;
    p.streamPids[0] = std::uint16_t(0x201 + 16 * i);
    p.streamTypes[1] = 0x04;
    p.streamPids[1] = std::uint16_t(0x202 + 16 * i);
    const std::string name = "GW" + std::to_string(input) + "-" + std::to_string(i + 1);
    std::memcpy(p.name, name.data(), name.size());
    p.programNumber = std::uint32_t(input * 10 + i + 1);
    p.serviceType = 1;
    p.outputSelection = selected;
    return p;
}

struct GatewayMuxState {
    Bytes ipTable;
    Bytes serviceAddress = {69, 1, 168, 192, 0, 255, 255, 255};
    // Holds one byte per program, so its size is also the number of programs the channel lists.
    std::array<Bytes, kGwChannels> selection;
    // Each entry keeps its count byte in front of the items, ready to be sent as it is; a single 0
    // is an empty list.
    std::array<Bytes, kGwChannels> pidPass;
    Bytes outputBlock;
    std::uint8_t pidMapping = 1;
    Bytes lastNit;
    Bytes lastEdit;

    // Needs at least one program on input 1, because its first selection byte is set below.
    explicit GatewayMuxState(std::size_t input1Programs)
    {
        for (int n = 1; n <= kGwChannels; ++n) {
            const int port = 2233 + n;
            // Eight bytes per channel with the port low byte first: channel 1 has 2234 (0x08BA),
            // stored as BA 08.
            ipTable.insert(ipTable.end(), {std::uint8_t(n), 2, 1, 239, std::uint8_t(port), std::uint8_t(port >> 8), 1, 0});
            selection[std::size_t(n - 1)] = Bytes(kGwPrograms, 0);
            pidPass[std::size_t(n - 1)] = {0};
        }
        selection[0].resize(input1Programs, 0);
        selection[0][0] = 1;
        pidPass[4] = {2, 1, 0x01, 0x00, 0x02, 0x00, 1, 0x01, 0x01, 0x02, 0x01};
        pidPass[12] = {1, 1, 0x00, 0x30, 0x00, 0x31};
        // Four words make the 16 bytes that a write of the block replaces, hence its request
        // length of 3 + 16 = 19.
        for (std::uint32_t v : {38015u, 1u, 1u, 0u})
            GwPutLe32(outputBlock, v);
    }

    std::vector<ProgramRecord> Programs(int input) const
    {
        std::vector<ProgramRecord> out;
        const Bytes& selected = selection[std::size_t(input - 1)];
        for (std::size_t i = 0; i < selected.size(); ++i)
            out.push_back(GwProgram(input, int(i), selected[i]));
        return out;
    }

    // Sends 27 words: 14 zeros, the rates 1000 to 12000 of twelve inputs, and their sum 78000.
    Bytes Rates() const
    {
        Bytes out;
        for (int v = 0; v < 14; ++v)
            GwPutLe32(out, 0);
        std::uint32_t total = 0;
        for (int n = 1; n <= 12; ++n) {
            GwPutLe32(out, std::uint32_t(1000 * n));
            total += std::uint32_t(1000 * n);
        }
        GwPutLe32(out, total);
        return out;
    }

    std::optional<std::vector<FakeDevice::Reply>> Answer(const Bytes& r)
    {
        if (r.size() < 3 || r[0] != 0x47 || r[1] != 0x69)
            return std::nullopt;
        const std::uint8_t cmd = r[2];
        const bool channelArg = r.size() >= 4 && r[3] >= 1 && r[3] <= kGwChannels;
        // The 0 for a request without a valid channel is only a filler; each case that uses ch
        // checks channelArg first.
        const std::size_t ch = channelArg ? std::size_t(r[3] - 1) : 0;
        switch (cmd) {
        case 0x01:
            return r.size() == 3 ? std::optional(GwOne(GwEcho(r, 3, ipTable))) : std::nullopt;
        case 0x02:
            if (r.size() != 12 || !channelArg)
                return std::nullopt;
            // Overwrites one row in place, so the table keeps its 104 bytes; channel 13 owns bytes
            // 96 to 103.
            std::copy(r.begin() + 4, r.end(), ipTable.begin() + long(8 * ch));
            return GwOne(GwEcho(r, 4));
        case 0x0A:
            return r.size() == 3 ? std::optional(GwOne(GwEcho(r, 3, serviceAddress))) : std::nullopt;
        case 0x0B:
            if (r.size() != 11)
                return std::nullopt;
            serviceAddress.assign(r.begin() + 3, r.end());
            return GwOne(GwEcho(r, 3));
        case 0x12:
            return r.size() == 3 ? std::optional(GwOne(GwEcho(r, 3, Rates()))) : std::nullopt;
        case 0x03:
        case 0x04:
            return r.size() == 4 && channelArg ? std::optional(IpDecoderListReply(r, Programs(r[3]))) : std::nullopt;
        case 0x06:
            return r.size() == 5 && channelArg ? std::optional(IpDecoderListReply(r, Programs(r[3]))) : std::nullopt;
        case 0x13:
            if (r.size() != 4 || !channelArg)
                return std::nullopt;
            // The count is not stored but taken from the selection's size, then the selection
            // bytes follow.
            return GwOne(GwEcho(r, 4, [&] {
                Bytes t = {std::uint8_t(selection[ch].size())};
                t.insert(t.end(), selection[ch].begin(), selection[ch].end());
                return t;
            }()));
        case 0x14:
            if (r.size() < 5 || !channelArg || r.size() != 5u + r[4])
                return std::nullopt;
            // Also sets how many programs the channel has: after a write of five bytes its list
            // shows five programs.
            selection[ch].assign(r.begin() + 5, r.end());
            return GwOne(GwEcho(r, 5));
        case 0x15:
            if (r.size() != 5 || !channelArg || r[4] == 0)
                return std::nullopt;
            // Answers channel and value a second time behind the echo, 7 bytes in all, and changes
            // nothing in the state.
            return GwOne(GwEcho(r, 5, {r[3], r[4]}));
        case 0x05:
            lastEdit = r;
            return std::vector<FakeDevice::Reply>{};
        case 0x07:
            return r.size() == 3 ? std::optional(GwOne(GwEcho(r, 3, {pidMapping}))) : std::nullopt;
        case 0x08:
            if (r.size() != 4)
                return std::nullopt;
            pidMapping = r[3];
            return GwOne(GwEcho(r, 4));
        case 0x0C:
            return r.size() == 3 ? std::optional(GwOne(GwEcho(r, 3, outputBlock))) : std::nullopt;
        case 0x0D:
            if (r.size() != 19)
                return std::nullopt;
            outputBlock.assign(r.begin() + 3, r.end());
            return GwOne(GwEcho(r, 3));
        case 0x10:
            return r.size() == 4 && channelArg ? std::optional(GwOne(GwEcho(r, 4, pidPass[ch]))) : std::nullopt;
        case 0x09:
            if (r.size() < 5 || !channelArg || r.size() != 5u + 5u * r[4])
                return std::nullopt;
            // Starts at byte 4 to keep the count with the items, whereas the selection above
            // starts at 5 and drops it. Two items make a request of 15 bytes.
            pidPass[ch].assign(r.begin() + 4, r.end());
            return GwOne(GwEcho(r, 5));
        case 0x0E:
            lastNit = r;
            return GwOne(GwEcho(r, 4));
        default:
            return std::nullopt;
        }
    }
};

}  // namespace

UnitProfile GatewayMuxUnit(std::size_t input1Programs)
{
    UnitProfile p = HeadEndUnit::Newer(0x69);
    auto state = std::make_shared<GatewayMuxState>(input1Programs);
    // The lambda holds the shared pointer, so the state lives as long as the responder, and copies
    // of the profile answer from the same state.
    p.responders.push_back([state](const Bytes& request) { return state->Answer(request); });
    return p;
}

}  // namespace vek::test
