/*
 * Emulates the side tables of the ISDB-T remultiplexer: SFN settings, clock, time zones and PID
 * pass items. A request enters through one responder, is sorted by its third byte and checked by
 * length, and then either reads the shared state or changes it. Reads return the request followed
 * by the stored bytes, while writes return the head of the request without its data. A request of
 * the wrong length or with an index out of range yields nullopt and leaves the state as it was.
 * The free functions at the end give the starting values, so a test can compare a reply with them.
 */
#include "support/emulator/IsdbMuxPeriphery.h"

#include <array>
#include <memory>
#include <optional>

namespace vek::test {

namespace {

constexpr std::uint8_t kPeripheryType = 0x89;

std::vector<FakeDevice::Reply> PeripheryReply(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

// n must not exceed the size of r; callers check the request length first.
Bytes PeripheryEcho(const Bytes& r, std::size_t n) { return Bytes(r.begin(), r.begin() + std::ptrdiff_t(n)); }

// Little-endian. The bytes are widened before shifting, as a byte promoted to int could reach the
// sign bit at << 24. The caller makes sure that four bytes follow at.
std::uint32_t PeripheryLe32(const Bytes& r, std::size_t at)
{
    return std::uint32_t(r[at]) | std::uint32_t(r[at + 1]) << 8 | std::uint32_t(r[at + 2]) << 16 |
           std::uint32_t(r[at + 3]) << 24;
}

struct IsdbPeripheryState {
    std::array<Bytes, 2> sfnCommon;
    std::array<std::vector<Bytes>, 2> sfnSites;
    Bytes dateTime;
    std::array<Bytes, 2> zones;
    std::vector<Bytes> pidPass;

    std::optional<std::vector<FakeDevice::Reply>> Answer(const Bytes& r)
    {
        if (r.size() < 3 || r[0] != 0x47 || r[1] != kPeripheryType)
            return std::nullopt;
        switch (r[2]) {
        case 0x0D:
        case 0x0E: return AnswerSfn(r);
        case 0x26:
            if (r.size() == 3) {
                Bytes reply(r);
                reply.insert(reply.end(), dateTime.begin(), dateTime.end());
                return PeripheryReply(reply);
            }
            break;
        case 0x27:
            if (r.size() == 11) {
                dateTime.assign(r.begin() + 3, r.end());
                return PeripheryReply(PeripheryEcho(r, 3));
            }
            break;
        case 0x28:
            // Read and write share the command; the length tells them apart.
            if ((r.size() == 6 || r.size() == 14) && r[3] < 2) {
                if (r.size() == 14) {
                    zones[r[3]].assign(r.begin() + 6, r.end());
                    return PeripheryReply(PeripheryEcho(r, 6));
                }
                // Bytes 4 and 5 of the request are not examined; they go back as they came, with
                // the 8-byte record after them.
                Bytes reply(r);
                reply.insert(reply.end(), zones[r[3]].begin(), zones[r[3]].end());
                return PeripheryReply(reply);
            }
            break;
        case 0x0A: return AnswerPidPass(r);
        default: break;
        }
        return std::nullopt;
    }

    // Byte 3 is the output and byte 4 picks the part: 0 for the common block, 1 for a site. A
    // common read is 5 bytes and a write 13, so a read command carrying data, or a write without
    // it, is refused.
    std::optional<std::vector<FakeDevice::Reply>> AnswerSfn(const Bytes& r)
    {
        if (r.size() < 5 || r[3] > 1)
            return std::nullopt;
        const std::uint8_t o = r[3];
        const bool write = r[2] == 0x0E;
        if (r[4] == 0x00) {
            if (!write && r.size() == 5) {
                Bytes reply(r);
                reply.insert(reply.end(), sfnCommon[o].begin(), sfnCommon[o].end());
                return PeripheryReply(reply);
            }
            if (write && r.size() == 13) {
                sfnCommon[o].assign(r.begin() + 5, r.end());
                return PeripheryReply(PeripheryEcho(r, 5));
            }
            return std::nullopt;
        }
        if (r[4] != 0x01 || r.size() < 9)
            return std::nullopt;
        // Two index bytes are used, low byte first; the two after them are merely echoed.
        const std::size_t i = std::size_t(r[5] | r[6] << 8);
        std::vector<Bytes>& sites = sfnSites[o];
        if (!write && r.size() == 9) {
            Bytes reply(r);
            // The site count goes out with every site read, so a reader learns the list length
            // from its first request. An index past the end still gets a full 25-byte reply, with
            // a zero record.
            const std::size_t count = sites.size();
            for (int k = 0; k < 4; ++k)
                reply.push_back(std::uint8_t(count >> (8 * k)));
            const Bytes record = i < count ? sites[i] : Bytes(12, 0);
            reply.insert(reply.end(), record.begin(), record.end());
            return PeripheryReply(reply);
        }
        if (write && r.size() == 21 && i < 32) {
            // Sites come in order: the last one written ends the list.
            sites.resize(i + 1, Bytes(12, 0));
            // With three sites held, writing site 0 leaves one, so a full update has to run
            // upwards from 0. Site 2 written to an empty list puts zero records at 0 and 1.
            sites[i].assign(r.begin() + 9, r.end());
            return PeripheryReply(PeripheryEcho(r, 9));
        }
        return std::nullopt;
    }

    std::optional<std::vector<FakeDevice::Reply>> AnswerPidPass(const Bytes& r)
    {
        if (r.size() < 8)
            return std::nullopt;
        const std::uint32_t i = PeripheryLe32(r, 4);
        if (r[3] == 0x00 && r.size() == 8) {
            Bytes reply(r);
            // Past the end the reply is the bare 8-byte head; a stored item makes it 16 bytes.
            if (i < pidPass.size())
                reply.insert(reply.end(), pidPass[i].begin(), pidPass[i].end());
            return PeripheryReply(reply);
        }
        if (r[3] != 0x01)
            return std::nullopt;
        // An index of all ones without data empties the table. Writes cannot shorten it otherwise.
        if (r.size() == 8 && i == 0xFFFFFFFFu) {
            pidPass.clear();
            return PeripheryReply(r);
        }
        // An index equal to the size appends one item and a lower one overwrites; a higher one is
        // refused, so the table has no gaps.
        if (r.size() == 16 && i <= pidPass.size()) {
            if (i == pidPass.size())
                pidPass.emplace_back();
            pidPass[i].assign(r.begin() + 8, r.end());
            return PeripheryReply(PeripheryEcho(r, 8));
        }
        return std::nullopt;
    }
};

}  // namespace

// Byte 0 is 0 where SFN is enabled and 1 where it is disabled. 0x3A98 is 15000, the 1.5 ms maximum
// delay in steps of 100 ns.
Bytes IsdbSfnCommon(std::uint8_t output)
{
    if (output == 0)
        return {0, 0, 0, 0, 0x98, 0x3A, 0, 0};
    return {1, 0, 0, 0, 0, 0, 0, 0};
}

int IsdbSfnSiteCount(std::uint8_t output) { return output == 0 ? 3 : 0; }

Bytes IsdbSfnSite(std::uint8_t output, int site)
{
    if (site >= IsdbSfnSiteCount(output))
        return Bytes(12, 0);
    // Also in 100 ns steps: site 2 gives 30000, or 0x7530, stored as 30 75 00.
    const std::uint32_t offset = 10000u * std::uint32_t(site + 1);
    return {std::uint8_t(0xA1 + site), 0, 0, 0, std::uint8_t(site == 0), std::uint8_t(site == 1), 0x5A, 0x00,
            std::uint8_t(offset), std::uint8_t(offset >> 8), std::uint8_t(offset >> 16), 0};
}

// Seconds, minutes, hours and day come first, then a zero, the month and the year counted from
// 2000.
Bytes IsdbDateTime() { return {27, 3, 14, 15, 0, 7, 9, 0}; }

// The offset is a magnitude in seconds, low byte first; byte 3 holds the sign, 1 for west of
// Greenwich.
Bytes IsdbTimeZone(std::uint8_t output)
{
    if (output == 0)
        return {'J', 'P', 'N', 0, 0x90, 0x7E, 0, 0};  // 32400 s
    return {'U', 'S', 'A', 1, 0x50, 0x46, 0, 0};      // 18000 s
}

// Item 4 becomes 04 01 00 00 04 01 04 02: input 5, layer 2, output 0, PID 0x104 to 0x204.
Bytes IsdbPidPassItem(int i)
{
    const int oldPid = 0x100 + i;
    const int newPid = 0x200 + i;
    return {std::uint8_t(i), std::uint8_t(i % 3), std::uint8_t(i % 2), 0,
            std::uint8_t(oldPid), std::uint8_t(oldPid >> 8), std::uint8_t(newPid), std::uint8_t(newPid >> 8)};
}

void AddIsdbMuxPeriphery(UnitProfile& profile)
{
    // The responder holds the state by shared pointer, so it outlives this call and copies of the
    // responder see the same tables.
    auto state = std::make_shared<IsdbPeripheryState>();
    for (std::uint8_t o = 0; o < 2; ++o) {
        state->sfnCommon[o] = IsdbSfnCommon(o);
        for (int i = 0; i < IsdbSfnSiteCount(o); ++i)
            state->sfnSites[o].push_back(IsdbSfnSite(o, i));
        state->zones[o] = IsdbTimeZone(o);
    }
    state->dateTime = IsdbDateTime();
    for (int i = 0; i < kIsdbPidPassItems; ++i)
        state->pidPass.push_back(IsdbPidPassItem(i));
    profile.responders.push_back([state](const Bytes& request) { return state->Answer(request); });
}

}  // namespace vek::test
