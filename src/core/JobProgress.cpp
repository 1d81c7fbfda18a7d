/*
 * Builds the job request, sends it over UDP and turns the reply into a state and an optional
 * position. PollJobProgress chains the two pure functions around a single exchange and keeps
 * nothing between calls.
 */
#include "core/JobProgress.h"

#include "core/ByteCursor.h"
#include "core/CommonCommands.h"

#include <algorithm>
#include <vector>

namespace vek {

namespace {

constexpr std::size_t kStateAt = 6;
constexpr std::size_t kPositionAt = 14;

}  // namespace

std::array<u8, 6> JobProgressRequest(std::uint32_t job)
{
    std::array<u8, 6> req{};
    ByteWriter w(req.data(), req.size());
    w.u8(0x47);
    w.u8(kCmdJobProgress);
    w.u32le(job);
    return req;
}

std::optional<JobPoll> DecodeJobProgress(const u8* reply, int len)
{
    if (!reply || len <= 0)
        return std::nullopt;
    ByteReader r(reply, static_cast<std::size_t>(len));
    r.skip(kStateAt);
    if (!r.has(4))
        return std::nullopt;
    const std::uint32_t state = r.u32le();
    JobPoll poll;
    // Codes other than 0, 2 and 3, unknown ones included, count as still running.
    poll.state = state == 0 ? JobState::Finished
                 : (state == 2 || state == 3) ? JobState::Failed
                                              : JobState::Running;
    // The reader stands at byte 10 after the state, so 14 - 6 - 4 = 4 bytes are skipped.
    r.skip(kPositionAt - kStateAt - 4);
    // The clamp works on the unsigned value, so 0xFFFFFFFF becomes 100 and not -1.
    if (r.has(4))
        poll.position = static_cast<int>(std::min<std::uint32_t>(r.u32le(), 100));
    return poll;
}

std::optional<JobPoll> PollJobProgress(const std::string& ip, int port, std::uint32_t job,
                                       int timeoutMs)
{
    const std::array<u8, 6> req = JobProgressRequest(job);
    std::vector<u8> reply(kJobReplySize);
    const int n = UdpRequestBuf(ip, port, req.data(), static_cast<int>(req.size()), reply.data(),
                                kJobReplySize, timeoutMs);
    return DecodeJobProgress(reply.data(), n);
}

}  // namespace vek
