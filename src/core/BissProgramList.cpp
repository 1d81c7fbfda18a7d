/*
 * Builds the three requests for a program index, checks and decodes their replies, and assembles a
 * whole list from them over UDP. Each reply is compared with the very request that asked for it,
 * so a late answer for another index or part is refused. One buffer serves all requests of a read,
 * which works because every reply is decoded into values before the next request goes out.
 */
#include "core/BissProgramList.h"

#include "core/DeviceLink.h"

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

// Callers pass a need of at least the request's 5 bytes, which keeps the comparison inside the
// reply.
bool BissEchoes(std::span<const std::uint8_t> reply, std::span<const std::uint8_t> request, std::size_t need)
{
    return request.size() == kBissRequestSize && reply.size() >= need &&
           std::equal(request.begin(), request.end(), reply.begin());
}

// Low byte first: 34 12 gives 0x1234. The caller has to have checked that both bytes are there.
std::uint16_t BissWord(std::span<const std::uint8_t> reply, std::size_t at)
{
    return static_cast<std::uint16_t>(reply[at] | (reply[at + 1] << 8));
}

}  // namespace

std::array<std::uint8_t, kBissRequestSize> BissListRequest(std::uint8_t family, std::uint8_t list,
                                                           std::uint8_t index, BissPart part)
{
    return {0x47, family, list, index, static_cast<std::uint8_t>(part)};
}

std::optional<BissSummary> DecodeBissSummary(std::span<const std::uint8_t> reply,
                                             std::span<const std::uint8_t> request)
{
    if (!BissEchoes(reply, request, kBissSummarySize))
        return std::nullopt;
    BissSummary s;
    s.programCount = reply[5];
    s.programNumber = BissWord(reply, 6);
    s.pmtPid = BissWord(reply, 8);
    s.pcrPid = BissWord(reply, 10);
    s.extra = reply[12];
    s.selected = reply[13] != 0;
    return s;
}

bool DecodeBissNames(std::span<const std::uint8_t> reply, std::span<const std::uint8_t> request,
                     ProgramRecord& record)
{
    if (!BissEchoes(reply, request, kBissNamesSize))
        return false;
    // Guards the two fixed-size copies below against a record whose fields became too small.
    static_assert(sizeof(record.name) >= kBissNameBytes && sizeof(record.serviceProvider) >= kBissProviderBytes);
    // Copied as raw bytes, with no terminator added here.
    std::memcpy(record.name, reply.data() + kBissNameOffset, kBissNameBytes);
    std::memcpy(record.serviceProvider, reply.data() + kBissProviderOffset, kBissProviderBytes);
    return true;
}

bool DecodeBissStreams(std::span<const std::uint8_t> reply, std::span<const std::uint8_t> request,
                       ProgramRecord& record)
{
    if (!BissEchoes(reply, request, kBissStreamsOffset))
        return false;
    // The length needed follows the bounded count, not the one the unit sent: 3 streams need 10 +
    // 4 * 3 = 22 bytes.
    const std::size_t count = std::min<std::size_t>(reply[6], kMaxStreams);
    if (reply.size() < kBissStreamsOffset + 4 * count)
        return false;
    // Nothing in the record changes before this point, so a short reply cannot leave a count
    // without its streams.
    record.streamCount = static_cast<std::uint8_t>(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Each entry is the type, a byte that is passed over, and the PID in two bytes.
        const std::size_t at = kBissStreamsOffset + 4 * k;
        record.streamTypes[k] = reply[at];
        record.streamPids[k] = BissWord(reply, at + 2);
    }
    return true;
}

namespace {

constexpr int kBissReplyBuffer = 1024;

// The returned span points into buffer and holds only until the next call with the same buffer. A
// failed or empty exchange gives an empty span, which the decoders refuse as too short.
std::span<const std::uint8_t> BissAsk(const std::string& ip, int port, std::span<const std::uint8_t> request,
                                      std::array<std::uint8_t, kBissReplyBuffer>& buffer, int timeoutMs)
{
    const int n = UdpRequestBuf(ip, port, request.data(), static_cast<int>(request.size()), buffer.data(),
                                static_cast<int>(buffer.size()), timeoutMs);
    if (n <= 0)
        return {};
    return std::span<const std::uint8_t>(buffer.data(), std::min<std::size_t>(static_cast<std::size_t>(n), buffer.size()));
}

}  // namespace

bool ReadBissProgramList(const std::string& ip, int port, std::uint8_t family, std::uint8_t list,
                         int timeoutMs, BissProgramList& out)
{
    // Cleared first, so that a failed read shows nothing of an earlier list.
    out = BissProgramList{};
    std::array<std::uint8_t, kBissReplyBuffer> buffer{};
    std::size_t count = 1;  // index 0 is asked before any count is known
    for (std::size_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        const auto summaryRequest = BissListRequest(family, list, index, BissPart::Summary);
        const auto summary = DecodeBissSummary(BissAsk(ip, port, summaryRequest, buffer, timeoutMs), summaryRequest);
        if (!summary)
            return false;
        // Taken anew from every summary, so a list that grows or shrinks during the read is
        // followed; the loop ends by the latest count.
        count = std::min<std::size_t>(summary->programCount, kMaxPrograms);
        if (i >= count)
            return true;  // the unit lists fewer programs than asked for
        // Starts zeroed, so nothing of the previous program carries over.
        ProgramRecord record{};
        record.index = static_cast<std::uint32_t>(i);
        record.programNumber = summary->programNumber;
        record.pmtPid = summary->pmtPid;
        record.pcrPid = summary->pcrPid;
        const auto namesRequest = BissListRequest(family, list, index, BissPart::Names);
        if (!DecodeBissNames(BissAsk(ip, port, namesRequest, buffer, timeoutMs), namesRequest, record))
            return false;
        const auto streamsRequest = BissListRequest(family, list, index, BissPart::Streams);
        if (!DecodeBissStreams(BissAsk(ip, port, streamsRequest, buffer, timeoutMs), streamsRequest, record))
            return false;
        // Stored only after all three parts were decoded, with programCount raised last. If the
        // names of index 2 fail, the caller gets false and a table holding programs 0 and 1.
        out.table.programs[i] = record;
        out.selected[i] = summary->selected ? 1 : 0;
        out.extra[i] = summary->extra;
        out.table.programCount = static_cast<std::uint32_t>(i + 1);
    }
    return true;
}

}  // namespace vek
