#pragma once
// Emulated units of a head-end on the loopback network, answering the
// monitor's requests as real equipment does:
//   - newer units: the identity query 47 0F (type code, version, status bits),
//     the version query 47 97 and the alarm query 47 95;
//   - newer units with a parameter block: its Get request (echo, then the
//     block) and its Set (a whole block is kept and echoed), as the
//     modulators DVB-T (kind 18) and DTMB (kind 19) have;
//   - first-generation units: their kind's probe (05 for the encoder, 01 for
//     the 4-in-1 encoder, 47 <family> <cmd> for the others), the version and
//     the alarm query with their family code; the teletext multiplexer also
//     answers the type probe 47 43 01.
// A unit can fall silent and come back, and its alarms change at run time.
// Told to restart (47 15), it echoes, goes quiet for a moment and comes back
// with its saved configuration: its blocks as it last saved them (47 09, or
// as it started) and whatever its family loads on 47 0A.
//
//   HeadEndUnit qam(HeadEndUnit::Newer(0x90));
//   qam.SetAlarms({5, 7});
//   ... QueryAlarmCodes(qam.ip(), qam.port(), reply) ...
#include "support/FakeDevice.h"
#include "support/emulator/EdgeValues.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vek::test {

// One parameter block a unit keeps: Get answers the request's echo and the
// block; Set with the header and a whole block replaces it.
struct EmulatedBlock {
    Bytes getRequest;
    Bytes setHeader;
    Bytes bytes;
};

// A family's own behaviour beyond plain blocks (card lists, program tables):
// answers the request, or nullopt to leave it to the standard replies. It
// runs under the unit's lock, so it may keep state of its own.
using UnitResponder = std::function<std::optional<std::vector<FakeDevice::Reply>>(const Bytes& request)>;

// What becomes of one request on the way to a unit and back.
// NoReply: it reached the unit, which had nothing to answer.
enum class RequestFate { Answered, Silenced, RequestLost, ReplyLost, NoReply };

// Judges each request before the unit answers it (a lossy network, a
// recorder); called under the unit's lock with whether the unit is silent.
class RequestJudge {
public:
    virtual ~RequestJudge() = default;
    virtual RequestFate Judge(const Bytes& request, bool silent) = 0;
    // Sees the datagrams answering a request before they leave, and may cut
    // some (a fragment lost on the way); under the unit's lock.
    virtual void Deliver(const Bytes& /*request*/, std::vector<FakeDevice::Reply>& /*replies*/) {}
};

struct UnitProfile {
    int kind = 0;                  // the device-tree kind (first-generation kind or type code)
    bool firstGeneration = false;
    std::uint16_t identityType = 0;  // the type word of the identity reply
    std::uint16_t identityVersion = 0x0100;
    // The identity's status word as a unit sends it in place of the one
    // statusBits gives (a unit that puts its class byte there).
    std::optional<std::uint32_t> identityStatusWord;
    unsigned statusBits = 1;         // bit 0 status word, bits 1 and 2 states A and B
    std::uint8_t hardware = 0x12;    // version reply bytes 2..8
    std::uint8_t software = 0x01;
    std::uint8_t revision = 0x05;
    std::uint32_t date = 20240131;
    std::uint8_t alarmFamily = 0;    // byte 2 of the alarm reply
    std::vector<std::uint16_t> alarms;
    std::vector<EmulatedBlock> blocks;
    std::vector<UnitResponder> responders;  // asked in order, before the blocks
    // What the responders keep (lists, selections, tables), each as bytes
    // under a name; asked under the unit's lock.
    std::vector<std::pair<std::string, std::function<Bytes()>>> held;
    // Other than 0: another unit of the family. Each datagram its blocks and
    // responders answer carries other values behind its head (see
    // OtherValues); identity, version and alarms stay.
    int variant = 0;
    // Requests whose replies keep their bytes in every variant: their
    // records are coded (TLVs) and vary through the unit's own state.
    std::vector<Bytes> sameInEveryVariant;
    // The edge profile (support/emulator/EdgeValues.h): every datagram its
    // blocks and responders answer is given at its edges, with edgeFields
    // where the byte rule leaves a field small. The replies to
    // sameInEveryVariant and codedReplies requests are coded records: only
    // their names change.
    bool edges = false;
    std::vector<EdgeField> edgeFields;
    std::vector<Bytes> codedReplies;
    // At its edges, the parameter blocks' flags and choices too hold values
    // no item offers (EdgeValues' block rule).
    bool edgeFlags = false;
    // Fixed ports at the unit's address it also answers on, as on its own
    // (a filter port of its own); one another program holds stays unserved.
    std::vector<std::uint16_t> sidePorts;
};

