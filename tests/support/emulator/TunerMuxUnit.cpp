/*
 * Emulates a tuner multiplexer of type 0x93 with eight inputs and two outputs. TunerMuxUnit fills
 * a TunerMuxState with programs and hooks its Answer into the profile; Answer picks the action by
 * the command in byte 2. Block, output records, program selections and PID tables persist between
 * requests, so a read returns what an earlier write stored. Program lists go out through
 * TunerMuxListReply, which splits them into numbered datagrams.
 */
#include "support/emulator/TunerMuxUnit.h"

#include "core/ByteCursor.h"
#include "support/emulator/TransmuxUnits.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace vek::test {

namespace {

constexpr std::uint8_t kD93 = 0x93;

std::vector<FakeDevice::Reply> D93One(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

bool D93Starts(const Bytes& request, std::initializer_list<int> head)
{
    if (request.size() < head.size())
        return false;
    std::size_t i = 0;
    for (int b : head)
        if (request[i++] != static_cast<std::uint8_t>(b))
            return false;
    return true;
}

struct TunerMuxState {
    Bytes block = TunerMuxBlock();
    std::array<Bytes, 2> outputs = {TunerMuxOutputRecord(1), TunerMuxOutputRecord(2)};
    // Indexed from 0, so input n of a request is entry n - 1, unlike pidPass below, which uses the
    // input number itself.
    std::array<std::vector<ProgramRecord>, 8> inputs;
    // Count, 0, then {flags (bit 7 blocked), PID big-endian} per PID.
    std::array<Bytes, 2> pidFilter = {Bytes{0x02, 0x00, 0x80, 0x01, 0x00, 0x00, 0x01, 0x01},
                                      Bytes{0x01, 0x00, 0x00, 0x00, 0x11}};
    // Raw 5-byte entries per input, kept just as they were sent.
    std::array<Bytes, 9> pidPass;

    // An empty vector means the request was taken without a reply; nullopt means it was not
    // handled. A command whose size or channel check fails drops through the later branches to
    // nullopt.
    std::optional<std::vector<FakeDevice::Reply>> Answer(const Bytes& r)
    {
        if (!D93Starts(r, {0x47, kD93}) || r.size() < 3)
            return std::nullopt;
        const std::uint8_t cmd = r[2];
        if (cmd == 0x01 && r.size() == 3) {
            Bytes out(r);
            out.insert(out.end(), block.begin(), block.end());
            return D93One(out);
        }
        // Takes a whole block of unchanged size, 3 + 142 bytes; another size is not handled and
        // leaves the stored block alone.
        if (cmd == 0x02 && r.size() == 3 + block.size()) {
            block.assign(r.begin() + 3, r.end());
            return D93One(Bytes(r.begin(), r.begin() + 3));
        }
        if ((cmd == 0x0A || cmd == 0x0B) && r.size() >= 4 && (r[3] == 1 || r[3] == 2)) {
            // A reference, so the assignment below changes the kept record.
            Bytes& record = outputs[std::size_t(r[3] - 1)];
            // Writes get no reply at all, even when the size is wrong and the record stays as it
            // was. A valid one has 4 + 20 bytes.
            if (cmd == 0x0B) {
                if (r.size() == 4 + record.size())
                    record.assign(r.begin() + 4, r.end());
                return std::vector<FakeDevice::Reply>{};
            }
            Bytes out(r.begin(), r.begin() + 4);
            out.insert(out.end(), record.begin(), record.end());
            return D93One(out);
        }
        // The head size is the difference between the two list forms: 8 bytes here, 9 for command
        // 0x09, which also echoes the output number. Neither filters the programs, so a reader
        // tells them apart by outputSelection.
        if ((cmd == 0x03 || cmd == 0x08) && r.size() == 4 && r[3] >= 1 && r[3] <= 8)
            return TunerMuxListReply(r, 8, inputs[std::size_t(r[3] - 1)]);
        if (cmd == 0x09 && r.size() == 5 && r[3] >= 1 && r[3] <= 8 && (r[4] == 1 || r[4] == 2))
            return TunerMuxListReply(r, 9, inputs[std::size_t(r[3] - 1)]);
        // Command 0x05 sets the output's bit and 0x06 clears it, leaving the other output's bit
        // alone: a selection of 3 with output 1 cleared becomes 2. The request is echoed even if
        // no such program exists.
        if ((cmd == 0x05 || cmd == 0x06) && r.size() == 6 && r[3] >= 1 && r[3] <= 8 && (r[5] == 1 || r[5] == 2)) {
            auto& list = inputs[std::size_t(r[3] - 1)];
            // Programs count from 1 in the request. A 0 wraps to a huge index, which the size
            // check below rejects.
            const std::size_t k = std::size_t(r[4]) - 1;
            if (k < list.size()) {
                const auto bit = std::uint8_t(r[5]);
                list[k].outputSelection = std::uint8_t(cmd == 0x05 ? list[k].outputSelection | bit
                                                                   : list[k].outputSelection & ~bit);
            }
            return D93One(r);
        }
        // Fixed figures that do not follow the program selection.
        if (cmd == 0x10 && r.size() == 3) {
            ByteBuilder b;
            b.bytes(r.data(), 3);
            b.u32le(38000);
            b.u32le(24500);
            b.u8(3);
            b.u8(2);
            return D93One(b.take());
        }
        // A 0x01 in byte 3 stores a table and other values read it back. The stored form begins at
        // request byte 5 with the count, one more byte and 3 bytes per PID, so two PIDs need a
        // request of at least 13 bytes. A shorter one is acknowledged but changes nothing.
        if (cmd == 0x11 && r.size() >= 5 && (r[4] == 1 || r[4] == 2)) {
            Bytes& table = pidFilter[std::size_t(r[4] - 1)];
            if (r[3] == 0x01) {
                const std::size_t count = r.size() >= 7 ? std::size_t(r[5]) : 0;
                if (r.size() >= 7 + 3 * count)
                    table.assign(r.begin() + 5, r.begin() + long(7 + 3 * count));
                return D93One(Bytes(r.begin(), r.begin() + 5));
            }
            Bytes out(r.begin(), r.begin() + 5);
            out.insert(out.end(), table.begin(), table.end());
            return D93One(out);
        }
        if (cmd == 0x13 && r.size() == 4 && r[3] >= 1 && r[3] <= 8) {
            Bytes out(r);
            const Bytes& list = pidPass[r[3]];
            // The count is derived from the length, which holds because the write below accepts
            // whole 5-byte entries only.
            out.push_back(std::uint8_t(list.size() / 5));
            out.insert(out.end(), list.begin(), list.end());
            return D93One(out);
        }
        // Replaces the list; a count of 0 clears it.
        if (cmd == 0x12 && r.size() >= 5 && r[3] >= 1 && r[3] <= 8 && r.size() == 5 + 5 * std::size_t(r[4])) {
            pidPass[r[3]].assign(r.begin() + 5, r.end());
            return D93One(Bytes(r.begin(), r.begin() + 5));
        }
        if (cmd == 0x04 && r.size() >= 6)
            return D93One(Bytes(r.begin(), r.begin() + 4));
        if (cmd == 0x07)
            return std::vector<FakeDevice::Reply>{};
        return std::nullopt;
    }
};

// Writes one 16-byte tuner record whose last two bytes are marked 0xEE.
void D93Record(ByteBuilder& b, std::uint32_t freq, std::uint32_t lnb, std::uint32_t rate, std::uint8_t s12,
               std::uint8_t s13)
{
    b.u32le(freq);
    b.u32le(lnb);
    b.u32le(rate);
    b.u8(s12);
    b.u8(s13);
    b.fill(0xEE, 2);
}

}  // namespace

// Six tuner records (96 bytes), eight lock bytes, six kinds, eight marked bytes and six 4-byte
// level groups: 142 bytes. Answer compares a write against this size, so a changed layout changes
// which writes it accepts.
Bytes TunerMuxBlock()
{
    ByteBuilder b;
    D93Record(b, 47425, 0, 6875, 2, 0);
    D93Record(b, 12000, 10600, 27500, 1, 1);
    D93Record(b, 602000, 0, 0, 2, 1);
    D93Record(b, 473000, 0, 0, 0, 0);
    D93Record(b, 11750, 9750, 30000, 0, 0);
    D93Record(b, 0, 0, 0, 0, 0);
    for (int lock : {1, 1, 0, 2, 1, 0, 1, 1})
        b.u8(std::uint8_t(lock));
    for (int kind : {2, 3, 5, 6, 4, 0})
        b.u8(std::uint8_t(kind));
    b.fill(0x5A, 8);
    for (int i = 1; i <= 6; ++i) {
        b.u8(std::uint8_t(10 * i + 50));
        b.u8(std::uint8_t(10 * i + 20));
        b.fill(0xA5, 2);
    }
    return b.take();
}

// Makes the 20-byte record of an output; a number other than 1 gives the second set of values.
Bytes TunerMuxOutputRecord(int output)
{
    ByteBuilder b;
    const bool a = output == 1;
    b.u32le(a ? 0x205F : 0x0001);
    b.u32le(a ? 38000 : 24500);
    b.u16le(a ? 0x0001 : 0x0002);
    b.u8(a ? 1 : 0);
    b.u8(a ? 0 : 1);
    b.u32le(a ? 0xC0A80114 : 0xEF010102);  // 192.168.1.20, 239.1.1.2
    b.u16le(a ? 1234 : 5000);
    b.u8(a ? 1 : 0);
    b.u8(0x77);
    return b.take();
}

// headBytes must be at least 4 and chunk above 0. The head echoes the first headBytes - 4 request
// bytes, has two zeros, then 0x01 and the program count: with 9 that is five echoed bytes and the
// count in byte 8. Three fragment bytes follow, so data starts at headBytes + 3.
std::vector<FakeDevice::Reply> TunerMuxListReply(const Bytes& request, std::size_t headBytes,
                                                 const std::vector<ProgramRecord>& programs, std::size_t chunk)
{
    const Bytes data = PackedProgramTlvs(programs);
    Bytes head(request.begin(), request.begin() + long(std::min(request.size(), headBytes - 4)));
    head.resize(headBytes, 0);
    head[headBytes - 2] = 0x01;
    head[headBytes - 1] = std::uint8_t(programs.size());
    // Rounds up and sends at least one datagram, so an input without programs still answers.
    const std::size_t count = std::max<std::size_t>(1, (data.size() + chunk - 1) / chunk);
    std::vector<FakeDevice::Reply> out;
    for (std::size_t i = 0; i < count; ++i) {
        Bytes datagram = head;
        datagram.insert(datagram.end(), {0x00, std::uint8_t(i + 1), std::uint8_t(count)});
        const std::size_t from = i * chunk;
        const std::size_t to = std::min(data.size(), from + chunk);
        datagram.insert(datagram.end(), data.begin() + long(from), data.begin() + long(to));
        out.push_back({std::move(datagram), {}, {}});
    }
    return out;
}

// input1Programs must be at least 2, because selections are set on the first two programs of input
// 1. Inputs 2 to 8 get n % 4 + 1 programs, that is 3, 4, 1, 2, 3, 4 and 1.
UnitProfile TunerMuxUnit(std::size_t input1Programs)
{
    UnitProfile p = HeadEndUnit::Newer(kD93);
    auto state = std::make_shared<TunerMuxState>();
    for (int n = 1; n <= 8; ++n)
        for (int i = 0; i < (n == 1 ? int(input1Programs) : n % 4 + 1); ++i) {
            ProgramRecord record = TransmuxProgram(n, i);
            record.outputSelection = 0;
            state->inputs[std::size_t(n - 1)].push_back(record);
        }
    // Selection bits 1 and 2 stand for the two outputs, so the first program is on both and the
    // second on output 2 alone.
    state->inputs[0][0].outputSelection = 3;
    state->inputs[0][1].outputSelection = 2;
    state->pidPass[2] = {0x03, 0x01, 0x00, 0x02, 0x00};
    // Copies of the responder share one state through the pointer, while a new call to
    // TunerMuxUnit starts afresh.
    p.responders.push_back([state](const Bytes& request) { return state->Answer(request); });
    return p;
}

}  // namespace vek::test
