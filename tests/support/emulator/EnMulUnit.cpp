/*
 * Emulates an encoder-multiplexer by answering byte requests out of one shared EnMulState. A
 * single responder serves two units that differ in type byte and parameter block: it checks the
 * head of a request, then its command byte and exact length, and either reads the state or changes
 * it and logs the request in writes. Whatever does not fit gets nullopt and changes nothing. The
 * state's mutex is held for the whole of each request, so code that looks at the state while the
 * unit runs must take it too.
 */
#include "support/emulator/EnMulUnit.h"

#include "core/ByteCursor.h"
#include "core/ProgramListCodecs.h"

#include <cstring>

namespace vek::test {

namespace {

constexpr std::uint8_t kEnMul = 0x48;

std::vector<FakeDevice::Reply> EnMulReply(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

// The request must hold at least n bytes; nothing here checks it, so callers test the size first.
Bytes EnMulEcho(const Bytes& request, std::size_t n) { return Bytes(request.begin(), request.begin() + long(n)); }

// One record is 36 bytes. Channel 2 gets video bitrate 4250, audio PID 0x121, and 0x120 for both
// video and PCR.
Bytes EnMulChannelRecord(int channel)
{
    ByteBuilder b;
    b.u32le(4000 + 125 * static_cast<std::uint32_t>(channel));  // video bitrate
    b.u32le(720);                                                // width
    b.u32le(576);                                                // height
    b.u32le(8000);                                               // maximum bitrate
    b.u16le(static_cast<std::uint16_t>(0x101 + 0x10 * channel));  // audio PID
    b.u16le(static_cast<std::uint16_t>(0x100 + 0x10 * channel));  // video PID
    b.u16le(static_cast<std::uint16_t>(0x100 + 0x10 * channel));  // PCR PID
    b.u8(2);   // sharpness General
    b.u8(7);   // 128 kbit/s
    b.u8(4);   // GOP_3_B
    b.u8(0);   // MPEG-2
    b.u8(2);   // 4:3
    b.u8(2);   // ASP
    b.u8(5);   // PAL_B
    b.u8(1);   // CBR
    b.u8(25);  // 25 fps
    b.u8(9);   // 48 kHz
    b.u8(2);   // MP2
    b.fill(0, 3);
    return b.take();
}

Bytes EnMulAdjustRecord(int channel)
{
    ByteBuilder b;
    b.u8(128);
    b.u8(120);
    b.u8(100);
    // A negative value is stored as its low byte: channel 1 gives -5, which is 0xFB.
    b.u8(static_cast<std::uint8_t>(-5 * channel));
    b.fixedText("Provider " + std::to_string(channel), 20);
    return b.take();
}

}  // namespace

Bytes EnMulState::Block()
{
    // All four 24-byte adjustment records come first, then the four 36-byte channel records, then
    // 28 bytes for the output: 96 + 144 + 28 = 268.
    ByteBuilder b;
    for (int c = 1; c <= 4; ++c) {
        const Bytes r = EnMulAdjustRecord(c);
        b.bytes(r.data(), r.size());
    }
    for (int c = 1; c <= 4; ++c) {
        const Bytes r = EnMulChannelRecord(c);
        b.bytes(r.data(), r.size());
    }
    b.u32le(54000);    // output bitrate
    b.u16le(0x0001);   // original network id
    b.u16le(0x0002);   // transport stream id
    b.u8(1);           // NIT inserted
    b.fill(0, 3);
    // Addresses go high byte first, unlike the numbers around them, so that the bytes read C0 A8
    // 01 0A in the order of the dotted form.
    b.u32be(0xC0A8010A);  // service 192.168.1.10
    b.u32be(0xEF010101);  // out 239.1.1.1
    b.u32le(1234);
    b.u8(1);           // output on
    b.fill(0, 3);
    return b.take();
}

std::shared_ptr<EnMulState> EnMulState::Plausible()
{
    auto state = std::make_shared<EnMulState>();
    state->block = Block();
    state->autoFlags = {1, 0, 0, 1};
    for (int c = 1; c <= 4; ++c)
        state->programs[static_cast<std::size_t>(c - 1)] = {"Enc" + std::to_string(c)};
    state->programs[4] = {"Ext-1", "Ext-2", "Ext-3"};
    // The table has 128 entries per channel, so program i of channel c is at (c - 1) * 128 + i;
    // entry 128 is the first program of channel 2.
    state->onOff[0] = 1;
    state->onOff[128] = 1;
    state->pidPass[1] = {{0x0100, 0x0200}, {0x0101, 0x0201}};
    // The count 3 is stored as 03 00, followed by three items of three bytes, 11 bytes in all. The
    // bytes are kept just as they travel.
    state->pidFilter = {0x03, 0x00, 0x80, 0x00, 0x10, 0x00, 0x00, 0x11, 0x80, 0x01, 0x00};
    return state;
}

// The reply is the first four request bytes, three zeros, the program count at byte 7 and then the
// packed programs. The request needs four bytes and the channel must be 1 to 5. It takes no lock:
// the responder already holds the mutex, and locking it again here would hang.
Bytes EnMulState::ListReply(const Bytes& request, int channel) const
{
    Bytes out(request.begin(), request.begin() + 4);
    out.resize(8, 0);
    const auto& names = programs[static_cast<std::size_t>(channel - 1)];
    for (std::size_t i = 0; i < names.size(); ++i) {
        ProgramRecord r{};
        // Program 1 of channel 2 gets PMT 0x210, PCR and first stream 0x211, second stream 0x212
        // and program number 21.
        r.pmtPid = static_cast<std::uint16_t>(0x100 * channel + 0x10 * i);
        r.pcrPid = static_cast<std::uint16_t>(r.pmtPid + 1);
        r.streamCount = 2;
        r.streamTypes[0] = 0x02;
        r.streamPids[0] = r.pcrPid;
        r.streamTypes[1] = 0x03;
        r.streamPids[1] = static_cast<std::uint16_t>(r.pcrPid + 1);
        r.programNumber = static_cast<std::uint32_t>(10 * channel + i);
        r.outputSelection = onOff[static_cast<std::size_t>(channel - 1) * 128 + i];
        // The record starts zeroed and the copy stops one byte short of the field, so a long name
        // is cut but still ends in a zero.
        std::strncpy(r.name, names[i].c_str(), sizeof r.name - 1);
        Bytes tlv(1024, 0);
        const int n = PackProgramTlv(r, tlv);
        // Only the packed length is appended, not the whole 1024-byte buffer; a negative result
        // appends nothing.
        out.insert(out.end(), tlv.begin(), tlv.begin() + std::max(n, 0));
    }
    out[7] = static_cast<std::uint8_t>(names.size());
    return out;
}

namespace {

// The commands of an encoder-multiplexer of this type byte; the PID pass
// lists answer to 0x48 whatever the type.
UnitResponder EnMulResponder(std::shared_ptr<EnMulState> state, std::uint8_t type)
{
    // The responder holds its own shared pointer, so the state lives as long as the unit does,
    // even if the test lets go of it.
    return [state, type](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        std::lock_guard lock(state->mutex);
        // The identity answers only for type 0x48. It has no type byte in second place, so it must
        // be handled before the type check below.
        if (type == kEnMul && request == Bytes{0x47, 0x0F}) {
            Bytes out = {0x47, 0x0F};
            ByteBuilder identity;
            identity.u32le(1);
            identity.u16le(kEnMul);
            identity.u16le(state->version);
            identity.fill(0, 20);
            out.insert(out.end(), identity.data().begin(), identity.data().end());
            return EnMulReply(out);
        }
        // The NIT datagram also has its command in the second byte and would fail the type check.
        // It is kept whole with its two leading bytes, and only those two are answered.
        if (request == Bytes{0x47, 0x04} || (request.size() > 2 && request[0] == 0x47 && request[1] == 0x04)) {
            state->nit = request;
            state->writes.push_back(request);
            return EnMulReply({0x47, 0x04});
        }
        if (request.size() < 3 || request[0] != 0x47)
            return std::nullopt;
        const std::uint8_t cmd = request[2];
        const bool pidPass = cmd == 0x12 || cmd == 0x13;
        if (request[1] != (pidPass ? kEnMul : type))
            return std::nullopt;
        // A request without a fourth byte gets channel 0, which channelOk refuses, so the lists
        // are never indexed with -1.
        const int ch = request.size() >= 4 ? request[3] : 0;
        const bool channelOk = ch >= 1 && ch <= 5;
        switch (cmd) {
        case 0x04:
            if (request.size() == 3) {
                Bytes out = EnMulEcho(request, 3);
                out.insert(out.end(), state->block.begin(), state->block.end());
                return EnMulReply(out);
            }
            break;
        case 0x05:
            // The length must match the block now held, so a write cannot resize it: 271 bytes for
            // the 268-byte block, 495 for the 492-byte one.
            if (request.size() == 3 + state->block.size()) {
                state->block.assign(request.begin() + 3, request.end());
                state->writes.push_back(request);
                return EnMulReply(EnMulEcho(request, 3));
            }
            break;
        case 0x15:
            if (request.size() == 3) {
                Bytes out = EnMulEcho(request, 3);
                out.insert(out.end(), state->autoFlags.begin(), state->autoFlags.end());
                return EnMulReply(out);
            }
            break;
        case 0x14:
            if (request.size() == 7) {
                std::copy(request.begin() + 3, request.end(), state->autoFlags.begin());
                state->writes.push_back(request);
                return EnMulReply(EnMulEcho(request, 3));
            }
            break;
        case 0x10:
            if (request.size() == 4) {
                // Only entries equal to 1 count as selected. The monitor value goes high byte
                // first: the plausible state answers 02 03 E8, two programs and 1000.
                std::uint8_t selected = 0;
                for (std::uint8_t b : state->onOff)
                    selected = static_cast<std::uint8_t>(selected + (b == 1));
                return EnMulReply({0x47, type, 0x10, selected, static_cast<std::uint8_t>(state->monitorValue >> 8),
                                   static_cast<std::uint8_t>(state->monitorValue & 0xFF)});
            }
            break;
        case 0x01:
            if (request == Bytes{0x47, type, 0x01, 0x02, 0x00}) {
                // The table's length goes low byte first, 640 as 80 02. It comes from onOffLength
                // and not from the table, so a test can announce another length while 640 bytes
                // still follow.
                Bytes out = {0x47, type, 0x01, 0x02, 0x00, 0x01, 0x00,
                             static_cast<std::uint8_t>(state->onOffLength & 0xFF),
                             static_cast<std::uint8_t>(state->onOffLength >> 8)};
                out.insert(out.end(), state->onOff.begin(), state->onOff.end());
                return EnMulReply(out);
            }
            break;
        case 0x02:
            // Nine header bytes and the full table make 649 bytes. Only the first five are
            // compared; bytes 5 to 8 are not looked at.
            if (request.size() == 9 + state->onOff.size() && StartsWith(request, {0x47, type, 0x02, 0x02, 0x00})) {
                std::copy(request.begin() + 9, request.end(), state->onOff.begin());
                state->writes.push_back(request);
                return EnMulReply(EnMulEcho(request, 3));
            }
            break;
        case 0x03:
            if (request.size() == 4 && channelOk)
                return EnMulReply(state->ListReply(request, ch));
            break;
        case 0x08:
            // The list is the same as for command 0x03; the fifth request byte is neither used nor
            // echoed.
            if (request.size() == 5 && channelOk)
                return EnMulReply(state->ListReply(request, ch));
            break;
        case 0x07:
            // A program change is only recorded: the program names and the on/off table stay as
            // they were, so a later list does not show it.
            if (request.size() > 8 && channelOk) {
                state->programChanges.push_back(request);
                state->writes.push_back(request);
                return EnMulReply(EnMulEcho(request, 3));
            }
            break;
        case 0x11:
            if (request == Bytes{0x47, type, 0x11, 0x00}) {
                Bytes out = EnMulEcho(request, 4);
                out.insert(out.end(), state->pidFilter.begin(), state->pidFilter.end());
                return EnMulReply(out);
            }
            if (request.size() == 1024 && request[3] == 0x01) {
                // The count is low byte first. At most 339 items are taken because 6 + 3 * 339 =
                // 1023 still fits the 1024-byte request, while 340 would read past its end. A
                // count of 3 keeps bytes 4 to 14.
                const std::size_t count = static_cast<std::size_t>(request[4] | request[5] << 8);
                state->pidFilter.assign(request.begin() + 4, request.begin() + long(6 + 3 * std::min<std::size_t>(count, 339)));
                state->writes.push_back(request);
                return EnMulReply(EnMulEcho(request, 4));
            }
            break;
        case 0x13:
            if (request.size() == 4 && channelOk) {
                const auto& list = state->pidPass[static_cast<std::size_t>(ch - 1)];
                Bytes out = EnMulEcho(request, 4);
                // The count is of pairs, and each PID goes high byte first. Channel 2 of the
                // plausible state answers 02, then 01 00 02 00 and 01 01 02 01.
                out.push_back(static_cast<std::uint8_t>(list.size()));
                for (const auto& [oldPid, newPid] : list)
                    for (std::uint16_t pid : {oldPid, newPid}) {
                        out.push_back(static_cast<std::uint8_t>(pid >> 8));
                        out.push_back(static_cast<std::uint8_t>(pid & 0xFF));
                    }
                return EnMulReply(out);
            }
            break;
        case 0x12:
            // The length must agree with the pair count, so two pairs need 13 bytes. A count of 0
            // is valid and empties the channel's list.
            if (request.size() >= 5 && channelOk && request.size() == 5u + 4u * request[4]) {
                auto& list = state->pidPass[static_cast<std::size_t>(ch - 1)];
                list.clear();
                for (std::size_t at = 5; at + 4 <= request.size(); at += 4)
                    list.emplace_back(static_cast<std::uint16_t>(request[at] << 8 | request[at + 1]),
                                      static_cast<std::uint16_t>(request[at + 2] << 8 | request[at + 3]));
                state->writes.push_back(request);
                return EnMulReply(EnMulEcho(request, 5));
            }
            break;
        default:
            break;
        }
        return std::nullopt;
    };
}

}  // namespace

UnitProfile EnMulUnit(std::shared_ptr<EnMulState> state)
{
    UnitProfile p = HeadEndUnit::FirstGeneration(13);
    p.responders.push_back(EnMulResponder(std::move(state), kEnMul));
    return p;
}

UnitProfile D99Unit(std::shared_ptr<EnMulState> state)
{
    // The state's block must be D99Block(), since it sets both the answer to a read and the length
    // a write must have. The identity request is not answered by this responder, whose type is not
    // 0x48.
    UnitProfile p = HeadEndUnit::Newer(0x9A);
    p.alarms = {5};
    p.responders.push_back(EnMulResponder(std::move(state), 0x9A));
    return p;
}

Bytes EnMulState::D99Block()
{
    // Four records of 116 bytes and a 28-byte tail make 492. The reserved runs have different fill
    // bytes, so a misplaced or overwritten run shows up in a comparison.
    ByteBuilder b;
    for (int c = 1; c <= 4; ++c) {
        b.u8(0);                                   // PAL-BGHID
        b.u8(128);
        b.u8(120);
        b.u8(100);
        b.u8(static_cast<std::uint8_t>(-3 * c));   // hue
        b.u8(1);                                   // 16:9
        b.u8(2);                                   // H.264
        b.u8(0);                                   // 720*576 50I
        b.u32le(3000 + 500 * static_cast<std::uint32_t>(c));
        b.u32le(6000);
        b.u32le(1000);
        b.u8(0);                                   // CBR
        b.fill(0x5A, 31);                          // reserved: the unit's own
        b.u8(3);                                   // 128Kbps
        b.u8(0);                                   // 48000Hz
        b.u8(0);                                   // MPEG-1 LayerII
        b.u8(0x5B);
        b.u32le(40);                               // audio delay
        b.fill(0x5C, 16);
        b.u16le(static_cast<std::uint16_t>(c));    // program number
        b.u16le(static_cast<std::uint16_t>(0x100 * c));
        b.u16le(static_cast<std::uint16_t>(0x100 * c + 1));
        b.u16le(static_cast<std::uint16_t>(0x100 * c + 1));
        b.u16le(static_cast<std::uint16_t>(0x100 * c + 2));
        b.u16le(static_cast<std::uint16_t>(1230 + c));
        // The channel number is added to the last octet, which is already 1, so channel 1 sends to
        // 239.0.0.2.
        b.u32be(0xEF000001 + static_cast<std::uint32_t>(c));
        b.u8(1);
        b.fill(0x5D, 23);
    }
    b.u32le(54000);
    b.u16le(0x0001);
    b.u16le(0x0002);
    b.u8(2);        // NIT inserted (any non-zero)
    b.u8(0);        // SDT inserted (inverted)
    b.u16le(1234);
    b.u32be(0xEF010101);
    b.u8(1);
    b.u8(1);        // 4IP
    b.u8(0);        // MPTS
    b.fill(0x5E, 9);
    return b.take();
}

}  // namespace vek::test