// The datagram of another unit: behind its head (the request's echo, at
// least three bytes) every byte from 0x11 to 0xFE is one less, so values,
// PIDs, addresses and names differ while what small numbers say (counts,
// choices, flags, lengths), padding and 0xFF markers stay, and printable
// text stays printable (a space stays a space).
Bytes OtherValues(const Bytes& datagram, const Bytes& request);

class HeadEndUnit {
public:
    static constexpr std::size_t kMaxAlarmCodes = 8;  // what fits in 20 bytes

    // A newer unit of this type code; alarm family = the type code.
    static UnitProfile Newer(int typeCode);
    // The DVB-T modulator (tree kind 18, identity 0x53) and the DTMB
    // modulator (kind 19, identity 0x54), each with its parameter block.
    static UnitProfile DvbTModulator();
    static UnitProfile DtmbModulator();
    // A first-generation unit of this kind (1..6, 8, 9, 11, 12, 13, 15).
    static UnitProfile FirstGeneration(int kind);
    // The request that probes a first-generation kind; empty for other kinds.
    static Bytes ProbeOf(int kind);
    static std::uint8_t FamilyOf(int kind);

    // port 0: a free port chosen by the system.
    explicit HeadEndUnit(UnitProfile profile, std::string ip = "127.0.0.1", std::uint16_t port = 0);

    const std::string& ip() const { return device_.ip(); }
    std::uint16_t port() const { return device_.port(); }
    int kind() const;
    FakeDevice& device() { return device_; }
    // The unit's own port first, then each side port it serves.
    std::vector<FakeDevice*> devices();

    // A silent unit answers nothing at all.
    void SetSilent(bool silent);
    bool IsSilent() const;
    // How long the unit answers nothing after a restart (0: it is back at once).
    void SetRestartQuiet(std::chrono::milliseconds quiet);
    // Whether a restart still keeps it quiet; WaitAwake returns once it does not.
    bool IsRestarting() const;
    void WaitAwake() const;
    int Restarts() const;  // the restarts it took
    // Every request passes the judge first (not owned; nullptr: none).
    void SetJudge(RequestJudge* judge);
    void SetAlarms(std::vector<std::uint16_t> codes);
    void SetStatusBits(unsigned bits);
    void SetIdentityType(std::uint16_t type);
    // The firmware version its identity gives from now on (an upgrade).
    void SetIdentityVersion(std::uint16_t version);
    // Replaces the alarm reply by these bytes (a unit that announces more
    // codes than it sends, for instance); empty: back to the built reply.
    void SetRawAlarmReply(Bytes reply);
    // One more request the unit answers (checked before the standard ones).
    void AnswerAlso(Bytes prefix, Bytes reply);

    // The replies as the unit builds them now.
    Bytes IdentityReply() const;
    Bytes VersionReply() const;
    Bytes AlarmReply() const;
    // The parameter block answered to this Get request now; empty when none.
    Bytes BlockOf(const Bytes& getRequest) const;
    // What the unit holds now, one part a name: each block, what its
    // responders keep (UnitProfile::held), then its answer to each of reads
    // but a block's Get (the datagrams joined), asked as a request is but neither judged,
    // counted nor varied by another unit's values.
    struct HeldPart {
        std::string name;
        Bytes bytes;
    };
    std::vector<HeldPart> StateBytes(const std::vector<Bytes>& reads = {});
    // The requests the unit, while answering, had no reply for, oldest first
    // (the first thousand).
    std::vector<Bytes> Unanswered() const;

private:
    std::vector<FakeDevice::Reply> Answer(const Bytes& request);
    std::vector<FakeDevice::Reply> AnswerLocked(const Bytes& request);
    // block: the reply to a parameter block's Get or Set.
    std::vector<FakeDevice::Reply> Varied(std::vector<FakeDevice::Reply> replies, const Bytes& request,
                                          bool block = false);
    std::optional<Bytes> AnswerBlock(const Bytes& request);
    Bytes IdentityReplyLocked() const;
    Bytes VersionReplyLocked() const;
    Bytes AlarmReplyLocked() const;
    // 47 15: the saved configuration back, then quiet for restartQuiet_.
    Bytes RestartLocked(const Bytes& request);
    bool QuietLocked() const;

    mutable std::mutex mutex_;
    UnitProfile profile_;
    bool silent_ = false;
    std::chrono::milliseconds restartQuiet_{50};
    std::chrono::steady_clock::time_point quietUntil_{};
    int restarts_ = 0;
    std::vector<Bytes> savedBlocks_;  // each block's bytes as the unit last saved them
    RequestJudge* judge_ = nullptr;
    std::optional<Bytes> rawAlarmReply_;
    std::vector<std::pair<Bytes, Bytes>> extra_;
    std::vector<Bytes> unanswered_;
    EdgeReplies edgeReplies_;
    FakeDevice device_;  // its thread starts answering once the rest is set up
    std::vector<std::unique_ptr<FakeDevice>> sides_;  // go first, while the rest still stands
};

}  // namespace vek::test
