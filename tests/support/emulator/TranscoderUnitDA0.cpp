/*
 * Emulates a transcoder of type 0xA0 with four inputs, whose program lists, output choices and PID
 * pass pairs tests can read and change by command. DA0 creates one DA0State and installs its
 * Answer as the responder, beside three fixed-layout blocks kept in the profile. Answer tells
 * requests apart by command byte, length and input number, and returns either replies, an empty
 * list for a request taken in silence, or nullopt for one it does not handle. Writes to outputs
 * and PID pairs change the state, so later list and map reads reflect them.
 */
#include "support/emulator/TranscoderUnitDA0.h"

#include "core/ByteCursor.h"
#include "core/ProgramListCodecs.h"
#include "support/JobStateReply.h"
#include "support/emulator/TranscoderUnitD92.h"
#include "support/emulator/TransmuxUnits.h"

#include <algorithm>
#include <array>
#include <memory>
#include <tuple>

namespace vek::test::TranscoderUnits {

// Offsets not set here stay 0. Ports are little-endian (D2 04 is 0x04D2 = 1234), while addresses
// stand in written order. Two bytes are split into nibbles: 0x21 at offset 55 is two tracks with
// zero-based track 1 chosen. The tail holds its own offsets, so a shifted or overwritten byte is
// easy to spot.
Bytes DA0ParamBlock()
{
    Bytes b(96, 0);
    const Bytes head = {192, 168, 1, 20, 239, 2, 2, 2};  // input and output address, network order
    std::copy(head.begin(), head.end(), b.begin());
    b[8] = 0xD2;  // input port 1234
    b[9] = 0x04;
    b[10] = 0x88;  // output port 5000
    b[11] = 0x13;
    b[12] = 0x5A;  // the unit's own
    b[14] = 2;     // program 2
    b[33] = 0x13;  // left channel, the unit's bits 0x3
    b[34] = 4;     // 576I
    b[35] = 1;     // IP output on
    b[49] = 1;     // ASI2
    b[50] = 97;    // HD
    b[51] = 7;     // reset counter
    b[52] = 3;     // search counter
    b[54] = 20;    // volume
    b[55] = 0x21;  // two tracks, the second selected
    for (std::size_t i = 56; i < 96; ++i)
        b[i] = static_cast<std::uint8_t>(i);  // the unit's own
    return b;
}

Bytes DA0RateBlock()
{
    ByteBuilder b;
    b.u32le(1);     // VBR
    b.u32le(6000);  // video kbit/s
    b.u32le(3);     // 128Kbps
    return b.take();
}

// Twenty bytes: the numbers are little-endian, the address octets go out in the order written.
Bytes DA0NetBlock()
{
    ByteBuilder b;
    b.u32le(38500);  // kbit/s
    for (int v : {0xDE, 0xAD, 0xBE, 0xEF})  // the unit's own
        b.u8(static_cast<std::uint8_t>(v));
    for (int octet : {10, 0, 0, 5})
        b.u8(static_cast<std::uint8_t>(octet));
    b.u16le(0x2A);   // transport stream id
    b.u16le(0x1F0);  // original network id
    for (int octet : {255, 255, 255, 0, 10, 0, 0, 1})
        b.u8(static_cast<std::uint8_t>(octet));
    return b.take();
}

// Packs the programs back to back and cuts the result into 1000-byte slices without regard to
// program borders, so a receiver must join the slices before parsing. The request needs at least
// four bytes, as these open each datagram.
std::vector<FakeDevice::Reply> DA0ChannelListReply(const Bytes& request, const std::vector<ProgramRecord>& programs)
{
    constexpr std::size_t kChunk = 1000;
    Bytes data;
    for (const ProgramRecord& p : programs) {
        std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
        const int n = PackProgramTlvCa2(p, tlv);
        // A negative length from the packer adds no bytes instead of forming a range that runs
        // backwards.
        data.insert(data.end(), tlv.begin(), tlv.begin() + std::max(n, 0));
    }
    // Rounds up, with a minimum of one so that an empty list is still answered: 2300 bytes give
    // (2300 + 999) / 1000 = 3 datagrams, 0 bytes give 1.
    const std::size_t count = std::max<std::size_t>(1, (data.size() + kChunk - 1) / kChunk);
    std::vector<FakeDevice::Reply> out;
    for (std::size_t i = 0; i < count; ++i) {
        Bytes datagram = {request[0], request[1], request[2], request[3], 0, 0, 1,
                          static_cast<std::uint8_t>(programs.size()), 0, static_cast<std::uint8_t>(i + 1),
                          static_cast<std::uint8_t>(count)};
        const std::size_t from = i * kChunk;
        const std::size_t to = std::min(data.size(), from + kChunk);
        datagram.insert(datagram.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
                        data.begin() + static_cast<std::ptrdiff_t>(to));
        // The last slice is zero-padded, so each datagram is 1011 bytes long and its size does not
        // tell where the programs end.
        datagram.resize(11 + kChunk, 0);
        out.push_back({std::move(datagram), {}, {}});
    }
    return out;
}

namespace {

using Replies = std::optional<std::vector<FakeDevice::Reply>>;

Replies OneDA0Reply(Bytes bytes) { return std::vector<FakeDevice::Reply>{{std::move(bytes), {}, {}}}; }

// Callers pass as atLeast the length they go on to index; the default 3 covers just the bytes
// compared here.
bool StartsDA0(const Bytes& r, std::uint8_t cmd, std::size_t atLeast = 3)
{
    return r.size() >= atLeast && r[0] == 0x47 && r[1] == 0xA0 && r[2] == cmd;
}

// What the unit keeps beside its blocks.
struct DA0State {
    std::array<std::vector<ProgramRecord>, 4> inputs;
    // Per input, per program: on the output.
    std::array<std::vector<bool>, 4> onOutput;
    // Per input: {output choice, old PID, new PID}.
    std::array<std::vector<std::tuple<int, int, int>>, 4> pidPass;
    int searchPolls = 0;

