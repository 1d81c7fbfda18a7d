/*
 * Emulates a multiplexer with eight inputs whose lists, routes and items live in one shared state.
 * The responder tries the request forms in turn under the state's mutex and returns no answer when
 * none fits. Program lists are packed afresh at each request, with routes taken from the matrix,
 * so a matrix write shows in the next list. Writes and program edits are also logged as they came,
 * for tests to compare.
 */
#include "support/emulator/FourOutMuxUnits.h"

#include "core/ProgramListCodecs.h"
#include "support/emulator/EmulatedPrograms.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vek::test {

namespace {

constexpr std::uint8_t kFourOutUnitType = 0x47;
// Counts list bytes only; the head of 8 or 11 bytes comes on top.
constexpr std::size_t kFourOutListChunk = 1000;

std::vector<FakeDevice::Reply> FourOutOne(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

Bytes FourOutU32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

// Derives all values from the input (from 1) and the index (from 0): input 3, index 4 gives PMT
// PID 0x340, PCR and first stream 0x341, second stream 0x342 and program number 305. From index 16
// on the PIDs reach those of the next input, 0x200 for input 1, so they are distinct only within
// one input.
ProgramRecord FourOutProgram(int input, int i, const std::string& name)
{
    ProgramRecord p{};
    p.channel = std::uint32_t(input);
    p.index = std::uint32_t(i);
    p.pmtPid = std::uint16_t(0x100 * input + 0x10 * i);
    p.pcrPid = std::uint16_t(p.pmtPid + 1);
    p.streamCount = 2;
    p.streamTypes[0] = 2;
    p.streamPids[0] = std::uint16_t(p.pmtPid + 1);
    p.streamTypes[1] = 4;
    p.streamPids[1] = std::uint16_t(p.pmtPid + 2);
    std::strncpy(p.name, name.c_str(), kMaxNameChars);
    p.programNumber = std::uint32_t(input * 100 + i + 1);
    p.serviceType = 1;
    return p;
}

// The matrix holds one row per input, one byte per program, so 512 bytes give rows of 64.
std::size_t FourOutRow(const Bytes& matrix) { return matrix.size() / 8; }

std::uint8_t FourOutSizeCode(std::size_t size) { return size == 256 ? 1 : size == 512 ? 2 : size == 1024 ? 3 : 0; }

}  // namespace

std::shared_ptr<FourOutMuxState> FourOutMuxState::Plausible()
{
    auto s = std::make_shared<FourOutMuxState>();
    for (int i = 0; i < 3; ++i)
        s->inputs[0].push_back(FourOutProgram(1, i, "CCTV-" + std::to_string(i + 1)));
    s->FillInput(3, 5);
    s->matrix.assign(512, 0);
    // The first row belongs to input 1, so these two bytes route its first two programs; the third
    // stays at 0.
    s->matrix[0] = 1;
    s->matrix[1] = 2;
    // The size of each value matters beyond its content: a later write is taken only if its length
    // equals the size kept here, four bytes or one.
    s->items = {{1, FourOutU32(38000)}, {2, FourOutU32(24500)}, {3, FourOutU32(1)},  {4, FourOutU32(2)},
                {9, {1}},              {10, {0}},             {11, {0}},           {12, {1}},
                {13, FourOutU32(100)}, {14, FourOutU32(0x205F)}, {15, FourOutU32(1)}};
    // Indexed by the input number itself. The PIDs in an item are high byte first, unlike the item
    // values above, which are low byte first.
    s->pidPass[2] = {0x03, 0x01, 0x00, 0x02, 0x00};
    return s;
}

std::shared_ptr<FourOutMuxState> FourOutMuxState::FilledNames()
{
    auto s = Plausible();
    // Index 1 is the second program of input 1, the one Plausible routes with a 2.
    ProgramRecord& first = s->inputs[0][1];
    // Made longer than the limit on purpose, 18 + 32 = 50 characters, so that the copy of 32 bytes
    // fills the name with no zero among them and never reads past the string. The provider below
    // works the same way.
    const std::string name = "CCTV-1 Widest Name" + std::string(kMaxNameChars, 'n');
    std::memcpy(first.name, name.data(), kMaxNameChars);
    const std::string provider = "Widest Provider " + std::string(kMaxSentProviderChars, 'p');
    std::memcpy(first.serviceProvider, provider.data(), kMaxSentProviderChars);
    return s;
}

// Takes an input from 1 to 8 and numbers new programs on from those already there. An input that
// holds count programs or more is left alone.
void FourOutMuxState::FillInput(int input, std::size_t count)
{
    std::vector<ProgramRecord>& programs = inputs[std::size_t(input - 1)];
    while (programs.size() < count) {
        const int i = int(programs.size());
        programs.push_back(FourOutProgram(input, i, "P" + std::to_string(input) + "-" + std::to_string(i + 1)));
    }
}

// Takes no lock itself: the responder already holds the mutex, which is not recursive. The
// responder also makes sure that the input is 1 to 8 before the list is indexed.
std::vector<FakeDevice::Reply> FourOutMuxState::ListReply(const Bytes& request) const
{
    const int input = request[3];
    Bytes data;
    const auto& programs = inputs[std::size_t(input - 1)];
    for (std::size_t i = 0; i < programs.size(); ++i) {
        ProgramRecord p = programs[i];
        // Input 3, index 2 reads byte 2 * 64 + 2 = 130 of a 512-byte matrix. A program beyond its
        // row has no byte there and is listed as not routed.
        p.outputSelection = i < FourOutRow(matrix) ? matrix[std::size_t(input - 1) * FourOutRow(matrix) + i] : 0;
        std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
        const int n = listFormat == 2 ? PackProgramTlvCa2(p, tlv) : PackProgramTlv(p, tlv);
        // A negative result from the packer counts as no bytes, while the program is still
        // included in the count of the head.
        const Bytes packed(tlv.begin(), tlv.begin() + std::max(n, 0));
        const Bytes listed = input1ListedBeyond && input == 1 ? ListedBeyondRecord(packed) : packed;
        data.insert(data.end(), listed.begin(), listed.end());
    }
    Bytes head = {0x47, kFourOutUnitType, request[2], request[3], 0, 0, 0, std::uint8_t(programs.size())};
    if (data.size() <= kFourOutListChunk) {
        head.insert(head.end(), data.begin(), data.end());
        return FourOutOne(head);
    }
    // Several datagrams: flag at 6, 0x01 at 8, each one's number (from 1) at 9,
    // their number at 10, list bytes from 11.
    const std::size_t count = (data.size() + kFourOutListChunk - 1) / kFourOutListChunk;
    head[6] = 1;
    std::vector<FakeDevice::Reply> out;
    // The list is cut by bytes, not by programs, so a record can begin in one datagram and end in
    // the next; it can be read only after joining them. Each datagram repeats the head with the
    // count of the whole list.
    for (std::size_t k = 0; k < count; ++k) {
        Bytes datagram = head;
        datagram.insert(datagram.end(), {0x01, std::uint8_t(k + 1), std::uint8_t(count)});
        const std::size_t from = k * kFourOutListChunk;
        const std::size_t to = std::min(data.size(), from + kFourOutListChunk);
        datagram.insert(datagram.end(), data.begin() + long(from), data.begin() + long(to));
        out.push_back({std::move(datagram), {}, {}});
    }
    return out;
}

UnitProfile FourOutMuxUnit(int kind, std::shared_ptr<FourOutMuxState> state)
{
    UnitProfile profile = HeadEndUnit::FirstGeneration(kind);
    profile.responders.push_back([state](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r.size() < 2 || r[0] != 0x47)
            return std::nullopt;
        std::lock_guard lock(state->mutex);
        if (r.size() == 2 && r[1] == 0x0F) {
            // The reply is 30 bytes long, zero except for the echo and the list format at bytes
            // 10-13, low byte first.
            Bytes out = {0x47, 0x0F};
            out.resize(2 + 28, 0);
            const Bytes format = FourOutU32(std::uint32_t(state->listFormat));
            std::copy(format.begin(), format.end(), out.begin() + 2 + 8);
            return FourOutOne(out);
        }
        if (r.size() == 4 && r[1] == 0x10 && r[2] == 0 && r[3] == 0)
            return FourOutOne(state->status);
        if (r.size() < 4 || r[1] != kFourOutUnitType)
            return std::nullopt;
        const int n = r[3];
        const bool input = n >= 1 && n <= 8;
        if (((r[2] == 0x03 && r.size() == 4) || (r[2] == 0x08 && r.size() == 5)) && input)
            return state->ListReply(r);
        if (r[2] == 0x07 && r.size() > 8) {
            // An edit is only logged and its first 8 bytes echoed; the program lists stay as they
            // were.
            state->programEdits.push_back(r);
            return FourOutOne(Bytes(r.begin(), r.begin() + 8));
        }
        if (r[2] == 0x0A && r[3] == 0x00 && r.size() == 4)
            return FourOutOne({0x47, kFourOutUnitType, 0x0A, 0x00, state->pidMapping});
        if (r[2] == 0x0A && r[3] == 0x01 && r.size() == 5) {
            state->pidMapping = r[4];
            return FourOutOne(Bytes(r.begin(), r.begin() + 4));
        }
        if (r[2] == 0x13 && r.size() == 4 && input) {
            Bytes out(r);
            out.push_back(std::uint8_t(state->pidPass[std::size_t(n)].size() / 5));
            out.insert(out.end(), state->pidPass[std::size_t(n)].begin(), state->pidPass[std::size_t(n)].end());
            return FourOutOne(out);
        }
        // The count in byte 4 must match the length, so two items need 5 + 10 = 15 bytes. A
        // request that does not fit ends without an answer.
        if (r[2] == 0x12 && r.size() >= 5 && input && r.size() == 5 + 5 * std::size_t(r[4])) {
            state->pidPass[std::size_t(n)].assign(r.begin() + 5, r.end());
            return FourOutOne(Bytes(r.begin(), r.begin() + 5));
        }
        if (r.size() < 5)
            return std::nullopt;
        const auto item = std::uint16_t(r[3] | r[4] << 8);
        // The matrix is not among the items of the map, so it is answered apart. The reply carries
        // command 02 although the request had 01, and 512 bytes give size code 2 and length bytes
        // 00 02.
        if (r[2] == 0x01 && r.size() == 5 && item == 6) {
            Bytes out = {0x47, kFourOutUnitType, 0x02, 0x06, 0x00, FourOutSizeCode(state->matrix.size()), 0x00,
                         std::uint8_t(state->matrix.size()), std::uint8_t(state->matrix.size() >> 8)};
            out.insert(out.end(), state->matrix.begin(), state->matrix.end());
            return FourOutOne(out);
        }
        if (r[2] == 0x02 && r.size() >= 9) {
            // The log and the echo do not depend on whether the value was taken: a wrong length or
            // an unknown item is echoed too. A test must look at the state to see that a write
            // took effect.
            state->writes.push_back(r);
            const std::size_t length = std::size_t(r[7] | r[8] << 8);
            if (item == 6 && length == state->matrix.size() && r.size() == 9 + length)
                state->matrix.assign(r.begin() + 9, r.end());
            else if (auto found = state->items.find(item);
                     found != state->items.end() && length == found->second.size() && r.size() >= 9 + length)
                found->second.assign(r.begin() + 9, r.begin() + 9 + long(length));
            return FourOutOne(Bytes(r.begin(), r.begin() + 9));
        }
        const auto found = state->items.find(item);
        if (r[2] != 0x01 || r.size() != 5 || found == state->items.end())
            return std::nullopt;
        const Bytes& value = found->second;
        Bytes out = {0x47, kFourOutUnitType, 0x02, r[3], r[4], 0x01, 0x00, std::uint8_t(value.size()),
                     std::uint8_t(value.size() >> 8)};
        out.insert(out.end(), value.begin(), value.end());
        return FourOutOne(out);
    });
    return profile;
}

UnitProfile FourOutMuxUnit(int kind) { return FourOutMuxUnit(kind, FourOutMuxState::Plausible()); }

}  // namespace vek::test
