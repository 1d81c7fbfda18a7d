/*
 * Answers the commands of a multiplexer from a state object that the caller keeps too, so a test
 * can set replies beforehand and look at writes afterwards. One responder takes the state's lock,
 * checks for commands to be left unanswered, then picks a helper by the third byte of the request.
 * Program lists are built from the records and the route table at the time of asking, so a stored
 * route shows in the next list. Some writes are applied to the state, some are just logged, and
 * routes and PID pairs are both.
 */
#include "support/emulator/TeleTextMuxUnits.h"

#include "core/ProgramListCodecs.h"

#include <algorithm>
#include <cstring>

namespace vek::test {

namespace {

constexpr std::uint8_t kTeleFamily = 0x43;
constexpr std::size_t kTeleChunk = 1000;

using TeleReplies = std::vector<FakeDevice::Reply>;

// Wraps one datagram as a full answer. An empty TeleReplies differs from it: the request was
// taken, but nothing is sent.
TeleReplies TeleAnswer(Bytes bytes) { return {FakeDevice::Reply{std::move(bytes), {}, {}}}; }

// High byte first: 0x0601 goes out as 06 01. Bits above the low 16 are lost.
void TelePushBe16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// The list behind its 8-byte header: the programs as the format writes them,
// their routed flags from the route table, then the CA list of a channel
// with a scrambled program.
Bytes TeleListBody(TeleTextMuxState& s, int channel, bool withService)
{
    Bytes body;
    bool scrambled = false;
    const auto& programs = s.channels[std::size_t(channel - 1)];
    for (std::size_t i = 0; i < programs.size(); ++i) {
        ProgramRecord r = programs[i];
        // The route table takes the channel from 1 and the slot from 0. Programs past its last
        // slot have no cell there and are sent as not routed.
        r.outputSelection = i < std::size_t(TeleTextMuxState::kSlots) ? s.Routed(channel, int(i)) : 0;
        scrambled = scrambled || r.scrambled;
        // Scratch room for the largest record; the packer's result says how much of it to send,
        // and a negative one adds nothing.
        std::vector<std::uint8_t> tlv(ProgramTlv::kMaxSize);
        const int n = withService ? PackProgramTlvCa2(r, tlv) : PackProgramTlvCa(r, tlv);
        body.insert(body.end(), tlv.begin(), tlv.begin() + std::max(n, 0));
    }
    // One scrambled program is enough, and the entry appears once for the whole channel: tag,
    // length 4, then two 16-bit values.
    if (scrambled) {
        body.push_back(ProgramTlv::kCaList);
        body.push_back(4);
        TelePushBe16(body, s.caSystemId);
        TelePushBe16(body, s.emmPid);
    }
    return body;
}

Bytes TeleListHeader(const Bytes& request, std::size_t count)
{
    // Copies four request bytes, so callers must have checked that length; the channel check in
    // the responder does. Three zero bytes follow, then the program count.
    Bytes head(request.begin(), request.begin() + 4);
    head.resize(8, 0);
    head[7] = static_cast<std::uint8_t>(count);
    return head;
}

// Format 0: header and list in one datagram.
TeleReplies TeleSingleList(TeleTextMuxState& s, const Bytes& request, int channel)
{
    Bytes out = TeleListHeader(request, s.channels[std::size_t(channel - 1)].size());
    const Bytes body = TeleListBody(s, channel, false);
    out.insert(out.end(), body.begin(), body.end());
    return TeleAnswer(out);
}

// Formats 1 and 2: datagrams of the header, 01, number, count and up to
// 1000 list bytes.
TeleReplies TeleMultiList(TeleTextMuxState& s, const Bytes& request, int channel, bool withService)
{
    const Bytes head = TeleListHeader(request, s.channels[std::size_t(channel - 1)].size());
    const Bytes body = TeleListBody(s, channel, withService);
    // An empty list still gets one datagram, with the header and no list bytes. A body of 2500
    // bytes makes three, carrying 1000, 1000 and 500; a record may be split between two of them.
    const std::size_t count = std::max<std::size_t>(1, (body.size() + kTeleChunk - 1) / kTeleChunk);
    TeleReplies out;
    for (std::size_t k = 0; k < count; ++k) {
        Bytes d = head;
        d.push_back(0x01);
        // Datagrams are numbered from 1, so the last one's number equals the count.
        d.push_back(static_cast<std::uint8_t>(k + 1));
        d.push_back(static_cast<std::uint8_t>(count));
        const std::size_t from = k * kTeleChunk;
        const std::size_t to = std::min(body.size(), from + kTeleChunk);
        d.insert(d.end(), body.begin() + std::ptrdiff_t(std::min(from, to)), body.begin() + std::ptrdiff_t(to));
        out.push_back({std::move(d), {}, {}});
    }
    return out;
}

TeleReplies TeleIdentity(const TeleTextMuxState& s)
{
    Bytes out{0x47, 0x0F};
    out.resize(2 + 28, 0);
    out[2] = 1;     // status word
    out[8] = 0x00;  // version 1.0, low byte first
    out[9] = 0x01;
    // The format goes out low byte first in bytes 10 to 13, so format 2 reads 02 00 00 00. The
    // list commands below follow the same value, which keeps what the unit announces in step with
    // what it sends.
    for (int i = 0; i < 4; ++i)
        out[std::size_t(10 + i)] = static_cast<std::uint8_t>(s.format >> (8 * i));
    return TeleAnswer(out);
}

Bytes TeleStreamReply(const TeleTextMuxState& s)
{
    // A reply set by the test replaces the built one byte for byte, so it can have any length or
    // content.
    if (!s.streamReply.empty())
        return s.streamReply;
    Bytes out{0x47, kTeleFamily, 0x01};
    // The bitrate takes three bytes, high byte first: 38500 kbit/s is 00 96 64.
    out.push_back(static_cast<std::uint8_t>(s.bitrateKbps >> 16));
    TelePushBe16(out, s.bitrateKbps & 0xFFFF);
    TelePushBe16(out, s.tsId);
    return out;
}

void TeleStoreRoutes(TeleTextMuxState& s, const Bytes& r)
{
    // Logged before the length is looked at, so a write of neither known layout can still be
    // inspected.
    s.routeWrites.push_back(r);
    // The length tells the layouts apart: 259 bytes carry 32 slots per channel, 1029 carry 128. In
    // the short one, channel 2 starts at byte 3 + 32 = 35, and slots from 32 on keep their values.
    if (r.size() == 3 + 8 * 32) {
        for (int c = 1; c <= 8; ++c)
            for (int j = 0; j < 32; ++j)
                s.Routed(c, j) = r[std::size_t(3 + (c - 1) * 32 + j)];
    } else if (r.size() == 5 + 8 * 128) {
        // Copied straight across, so the route table must be stored in the order of the wire: all
        // slots of channel 1, then channel 2.
        std::copy(r.begin() + 5, r.end(), s.route.begin());
    }
}

std::optional<TeleReplies> TeleSettings(TeleTextMuxState& s, const Bytes& r)
{
    // 0xFF marks a missing sub-command, which matches neither the read (00) nor the write (01).
    const std::uint8_t sub = r.size() > 3 ? r[3] : 0xFF;
    switch (r[2]) {
    case 0x01: return TeleAnswer(TeleStreamReply(s));
    case 0x02:
        // A write of another length is acknowledged but leaves the value as it was; the other
        // settings below treat theirs likewise.
        if (r.size() == 6)
            s.bitrateKbps = std::uint32_t(r[3]) << 16 | std::uint32_t(r[4]) << 8 | r[5];
        return TeleAnswer({0x47, kTeleFamily, 0x02});
    case 0x05:
        if (r.size() == 5)
            s.tsId = static_cast<std::uint16_t>(r[3] << 8 | r[4]);
        return TeleAnswer({0x47, kTeleFamily, 0x05});
    case 0x09:
        if (sub == 0x00)
            return TeleAnswer({0x47, kTeleFamily, 0x09, 0x00, s.sdt});
        if (sub == 0x01 && r.size() >= 5)
            s.sdt = r[4];
        // Echoes up to four bytes, fewer when the request itself is shorter.
        return TeleAnswer(Bytes(r.begin(), r.begin() + std::min<std::size_t>(4, r.size())));
    case 0x0D:
        if (sub == 0x00) {
            Bytes out{0x47, kTeleFamily, 0x0D, 0x00};
            TelePushBe16(out, s.networkId);
            return TeleAnswer(out);
        }
        if (sub == 0x01 && r.size() == 6)
            s.networkId = static_cast<std::uint16_t>(r[4] << 8 | r[5]);
        return TeleAnswer({0x47, kTeleFamily, 0x0D, 0x01});
    case 0x15:
    case 0x18: {
        // Both commands have the same shape, so a reference picks the array and the code below
        // serves either. A write is 8 bytes: four of head, four values.
        auto& values = r[2] == 0x15 ? s.ports : s.intervals;
        if (sub == 0x00) {
            Bytes out{0x47, kTeleFamily, r[2], 0x00};
            out.insert(out.end(), values.begin(), values.end());
            return TeleAnswer(out);
        }
        if (sub == 0x01 && r.size() == 8)
            std::copy(r.begin() + 4, r.end(), values.begin());
        return TeleAnswer({0x47, kTeleFamily, r[2], 0x01});
    }
    case 0x19:
        if (sub == 0x00) {
            if (!s.backupReply.empty())
                return TeleAnswer(s.backupReply);
            Bytes out{0x47, kTeleFamily, 0x19, 0x00};
            // This count is 32 bits with the low byte first, unlike the 16-bit fields of the other
            // settings: two entries give 02 00 00 00.
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<std::uint8_t>(s.backups.size() >> (8 * i)));
            for (const auto& e : s.backups)
                out.insert(out.end(), e.begin(), e.end());
            return TeleAnswer(out);
        }
        // Whatever is not a read is logged here as a write. The stored entries stay unchanged, so
        // a later read still gives the old ones.
        s.backupWrites.push_back(r);
        return TeleAnswer({0x47, kTeleFamily, 0x19, 0x01});
    default: return std::nullopt;
    }
}

// At most the 34 pairs a 141-byte reply holds.
Bytes TelePidPassReply(const TeleTextMuxState& s, int channel)
{
    const std::size_t c = std::size_t(channel - 1);
    // A reply set for this channel wins over the pairs and is not held to their limit.
    if (!s.pidPassReplies[c].empty())
        return s.pidPassReplies[c];
    // Five bytes of head and 34 pairs of 4 make 141. Further pairs stay in the state but are not
    // sent, and the count byte gives what is sent.
    const std::size_t n = std::min<std::size_t>(s.pidPass[c].size(), 34);
    Bytes out{0x47, kTeleFamily, 0x13, std::uint8_t(channel), std::uint8_t(n)};
    for (std::size_t k = 0; k < n; ++k) {
        TelePushBe16(out, s.pidPass[c][k][0]);
        TelePushBe16(out, s.pidPass[c][k][1]);
    }
    return out;
}

void TeleStorePidPass(TeleTextMuxState& s, const Bytes& r)
{
    // Logged first, so that a write with a bad channel or too few bytes is seen as well.
    s.pidPassWrites.push_back(r);
    if (r.size() < 5 || r[3] < 1 || r[3] > TeleTextMuxState::kChannels)
        return;
    auto& pairs = s.pidPass[std::size_t(r[3] - 1)];
    pairs.clear();
    // Stops at the stated count or at the end of the data, whichever comes first: 13 bytes that
    // claim three pairs yield two. A count of 0 leaves the channel's list empty.
    for (std::size_t k = 0; k < r[4] && 5 + 4 * k + 4 <= r.size(); ++k) {
        const std::size_t at = 5 + 4 * k;
        pairs.push_back({std::uint16_t(r[at] << 8 | r[at + 1]), std::uint16_t(r[at + 2] << 8 | r[at + 3])});
    }
}

}  // namespace

