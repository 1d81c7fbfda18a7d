#pragma once
// The job state exchange with a unit that runs a long job of its own (a parse
// or a scan): request 47 AA and the four bytes of the job number; the reply
// carries the job state in bytes 6..9 and the position 0..100 in bytes
// 14..17, both least significant byte first.
#include "core/DeviceLink.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vek {

constexpr int kJobPollIntervalMs = 500;
constexpr int kJobPollTimeoutMs = 200;
constexpr int kJobReplySize = 1024;

enum class JobState { Running, Finished, Failed };

struct JobPoll {
    JobState state = JobState::Running;
    std::optional<int> position;  // 0..100; none when the reply stopped before it
};

// The job number goes out as the device handed it out: its bytes in order,
// which is the 32-bit value least significant byte first.
std::array<u8, 6> JobProgressRequest(std::uint32_t job);
// None for a reply too short to carry the state (treated as no reply).
std::optional<JobPoll> DecodeJobProgress(const u8* reply, int len);
// One poll; none when no usable reply came.
std::optional<JobPoll> PollJobProgress(const std::string& ip, int port, std::uint32_t job,
                                       int timeoutMs = kJobPollTimeoutMs);

}  // namespace vek