    // input1Programs must be at least 1, because the first flag of input 1 is set below. Input 3
    // gets no programs and so serves as the empty-list case.
    explicit DA0State(std::size_t input1Programs)
    {
        const std::size_t counts[] = {input1Programs, 1, 0, 1};
        for (int c = 0; c < 4; ++c) {
            for (std::size_t n = 0; n < counts[c]; ++n)
                inputs[c].push_back(TransmuxProgram(c + 1, int(n)));
            onOutput[c].assign(inputs[c].size(), false);
        }
        onOutput[0][0] = true;
        pidPass[0].emplace_back(1, 0x1FFF, 0x0100);
    }

    // channel counts from 1 and must be 1 to 4; Answer checks that before calling. The selection
    // is written into a copy, leaving the stored programs untouched.
    std::vector<ProgramRecord> Listed(int channel, bool outputOnly) const
    {
        std::vector<ProgramRecord> out;
        const auto c = static_cast<std::size_t>(channel - 1);
        for (std::size_t i = 0; i < inputs[c].size(); ++i) {
            ProgramRecord p = inputs[c][i];
            p.outputSelection = onOutput[c][i] ? 1 : 0;
            if (!outputOnly || onOutput[c][i])
                out.push_back(p);
        }
        return out;
    }

    Replies Answer(const Bytes& r)
    {
        // Guards the r[3] - 1 indexing in the branches below; a request for input 0 or 5 falls
        // through them.
        const bool channelled = r.size() >= 4 && r[3] >= 1 && r[3] <= 4;
        if ((StartsDA0(r, 0x23, 4) || StartsDA0(r, 0x24, 4)) && r.size() == 4 && channelled)
            return DA0ChannelListReply(r, Listed(r[3], r[2] == 0x24));
        if ((StartsDA0(r, 0x25, 6) || StartsDA0(r, 0x26, 6)) && channelled) {
            const auto c = static_cast<std::size_t>(r[3] - 1);
            // Programs count from 1 on the wire. Number 0 is mapped to the list size, so it fails
            // the range test like any number too high; the request is echoed either way, but no
            // flag changes.
            const std::size_t p = r[4] >= 1 ? r[4] - 1u : onOutput[c].size();
            if (p < onOutput[c].size())
                onOutput[c][p] = r[2] == 0x25;
            return OneDA0Reply(r);
        }
        if (StartsDA0(r, 0x21, 4) && channelled) {
            ByteBuilder b;
            b.bytes(r.data(), 4);
            b.u32le(kDA0RescanJob);
            return OneDA0Reply(b.take());
        }
        if (r.size() >= 2 && r[0] == 0x47 && r[1] == 0xAA)
            return OneDA0Reply(JobStateReply(0, 100));
        // PIDs go high byte first here. In the starting state input 1 answers 47 A0 4B 01 01 01 1F
        // FF 01 00: one entry, choice 1, 0x1FFF to 0x0100.
        if (StartsDA0(r, 0x4B, 4) && r.size() == 4 && channelled) {
            Bytes out(r);
            const auto& list = pidPass[r[3] - 1u];
            out.push_back(static_cast<std::uint8_t>(list.size()));
            for (auto [choice, oldPid, newPid] : list)
                out.insert(out.end(), {std::uint8_t(choice), std::uint8_t(oldPid >> 8), std::uint8_t(oldPid),
                                       std::uint8_t(newPid >> 8), std::uint8_t(newPid)});
            return OneDA0Reply(out);
        }
        // The length must match the count exactly, two entries making 15 bytes. The new list
        // replaces the old one, so a count of 0 clears it.
        if (StartsDA0(r, 0x4A, 5) && channelled && r.size() == 5 + 5 * std::size_t(r[4])) {
            auto& list = pidPass[r[3] - 1u];
            list.clear();
            for (std::size_t i = 5; i + 5 <= r.size(); i += 5)
                list.emplace_back(r[i], r[i + 1] << 8 | r[i + 2], r[i + 3] << 8 | r[i + 4]);
            return std::vector<FakeDevice::Reply>{};  // the unit answers no PID pass write
        }
        if (r == Bytes{0x47, 0xA0, 0x47}) {
            Bytes out(r);
            // One leading byte plus 32 slots of 32 bytes; the zero fill ends the names and leaves
            // the other slots blank.
            Bytes names(1025, 0);
            for (auto [i, name] : {std::pair<std::size_t, const char*>{0, "English"}, {1, " Francais "}})
                std::copy_n(name, std::char_traits<char>::length(name), names.begin() + 1 + 32 * i);
            out.insert(out.end(), names.begin(), names.end());
            return OneDA0Reply(out);
        }
        if (r == Bytes{0x47, 0xA0, 0x13})
            return D92ListFragments({D92ProgramEntry("News", false), D92ProgramEntry("", true),
                                     D92ProgramEntry("Sports HD", true)},
                                    0xA0);
        if (r == Bytes{0x47, 0xA0, 0x1C}) {
            ByteBuilder b;
            b.bytes(r.data(), 3);
            b.u32le(3);      // programs
            b.u32le(12500);  // kbit/s
            for (int lamp : {1, 0, 1, 1, 1, 0, 0, 0})
                b.u8(static_cast<std::uint8_t>(lamp));
            return OneDA0Reply(b.take());
        }
        if (r == Bytes{0x47, 0xA0, 0x17}) {
            // Successive polls report 1, 2, 3 and then stay at 3. The counter is not reset, so a
            // second search on the same state reports 3 at once.
            const auto state = static_cast<std::uint8_t>(std::min(++searchPolls, 3));
            Bytes reply{0x47, 0xA0, 0x17, state, 0, 75, 100, 5};
            reply.resize(3 + 15, 0);
            return OneDA0Reply(reply);
        }
        if (StartsDA0(r, 0x22, 8) || StartsDA0(r, 0x58, 5))
            return OneDA0Reply(Bytes(r.begin(), r.begin() + 4));
        if (r == Bytes{0x47, 0xA0, 0x51, 0x02, 0x00}) {
            Bytes out(r);
            out.resize(9, 0);
            // Fixed 32 flags per input from offset 9, so program i of input c, both from 0, sits
            // at 9 + 32 * c + i. Programs past the 32nd are not shown.
            for (std::size_t c = 0; c < 4; ++c)
                for (std::size_t i = 0; i < 32; ++i)
                    out.push_back(i < onOutput[c].size() && onOutput[c][i] ? 1 : 0);
            return OneDA0Reply(out);
        }
        if (StartsDA0(r, 0x52, 9))
            return OneDA0Reply(Bytes(r.begin(), r.begin() + 9));
        // The block commands registered in DA0 end up here, so a new branch must not claim one of
        // their command bytes.
        return std::nullopt;
    }
};

}  // namespace

UnitProfile DA0(std::size_t input1Programs)
{
    UnitProfile p = HeadEndUnit::Newer(0xA0);
    // Shared by pointer, so copies of this profile work on the same state, while another DA0 call
    // starts afresh.
    auto state = std::make_shared<DA0State>(input1Programs);
    p.responders.push_back([state](const Bytes& request) { return state->Answer(request); });
    p.blocks.push_back({{0x47, 0xA0, 0x11}, {0x47, 0xA0, 0x12}, DA0ParamBlock()});
    // The heads stand as 4D, 4C, against the rising order of the other two blocks; position in the
    // braces sets their roles, so do not sort them.
    p.blocks.push_back({{0x47, 0xA0, 0x4D}, {0x47, 0xA0, 0x4C}, DA0RateBlock()});
    p.blocks.push_back({{0x47, 0xA0, 0x1A}, {0x47, 0xA0, 0x1B}, DA0NetBlock()});
    return p;
}

}  // namespace vek::test::TranscoderUnits