// Makes a program of two streams whose PIDs follow the PMT's. PMT 0x110 gives 0x111, which also
// carries the PCR, and 0x112.
ProgramRecord TeleTextMuxState::Program(const char* name, std::uint16_t pmt, std::uint16_t number)
{
    ProgramRecord r{};
    r.pmtPid = pmt;
    r.pcrPid = static_cast<std::uint16_t>(pmt + 1);
    r.programNumber = number;
    r.streamCount = 2;
    r.streamTypes[0] = 2;
    r.streamPids[0] = static_cast<std::uint16_t>(pmt + 1);
    r.streamTypes[1] = 4;
    r.streamPids[1] = static_cast<std::uint16_t>(pmt + 2);
    std::strncpy(r.name, name, kMaxNameChars);
    r.serviceType = 1;
    // A cut-off copy has no terminator of its own; the last byte, zeroed with the whole record
    // above, ends the text.
    std::strncpy(r.serviceProvider, "Tele", sizeof r.serviceProvider - 1);
    return r;
}

std::shared_ptr<TeleTextMuxState> TeleTextMuxState::Plausible(std::uint32_t format, int variant)
{
    auto s = std::make_shared<TeleTextMuxState>();
    s->format = format;
    // The one scrambled program of the set, so channel 1's list is the one that ends with the CA
    // entry.
    ProgramRecord news = Program("News", 0x100, 1);
    news.scrambled = 1;
    news.ecmPidCount = 1;
    news.ecmPids[0] = 0x0601;
    s->channels[0] = {news, Program("Sport", 0x110, 2)};
    // Steps of 0x10 keep the PIDs apart, as each program uses its PMT PID and the two after it.
    for (int i = 0; i < 3; ++i)
        s->channels[1].push_back(Program(("C2-" + std::to_string(i + 1)).c_str(), std::uint16_t(0x200 + 0x10 * i),
                                         std::uint16_t(0x20 + i)));
    for (int i = 0; i < 6; ++i)
        s->channels[2].push_back(Program(("C3-" + std::to_string(i + 1)).c_str(), std::uint16_t(0x300 + 0x10 * i),
                                         std::uint16_t(0x30 + i)));
    s->Routed(1, 0) = 1;
    s->pidPass[1] = {{0x0100, 0x0021}};
    // The variant shifts four identifiers and nothing else, so two units differ in those while
    // their programs, routes and PID pairs match. Sums wrap at 16 bits.
    const auto v = static_cast<std::uint16_t>(variant);
    s->tsId = std::uint16_t(s->tsId + v);
    s->networkId = std::uint16_t(s->networkId + v);
    s->caSystemId = std::uint16_t(s->caSystemId + v);
    s->emmPid = std::uint16_t(s->emmPid + v);
    return s;
}

