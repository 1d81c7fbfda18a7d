/*
 * Answers requests to two emulated units from one shared state object per unit. The profile gets a
 * responder that passes a request to Answer, which handles the commands both types share and hands
 * the rest to AnswerDecoder for type 0x59 or AnswerReceiver otherwise. Program lists are not
 * stored: they are computed from the route table when asked for, so a route write shows in the
 * next list reply. Requests are told apart by command byte and exact length, and one that matches
 * no branch yields nullopt instead of a reply.
 */
#include "support/emulator/IpDecoderUnits.h"

#include "core/ProgramListCodecs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace vek::test {

namespace {

constexpr std::size_t kIpDecChunk = 1000;
constexpr int kIpDecChannels = 12;

std::vector<FakeDevice::Reply> IpDecOne(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

// Clamping n to the request's size keeps a short request from being read past its end.
Bytes IpDecEcho(const Bytes& r, std::size_t n, const Bytes& payload = {})
{
    Bytes out(r.begin(), r.begin() + long(std::min(n, r.size())));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// High byte first: 1234 goes out as 00 00 04 D2. The shift is signed so that it can fall to -8 and
// end the loop.
void IpDecPutBe32(Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

void IpDecPutLe32(Bytes& out, std::uint32_t v)
{
    for (int shift = 0; shift <= 24; shift += 8)
        out.push_back(std::uint8_t(v >> shift));
}

// Builds program i (from 0) of an input (from 1). PIDs step by 16 per program, so i = 1 on input 1
// gets PMT 0x110, PCR and first stream 0x111, second stream 0x112, number 12 and the name " IN1-2
// " with its outer spaces.
ProgramRecord IpDecProgram(int input, int i)
{
    ProgramRecord p{};
    p.channel = std::uint32_t(input);
    p.index = std::uint32_t(i);
    p.pmtPid = std::uint16_t(0x100 + 16 * i);
    p.pcrPid = std::uint16_t(0x101 + 16 * i);
    p.streamCount = 2;
    p.streamTypes[0] = 0x02;
    p.streamPids[0] = std::uint16_t(0x101 + 16 * i);
    p.streamTypes[1] = 0x04;
    p.streamPids[1] = std::uint16_t(0x102 + 16 * i);
    const std::string name = " IN" + std::to_string(input) + "-" + std::to_string(i + 1) + " ";
    // Copies no terminator; the bytes after the name are zero because the record was
    // value-initialised.
    std::memcpy(p.name, name.data(), name.size());
    p.programNumber = std::uint32_t(input * 10 + i + 1);
    p.serviceType = 1;
    return p;
}

// What both emulated units keep between requests.
struct IpDecoderState {
    std::uint8_t type;
    Bytes ipTable;
    Bytes serviceAddress;
    // Three bytes per output: input, program (from 1), and the output's own number when it is on.
    // {2, 2, 2} in the second entry switches output 2 on; {1, 2, 0} in the third keeps a choice
    // for output 3 but leaves it off.
    std::array<std::uint8_t, 36> route{};
    // 0x59
    Bytes channelParams;
    Bytes audioSelection = Bytes(kIpDecChannels, 2);
    // Counts from 1; command 0x13 sets it and command 0x12 uses it to pick the entry it writes.
    int lastAudioChannel = 1;
    // 0x67
    std::array<Bytes, kIpDecChannels> inputRows;
    int programsOnInput1 = 2;

    int ProgramsOn(int input) const { return input == 1 ? programsOnInput1 : 2; }

    // Fills the fields of both units whatever the type, which here changes just the last byte of
    // each IP table row.
    explicit IpDecoderState(std::uint8_t t) : type(t)
    {
        for (int n = 1; n <= kIpDecChannels; ++n) {
            ipTable.insert(ipTable.end(), {std::uint8_t(n), 1, 1, 239});
            const int port = 1233 + n;
            ipTable.insert(ipTable.end(), {std::uint8_t(port), std::uint8_t(port >> 8), std::uint8_t(n % 2),
                                           std::uint8_t(t == 0x67 ? 2 : 0)});
            channelParams.insert(channelParams.end(), {3, 50, std::uint8_t(40 + n), 60, 70});
            Bytes& row = inputRows[std::size_t(n - 1)];
            // The receiver's row holds the same port and address high byte first. It is 20 bytes
            // long, the length the 25-byte row write replaces after its 5-byte head.
            IpDecPutBe32(row, std::uint32_t(port));
            row.insert(row.end(), {239, 1, 1, std::uint8_t(n)});
            IpDecPutBe32(row, 1);
            IpDecPutBe32(row, 1);
            IpDecPutBe32(row, 40000);
        }
        // Low byte first: the address, then the mask.
        serviceAddress = {50, 1, 168, 192, 0, 255, 255, 255};
        // Outputs 1 and 2 on; output 3 switched off, its choice kept.
        const std::uint8_t routes[9] = {1, 1, 1, 2, 2, 2, 1, 2, 0};
        // Covers the first three outputs; the other nine entries stay zero, which reads as off.
        std::copy(std::begin(routes), std::end(routes), route.begin());
    }

    std::vector<ProgramRecord> InputPrograms(int input) const
    {
        std::vector<ProgramRecord> out;
        for (int i = 0; i < ProgramsOn(input); ++i) {
            ProgramRecord p = IpDecProgram(input, i);
            for (int c = 1; c <= kIpDecChannels; ++c) {
                // An output counts only while it is on, so at start program 2 of input 1 shows no
                // output although output 3 still names it. If several outputs take one program,
                // the highest number stays.
                const std::size_t at = std::size_t(c - 1) * 3;
                if (route[at + 2] == c && route[at] == input && route[at + 1] == i + 1)
                    p.outputSelection = std::uint8_t(c);
            }
            out.push_back(p);
        }
        return out;
    }

    // Gives one program or none. Route writes are stored unchecked, so the input and program are
    // tested here before they are used; an output that is off or names a program that does not
    // exist gets an empty list.
    std::vector<ProgramRecord> OutputPrograms(int output) const
    {
        const std::size_t at = std::size_t(output - 1) * 3;
        if (route[at + 2] != output || route[at] < 1 || route[at] > kIpDecChannels || route[at + 1] < 1 ||
            route[at + 1] > ProgramsOn(route[at]))
            return {};
        ProgramRecord p = IpDecProgram(route[at], route[at + 1] - 1);
        // The program is the first of this list, whatever its place on the input.
        p.index = 0;
        return {p};
    }

    // Twelve little-endian words and their sum, 52 bytes: 1000 + 2000 + ... + 12000 = 78000.
    Bytes Rates() const
    {
        Bytes out;
        std::uint32_t total = 0;
        for (int n = 1; n <= kIpDecChannels; ++n) {
            IpDecPutLe32(out, std::uint32_t(1000 * n));
            total += std::uint32_t(1000 * n);
        }
        IpDecPutLe32(out, total);
        return out;
    }

    // Seven big-endian words per input, the same for all twelve, 336 bytes in all.
    Bytes InputStatus() const
    {
        Bytes out;
        for (int n = 0; n < kIpDecChannels; ++n)
            for (std::uint32_t v : {1u, 1u, 0u, 8192u, 38500u, 40000u, 1500u})
                IpDecPutBe32(out, v);
        return out;
    }

    std::optional<std::vector<FakeDevice::Reply>> Answer(const Bytes& r)
    {
        if (r.size() < 3 || r[0] != 0x47 || r[1] != type)
            return std::nullopt;
        const std::uint8_t cmd = r[2];
        // Guards the handlers that index by channel - 1; the size is tested first so that byte 3
        // exists.
        const bool channelArg = r.size() >= 4 && r[3] >= 1 && r[3] <= kIpDecChannels;
        if (cmd == 0x01 && r.size() == 3)
            return IpDecOne(IpDecEcho(r, 3, ipTable));
        // Four head bytes and one 8-byte row. Channel 3 overwrites bytes 16 to 23 of the table.
        if (cmd == 0x02 && r.size() == 12 && channelArg) {
            std::copy(r.begin() + 4, r.end(), ipTable.begin() + long(8 * (r[3] - 1)));
            return IpDecOne(IpDecEcho(r, 4));
        }
        if (cmd == 0x0A && r.size() == 3)
            return IpDecOne(IpDecEcho(r, 3, serviceAddress));
        if (cmd == 0x0B && r.size() == 11) {
            serviceAddress.assign(r.begin() + 3, r.end());
            return IpDecOne(IpDecEcho(r, 3));
        }
        if (cmd == 0x10 && r.size() == 3)
            return IpDecOne(IpDecEcho(r, 3, Rates()));
        // Both commands give the same list. Their 5- and 25-byte forms fail the length test and
        // reach AnswerReceiver.
        if ((cmd == 0x03 || cmd == 0x04) && r.size() == 4 && channelArg)
            return IpDecoderListReply(r, InputPrograms(r[3]));
        if (cmd == 0x09 && r.size() == 4 && channelArg)
            return IpDecoderListReply(r, OutputPrograms(r[3]));
        if (cmd == 0x05 && r.size() == 3)
            return IpDecOne(IpDecEcho(r, 3, Bytes(route.begin(), route.end())));
        // Replaces the whole route table, so later input and output lists follow the new choices.
        if (cmd == 0x06 && r.size() == 3 + route.size()) {
            std::copy(r.begin() + 3, r.end(), route.begin());
            return IpDecOne(IpDecEcho(r, 3));
        }
        return type == 0x59 ? AnswerDecoder(r) : AnswerReceiver(r);
    }

    std::optional<std::vector<FakeDevice::Reply>> AnswerDecoder(const Bytes& r)
    {
        const std::uint8_t cmd = r[2];
        if (cmd == 0x07 && r.size() == 3)
            return IpDecOne(IpDecEcho(r, 3, channelParams));
        // Four head bytes and five parameters; channel 2 starts at offset 5.
        if (cmd == 0x08 && r.size() == 9 && r[3] >= 1 && r[3] <= kIpDecChannels) {
            std::copy(r.begin() + 4, r.end(), channelParams.begin() + long(5 * (r[3] - 1)));
            return IpDecOne(IpDecEcho(r, 4));
        }
        if (cmd == 0x11 && r.size() == 3)
            return IpDecOne(IpDecEcho(r, 3, audioSelection));
        if (cmd == 0x12 && r.size() == 4) {
            // The request names no channel: the one whose PIDs were asked last.
            audioSelection[std::size_t(lastAudioChannel - 1)] = r[3];
            // The reply carries the selections of all twelve channels, not just the changed one.
            return IpDecOne(IpDecEcho(r, 4, audioSelection));
        }
        if (cmd == 0x13 && r.size() == 4 && r[3] >= 1 && r[3] <= kIpDecChannels) {
            lastAudioChannel = r[3];
            // A count byte, then that many PIDs, high byte first. Channel 4 answers with the count
            // 0 alone.
            Bytes pids = r[3] == 4 ? Bytes{0} : Bytes{3, 0x00, 0x44, 0x00, 0x45, 0x00, 0x46};
            return IpDecOne(IpDecEcho(r, 4, pids));
        }
        return std::nullopt;
    }

    std::optional<std::vector<FakeDevice::Reply>> AnswerReceiver(const Bytes& r)
    {
        const std::uint8_t cmd = r[2];
        // Receiver requests carry a 1 in byte 3 and the row in byte 4, which the handlers use less
        // one as an index.
        const bool row = r.size() >= 5 && r[3] == 1 && r[4] >= 1 && r[4] <= kIpDecChannels;
        if (cmd == 0x03 && r.size() == 5 && row)
            return IpDecOne(IpDecEcho(r, 5, inputRows[std::size_t(r[4] - 1)]));
        if (cmd == 0x04 && r.size() == 25 && row) {
            inputRows[std::size_t(r[4] - 1)].assign(r.begin() + 5, r.end());
            return IpDecOne(IpDecEcho(r, 5));
        }
        if (cmd == 0x05 && r.size() == 4 && r[3] == 1)
            return IpDecOne(IpDecEcho(r, 4, InputStatus()));
        return std::nullopt;
    }
};

UnitProfile IpDecoderFamilyUnit(std::uint8_t type, int programsOnInput1)
{
    UnitProfile p = HeadEndUnit::Newer(type);
    // The responder captures this pointer, so copies of it work on the same state and a Set
    // remains visible to later requests.
    auto state = std::make_shared<IpDecoderState>(type);
    state->programsOnInput1 = programsOnInput1;
    p.responders.push_back([state](const Bytes& request) { return state->Answer(request); });
    return p;
}

}  // namespace

std::vector<FakeDevice::Reply> IpDecoderListReply(const Bytes& request, const std::vector<ProgramRecord>& programs)
{
    Bytes data;
    for (const ProgramRecord& p : programs) {
        std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
        const int n = PackProgramTlvCa2(p, tlv);
        // A packer result of zero or less adds nothing; the clamp prevents a range that ends
        // before it begins.
        data.insert(data.end(), tlv.begin(), tlv.begin() + std::max(n, 0));
    }
    // An empty list is its head alone, in one datagram without the flag.
    if (data.empty())
        return {{{request[0], request[1], request[2], request[3], 0, 0, 0, 0}, {}, {}}};
    // Rounds up: 1000 bytes take one datagram, 1001 take two. The cut falls by bytes, so a
    // program's TLV may run on into the next datagram.
    const std::size_t count = (data.size() + kIpDecChunk - 1) / kIpDecChunk;
    std::vector<FakeDevice::Reply> out;
    for (std::size_t i = 0; i < count; ++i) {
        // The program count is that of the whole list and repeats in each datagram; it is not the
        // number of programs in this piece.
        Bytes datagram = {request[0], request[1], request[2], request[3], 0, 0, 1, std::uint8_t(programs.size()),
                          0, std::uint8_t(i + 1), std::uint8_t(count)};
        const std::size_t from = i * kIpDecChunk;
        const std::size_t to = std::min(data.size(), from + kIpDecChunk);
        datagram.insert(datagram.end(), data.begin() + long(from), data.begin() + long(to));
        out.push_back({std::move(datagram), {}, {}});
    }
    return out;
}

UnitProfile IpDecoderUnit(int programsOnInput1) { return IpDecoderFamilyUnit(0x59, programsOnInput1); }

UnitProfile GatewayRxUnit(int programsOnInput1) { return IpDecoderFamilyUnit(0x67, programsOnInput1); }

}  // namespace vek::test
