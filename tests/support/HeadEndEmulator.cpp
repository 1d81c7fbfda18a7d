/*
 * Emulates one unit of head-end equipment on top of FakeDevice, from a profile that holds its
 * type, alarms, parameter blocks and extra responders. Requests on the main port and on the side
 * ports all reach Answer(), which settles whether the unit hears the request and whether its reply
 * gets out. AnswerLocked() then works out the reply, from fixed commands first and the profile's
 * own behaviour after. Device threads and test threads share the profile, the saved blocks and the
 * restart time under one mutex, and methods ending in Locked expect the caller to hold it. Writes
 * change the live blocks; a save copies them aside and a restart brings the copies back.
 */
#include "support/HeadEndEmulator.h"

#include "core/ByteCursor.h"
#include "core/CommonCommands.h"
#include "core/DeviceIdentity.h"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <utility>

namespace vek::test {

namespace {

// First-generation units answer their probe with its echo and a few bytes.
constexpr std::size_t kProbeReplySize = 8;
// Answered with its bare echo, without the zero padding that other probes get.
const Bytes kTeletextTypeProbe{0x47, 0x43, 0x01};
// A long run keeps only the first ones; a walk over the pages sees far fewer.
constexpr std::size_t kUnansweredKept = 1000;

// Upper-case pairs with single spaces between them: the bytes 0x4A, 0x00 give "4A 00", and no
// bytes give an empty text.
std::string HexOf(const Bytes& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

}  // namespace

// Gives a reply of the same length with different values. The head found by ReplyHead stays as it
// is; after it, bytes from 0x11 to 0xFE drop by one, except 0x20 and 0x80. So 0x35 becomes 0x34,
// while 0x10 and 0xFF stay.
Bytes OtherValues(const Bytes& datagram, const Bytes& request)
{
    const std::size_t head = ReplyHead(datagram, request);
    Bytes out = datagram;
    for (std::size_t i = head; i < out.size(); ++i) {
        const std::uint8_t b = out[i];
        if (b >= 0x11 && b <= 0xFE && b != 0x20 && b != 0x80)
            out[i] = static_cast<std::uint8_t>(b - 1);
    }
    return out;
}

// One code serves as kind, identity type and alarm family. Callers whose unit goes by another
// number overwrite the first two afterwards, and the alarm family keeps the code given here.
UnitProfile HeadEndUnit::Newer(int typeCode)
{
    UnitProfile p;
    p.kind = typeCode;
    p.identityType = static_cast<std::uint16_t>(typeCode);
    p.alarmFamily = static_cast<std::uint8_t>(typeCode);
    return p;
}

UnitProfile HeadEndUnit::DvbTModulator()
{
    UnitProfile p = Newer(0x53);
    p.kind = 18;
    // Identifies with its tree type (0x12, "DVB-T Modulator(old)"), which is
    // what the monitor asks of a type-18 node; its blocks are the 0x53 ones.
    p.identityType = 0x12;
    // The fields are written in wire order, so moving a line moves every later offset.
    // Attenuations are in tenths of a dB: 100 is 10 dB and 35 is 3.5 dB.
    ByteBuilder b;
    b.u32le(36000);   // IF frequency
    b.u32le(474000);  // RF frequency
    b.u32le(100);     // IF attenuation 10 dB
    for (int v : {1, 0, 2, 2, 0, 1, 2, 2, 0})  // on, no inversion, 1/8, 64QAM, 8M, 8k, 3/4, 3/4, none
        b.u8(static_cast<std::uint8_t>(v));
    b.u8(35);         // RF attenuation 3.5 dB
    b.u8(1);          // MFN
    b.u8(0);          // no NIT
    b.fill(0, 3);
    b.u8(0);          // pre-distortion off
    b.u8(0);
    b.fill(0, 3);
    // The first list is the exact read request, the second the header of a write. AnswerBlock()
    // accepts a write only if it carries as many bytes as this block holds.
    p.blocks.push_back({{0x47, 0x53, 0x03}, {0x47, 0x53, 0x04}, b.take()});
    return p;
}

UnitProfile HeadEndUnit::DtmbModulator()
{
    UnitProfile p = Newer(0x54);
    p.kind = 19;
    p.identityType = 0x13;  // "DMB-T Modulator(old)", as the monitor asks of type 19
    ByteBuilder b;
    b.u8(0x5A);       // the unit's own byte
    for (int v : {1, 6, 1, 1, 2})  // MFN, 16QAM 0.8, 720, 420, 3780
        b.u8(static_cast<std::uint8_t>(v));
    b.u32le(474000);  // RF frequency
    b.u32le(36000);   // IF frequency
    b.u8(20);         // RF attenuation 2 dB
    // The fields before it take 1 + 5 + 4 + 4 + 1 = 15 bytes. Nothing is padded for alignment, and
    // the whole block comes to 23 bytes.
    b.u32le(150);     // IF attenuation 15 dB, at the odd offset 15
    b.u8(0);          // no inversion
    b.u8(1);          // modulation on
    b.u8(1);          // SPI
    b.u8(0);          // no NIT
    p.blocks.push_back({{0x47, 0x54, 0x03}, {0x47, 0x54, 0x04}, b.take()});
    return p;
}

// Sets no identity type or blocks: the flag makes AnswerLocked() skip both and answer the kind's
// probe instead.
UnitProfile HeadEndUnit::FirstGeneration(int kind)
{
    UnitProfile p;
    p.kind = kind;
    p.firstGeneration = true;
    p.alarmFamily = FamilyOf(kind);
    return p;
}

// The equipment's side of the probe table, written apart from the monitor's
// own so that the monitor's tests compare two independent statements of it.
Bytes HeadEndUnit::ProbeOf(int kind)
{
    // Kinds 2, 11 and 15 share a probe, so it does not tell them apart. An empty result means that
    // the kind has none, and AnswerLocked() tests for that.
    switch (kind) {
    case 1: return {0x05};
    case 2: case 11: case 15: return {0x47, 0x10};
    case 3: return {0x47, 0x44, 0x03};
    case 4: return {0x47, 0x35};
    case 5: return {0x47, 0x41, 0x01};
    case 6: return {0x47, 0x42, 0x06};
    case 8: return {0x47, 0x40, 0x07};
    case 9: return {0x01};
    case 12: return {0x47, 0x43, 0x10};
    case 13: return {0x47, 0x48, 0x10};
    default: return {};
    }
}

std::uint8_t HeadEndUnit::FamilyOf(int kind)
{
    // The grouping differs from that of the probes: kind 2 goes with 12 here, and 11 with 15. An
    // unlisted kind is its own family, cut to one byte.
    switch (kind) {
    case 1: return 0x45;
    case 2: case 12: return 0x43;
    case 3: return 0x44;
    case 4: return 0x47;
    case 5: return 0x41;
    case 6: return 0x42;
    case 8: return 0x40;
    case 9: return 0x46;
    case 13: return 0x48;
    case 11: case 15: return 0x49;
    default: return static_cast<std::uint8_t>(kind);
    }
}

HeadEndUnit::HeadEndUnit(UnitProfile profile, std::string ip, std::uint16_t port)
    : profile_(std::move(profile)), device_(std::move(ip), port)
{
    // The copies keep the order of the blocks, since saving and restoring pair them by index. They
    // are filled before the rule below is added, because from then on the device thread can call
    // Answer().
    for (const EmulatedBlock& block : profile_.blocks)
        savedBlocks_.push_back(block.bytes);
    device_.onAny([this](const Bytes& request) { return Answer(request); });
    for (std::uint16_t port : profile_.sidePorts) {
        try {
            // Side ports open on the main device's address and lead to the same Answer(), so a
            // write on one port is seen on the others.
            sides_.push_back(std::make_unique<FakeDevice>(device_.ip(), port));
        } catch (const std::runtime_error&) {
            continue;  // held by another program: the unit answers that port's requests nowhere
        }
        sides_.back()->onAny([this](const Bytes& request) { return Answer(request); });
    }
}

// The main device comes first. The pointers stay owned by the unit and must not outlive it.
std::vector<FakeDevice*> HeadEndUnit::devices()
{
    std::vector<FakeDevice*> all{&device_};
    for (const auto& side : sides_)
        all.push_back(side.get());
    return all;
}

int HeadEndUnit::kind() const
{
    std::lock_guard lock(mutex_);
    return profile_.kind;
}

void HeadEndUnit::SetSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

bool HeadEndUnit::IsSilent() const
{
    std::lock_guard lock(mutex_);
    return silent_;
}

void HeadEndUnit::SetRestartQuiet(std::chrono::milliseconds quiet)
{
    std::lock_guard lock(mutex_);
    restartQuiet_ = quiet;
}

// Reads quietUntil_, so the caller must hold mutex_.
bool HeadEndUnit::QuietLocked() const { return std::chrono::steady_clock::now() < quietUntil_; }

bool HeadEndUnit::IsRestarting() const
{
    std::lock_guard lock(mutex_);
    return QuietLocked();
}

void HeadEndUnit::WaitAwake() const
{
    // The time is copied and the lock released before sleeping; otherwise the device thread would
    // be stuck in Answer() for the whole pause.
    std::chrono::steady_clock::time_point until;
    {
        std::lock_guard lock(mutex_);
        until = quietUntil_;
    }
    std::this_thread::sleep_until(until);
}

int HeadEndUnit::Restarts() const
{
    std::lock_guard lock(mutex_);
    return restarts_;
}

// Drops unsaved changes, then starts the quiet time. Answer() has tested for quiet before it gets
// here, so the echo of the restart request still goes out and only later requests meet silence.
Bytes HeadEndUnit::RestartLocked(const Bytes& request)
{
    ++restarts_;
    for (std::size_t i = 0; i < profile_.blocks.size() && i < savedBlocks_.size(); ++i)
        profile_.blocks[i].bytes = savedBlocks_[i];
    // A family that keeps a saved configuration of its own loads it as on 47 0A.
    const Bytes loadSaved = {0x47, 0x0A};
    // The first responder that takes the request ends the search. Its reply is thrown away, as
    // only its effect on the family's state is wanted.
    for (UnitResponder& responder : profile_.responders)
        if (responder(loadSaved))
            break;
    quietUntil_ = std::chrono::steady_clock::now() + restartQuiet_;
    return request;
}

void HeadEndUnit::SetJudge(RequestJudge* judge)
{
    std::lock_guard lock(mutex_);
    judge_ = judge;
}

void HeadEndUnit::SetAlarms(std::vector<std::uint16_t> codes)
{
    std::lock_guard lock(mutex_);
    profile_.alarms = std::move(codes);
}

void HeadEndUnit::SetStatusBits(unsigned bits)
{
    std::lock_guard lock(mutex_);
    profile_.statusBits = bits;
}

void HeadEndUnit::SetIdentityType(std::uint16_t type)
{
    std::lock_guard lock(mutex_);
    profile_.identityType = type;
}

void HeadEndUnit::SetIdentityVersion(std::uint16_t version)
{
    std::lock_guard lock(mutex_);
    profile_.identityVersion = version;
}

void HeadEndUnit::SetRawAlarmReply(Bytes reply)
{
    std::lock_guard lock(mutex_);
    // An empty reply takes the override away, and alarm replies are built from the profile again.
    if (reply.empty())
        rawAlarmReply_.reset();
    else
        rawAlarmReply_ = std::move(reply);
}

void HeadEndUnit::AnswerAlso(Bytes prefix, Bytes reply)
{
    std::lock_guard lock(mutex_);
    // The search runs from the back, so a later entry overrides an earlier one with the same
    // prefix. These entries come before every built-in command, restart included.
    extra_.emplace_back(std::move(prefix), std::move(reply));
}

Bytes HeadEndUnit::IdentityReply() const
{
    std::lock_guard lock(mutex_);
    return IdentityReplyLocked();
}

Bytes HeadEndUnit::VersionReply() const
{
    std::lock_guard lock(mutex_);
    return VersionReplyLocked();
}

Bytes HeadEndUnit::AlarmReply() const
{
    std::lock_guard lock(mutex_);
    return AlarmReplyLocked();
}

Bytes HeadEndUnit::IdentityReplyLocked() const
{
    DeviceIdentity id;
    id.typeCode = profile_.identityType;
    id.version = profile_.identityVersion;
    // Each of the low three status bits drives one field: a value of 5 gives status word 1, stateA
    // 0 and stateB 2. A status word set in the profile replaces the derived one.
    id.statusWord = (profile_.statusBits & 1) ? 1 : 0;
    if (profile_.identityStatusWord)
        id.statusWord = *profile_.identityStatusWord;
    id.stateA = (profile_.statusBits & 2) ? 2 : 0;
    id.stateB = (profile_.statusBits & 4) ? 2 : 0;
    Bytes out{0x47, kCmdIdentity};
    // Encode writes through a raw pointer behind the two command bytes, so the room has to exist
    // first.
    out.resize(2 + DeviceIdentity::kSize);
    id.Encode(out.data() + 2);
    return out;
}

Bytes HeadEndUnit::VersionReplyLocked() const
{
    ByteBuilder b;
    b.u8(0x47);
    b.u8(0x97);
    b.u8(profile_.hardware);
    b.u8(profile_.software);
    b.u8(profile_.revision);
    b.u32le(profile_.date);
    return b.take();
}

Bytes HeadEndUnit::AlarmReplyLocked() const
{
    if (rawAlarmReply_)
        return *rawAlarmReply_;
    // The capped number is used for both the count byte and the loop, so the two agree. Two alarms
    // make 4 + 2 * 2 = 8 bytes.
    const std::size_t n = std::min(profile_.alarms.size(), kMaxAlarmCodes);
    ByteBuilder b;
    b.u8(0x47);
    b.u8(0x95);
    b.u8(profile_.alarmFamily);
    b.u8(static_cast<std::uint8_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        b.u16le(profile_.alarms[i]);
    return b.take();
}

// Needs the exact read request and gives the block without the echoed header that a network reply
// has in front. Empty when no block matches.
Bytes HeadEndUnit::BlockOf(const Bytes& getRequest) const
{
    std::lock_guard lock(mutex_);
    for (const EmulatedBlock& block : profile_.blocks)
        if (block.getRequest == getRequest)
            return block.bytes;
    return {};
}

std::vector<HeadEndUnit::HeldPart> HeadEndUnit::StateBytes(const std::vector<Bytes>& reads)
{
    std::lock_guard lock(mutex_);
    std::vector<HeldPart> parts;
    for (const EmulatedBlock& block : profile_.blocks)
        parts.push_back({"block [" + HexOf(block.getRequest) + "]", block.bytes});
    for (const auto& [name, held] : profile_.held)
        parts.push_back({name, held()});
    // The variant is set to 0 during the reads, so the parts show the unit's plain values, and put
    // back afterwards. The lock is held throughout, so no network request sees the change.
    const int variant = std::exchange(profile_.variant, 0);
    for (const Bytes& read : reads) {
        if (std::any_of(profile_.blocks.begin(), profile_.blocks.end(),
                        [&read](const EmulatedBlock& block) { return block.getRequest == read; }))
            continue;  // the block itself is a part
        HeldPart part{"reply to [" + HexOf(read) + "]", {}};
        // The read is really carried out, so a request that changes the unit would change it here
        // too. Several replies are joined into one part.
        for (const FakeDevice::Reply& reply : AnswerLocked(read))
            part.bytes.insert(part.bytes.end(), reply.bytes.begin(), reply.bytes.end());
        parts.push_back(std::move(part));
    }
    profile_.variant = variant;
    return parts;
}

std::vector<Bytes> HeadEndUnit::Unanswered() const
{
    std::lock_guard lock(mutex_);
    return unanswered_;
}

// A read must equal the request exactly, and a write must match in header and total length: a
// 3-byte header with a 23-byte block takes 26 bytes. Anything else gives nullopt and changes
// nothing. A read returns header and bytes, a write its header alone.
std::optional<Bytes> HeadEndUnit::AnswerBlock(const Bytes& request)
{
    for (EmulatedBlock& block : profile_.blocks) {
        if (request == block.getRequest) {
            Bytes out = block.getRequest;
            out.insert(out.end(), block.bytes.begin(), block.bytes.end());
            return out;
        }
        if (StartsWith(request, block.setHeader) &&
            request.size() == block.setHeader.size() + block.bytes.size()) {
            block.bytes.assign(request.begin() + static_cast<std::ptrdiff_t>(block.setHeader.size()), request.end());
            return block.setHeader;
        }
    }
    return std::nullopt;
}

std::vector<FakeDevice::Reply> HeadEndUnit::Answer(const Bytes& request)
{
    std::lock_guard lock(mutex_);
    const bool silent = silent_ || QuietLocked();
    // With a judge set, the decision is the judge's, and the unit's silence is only told to it.
    // Without one, silence alone decides.
    const RequestFate fate = judge_ ? judge_->Judge(request, silent)
                                    : (silent ? RequestFate::Silenced : RequestFate::Answered);
    if (fate == RequestFate::Silenced || fate == RequestFate::RequestLost)
        return {};
    // A lost reply still leaves the request's effect on the unit.
    std::vector<FakeDevice::Reply> replies = AnswerLocked(request);
    // Only requests that the unit heard and had no reply for are kept, so a silent unit adds
    // nothing.
    if (replies.empty() && unanswered_.size() < kUnansweredKept)
        unanswered_.push_back(request);
    if (fate == RequestFate::ReplyLost)
        return {};
    if (judge_)
        judge_->Deliver(request, replies);
    return replies;
}

std::vector<FakeDevice::Reply> HeadEndUnit::Varied(std::vector<FakeDevice::Reply> replies, const Bytes& request,
                                                   bool block)
{
    const auto among = [&request](const std::vector<Bytes>& kinds) {
        return std::any_of(kinds.begin(), kinds.end(), [&request](const Bytes& kind) { return StartsWith(request, kind); });
    };
    // Edge values go in before the variant shift, so a non-zero variant also shifts what was put
    // in here. Coded replies are marked for this step only; unlike the kinds that are the same in
    // every variant, they are still shifted below.
    if (profile_.edges)
        edgeReplies_.Apply(replies, request, among(profile_.sameInEveryVariant) || among(profile_.codedReplies),
                           profile_.edgeFields, block && profile_.edgeFlags);
    if (among(profile_.sameInEveryVariant))
        return replies;
    if (profile_.variant != 0)
        for (FakeDevice::Reply& r : replies)
            r.bytes = OtherValues(r.bytes, request);
    return replies;
}

// The order decides which answer wins: added replies, restart, save, version and alarms come
// before anything the unit's generation or family defines.
std::vector<FakeDevice::Reply> HeadEndUnit::AnswerLocked(const Bytes& request)
{
    auto reply = [](Bytes bytes) { return std::vector<FakeDevice::Reply>{{std::move(bytes), {}, {}}}; };
    for (auto it = extra_.rbegin(); it != extra_.rend(); ++it)
        if (StartsWith(request, it->first))
            return reply(it->second);
    // Compared whole, not by prefix, so a longer request with the same first two bytes does not
    // restart the unit.
    if (request == Bytes{0x47, kCmdRestart})
        return reply(RestartLocked(request));
    // Saving returns nothing here: the request goes on down, and a reply comes only if a later
    // step gives one.
    if (request == Bytes{0x47, kCmdRemoteSave})
        for (std::size_t i = 0; i < profile_.blocks.size() && i < savedBlocks_.size(); ++i)
            savedBlocks_[i] = profile_.blocks[i].bytes;
    if (StartsWith(request, {0x47, 0x97}))
        return reply(VersionReplyLocked());
    if (StartsWith(request, {0x47, 0x95}))
        return reply(AlarmReplyLocked());
    if (!profile_.firstGeneration) {
        if (StartsWith(request, {0x47, kCmdIdentity}))
            return reply(IdentityReplyLocked());
        // Responders come before the blocks, so a family can take over a request that a block
        // would also match.
        for (UnitResponder& responder : profile_.responders)
            if (std::optional<std::vector<FakeDevice::Reply>> answer = responder(request))
                return Varied(std::move(*answer), request);
        if (std::optional<Bytes> answer = AnswerBlock(request))
            return Varied(reply(std::move(*answer)), request, true);
        return {};
    }
    // A teletext unit with settings of its own answers 47 43 01 with them.
    if (profile_.kind == 12 && profile_.responders.empty() && StartsWith(request, kTeletextTypeProbe))
        return reply(kTeletextTypeProbe);
    const Bytes probe = ProbeOf(profile_.kind);
    // The QPSK-to-QAM adapter's probe is its program list request, the DS3
    // adapter's its status request, the encoders' and the QAM modulator's
    // their parameter reads: their own replies answer.
    if ((profile_.kind == 1 || profile_.kind == 3 || profile_.kind == 5 || profile_.kind == 6 || profile_.kind == 9) &&
        request == probe)
        for (UnitResponder& responder : profile_.responders)
            if (std::optional<std::vector<FakeDevice::Reply>> answer = responder(request))
                return Varied(std::move(*answer), request);
    // The probe is echoed and filled with zeros to 8 bytes: 47 35 is followed by six of them.
    // Kinds without a probe are kept out, or an empty request would match.
    if (!probe.empty() && request == probe) {
        Bytes out = probe;
        out.resize(kProbeReplySize, 0);
        return reply(out);
    }
    // A family's own commands (program lists, routes) behind its probe.
    for (UnitResponder& responder : profile_.responders)
        if (std::optional<std::vector<FakeDevice::Reply>> answer = responder(request))
            return Varied(std::move(*answer), request);
    // An empty list sends nothing, and Answer() notes the request as unanswered.
    return {};
}

}  // namespace vek::test