UnitProfile TeleTextMuxUnit(std::shared_ptr<TeleTextMuxState> state)
{
    UnitProfile profile = HeadEndUnit::FirstGeneration(12);
    profile.responders.push_back([state](const Bytes& r) -> std::optional<TeleReplies> {
        // Held for the whole request. A test that touches the state while the unit is running must
        // take the same mutex.
        std::lock_guard lock(state->mutex);
        // Checked before anything else, so a test can silence any command, and a silenced write is
        // neither logged nor applied.
        for (const Bytes& prefix : state->silentPrefixes)
            if (StartsWith(r, prefix))
                return TeleReplies{};
        if (StartsWith(r, {0x47, 0x0F}))
            return state->identitySilent ? TeleReplies{} : TeleIdentity(*state);
        // This notice starts with the family byte instead of 0x47, so it must be caught before the
        // next check turns it away.
        if (r.size() >= 2 && r[0] == kTeleFamily && (r[1] == 0x1A || r[1] == 0x1B))
            return TeleReplies{};  // the route notice: nothing comes back
        if (r.size() < 3 || r[0] != 0x47 || r[1] != kTeleFamily)
            return std::nullopt;
        // A request too short to name a channel counts as channel 0, which fails the range check.
        const int channel = r.size() >= 4 ? r[3] : 0;
        const bool validChannel = channel >= 1 && channel <= TeleTextMuxState::kChannels;
        switch (r[2]) {
        case 0x03:
            if (!validChannel)
                return std::nullopt;
            if (state->format == 0)
                return TeleSingleList(*state, r, channel);
            return TeleMultiList(*state, r, channel, state->format == 2);
        // Sends the longer form whatever format the unit announces.
        case 0x23:
            if (!validChannel)
                return std::nullopt;
            return TeleMultiList(*state, r, channel, true);
        case 0x08:
            if (!validChannel || r.size() < 5)
                return std::nullopt;
            // With 01 in byte 4 the answer is a bare acknowledgement; any other value gets the
            // list as command 03 would send it.
            if (r[4] == 0x01)
                return TeleAnswer({0x47, kTeleFamily, 0x08, r[3], 0x01});
            if (state->format == 0)
                return TeleSingleList(*state, r, channel);
            return TeleMultiList(*state, r, channel, state->format == 2);
        case 0x06:
            TeleStoreRoutes(*state, r);
            return TeleAnswer({0x47, kTeleFamily, 0x06});
        case 0x07:
            // Logged without being decoded, so the channels' programs stay as they were and a
            // later list does not show the write.
            state->programWrites.push_back(r);
            return TeleAnswer({0x47, kTeleFamily, 0x07});
        case 0x13:
            if (!validChannel)
                return std::nullopt;
            return TeleAnswer(TelePidPassReply(*state, channel));
        case 0x12:
            TeleStorePidPass(*state, r);
            // Unlike the other writes, this one is applied without an answer, so a sender has to
            // read the pairs back to confirm them.
            return TeleReplies{};
        case 0x04:
            state->nitWrites.push_back(r);
            return TeleAnswer({0x47, kTeleFamily, 0x04});
        default: return TeleSettings(*state, r);
        }
    });
    return profile;
}

}  // namespace vek::test
