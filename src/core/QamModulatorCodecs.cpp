/*
 * Turns the QAM modulator's raw replies and its parameter file into plain values, and builds the
 * PID filter request and the file image. The readers that return an optional test size and leading
 * bytes before they index any data, so a short or foreign input gives nullopt. The functions share
 * no state and do no I/O; the caller moves the bytes.
 */
#include "core/QamModulatorCodecs.h"

#include "core/ByteCursor.h"

#include <algorithm>
#include <initializer_list>

namespace vek {

namespace {

constexpr std::array<std::uint8_t, 4> kQamFileMagic{0x03, 0x4D, 0x41, 0x51};  // 0x51414D03 little-endian
constexpr std::array<std::uint8_t, 3> kQamSetHeader{0x47, 0x44, 0x04};

bool QamStartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> head)
{
    return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

}  // namespace

// Both shifts drop fractions, so the order of steps matters: v = 1000 gives 1504000 >> 10 = 1468,
// then 183500 >> 7 = 1433. The largest v, 65535, still fits an int at each step.
int QamRateKbps(std::uint16_t v) { return ((int(v) * 1504) >> 10) * 125 >> 7; }

std::optional<int> QamStatusKbps(std::span<const std::uint8_t> reply)
{
    if (reply.size() < kQamStatusReplySize || !QamStartsWith(reply, {0x47, 0x96}))
        return std::nullopt;
    return QamRateKbps(static_cast<std::uint16_t>(reply[2] | reply[3] << 8));
}

std::optional<std::vector<std::uint16_t>> ReadQamPidFlags(std::span<const std::uint8_t> reply)
{
    if (reply.size() < kQamPidReplySize || !QamStartsWith(reply, {0x47, 0x44, 0x05}))
        return std::nullopt;
    std::vector<std::uint16_t> pids;
    // Only a flag of exactly 1 counts; another nonzero value is skipped.
    for (int pid = 0; pid < kQamPidCount; ++pid)
        if (reply[kQamCommandHeader + pid] == 1)
            pids.push_back(static_cast<std::uint16_t>(pid));
    return pids;
}

std::vector<std::uint8_t> QamPidFilterRequest(std::span<const std::uint16_t> pids)
{
    std::vector<std::uint8_t> request(kQamPidReplySize, 0);
    request[0] = 0x47;
    request[1] = 0x44;
    request[2] = 0x06;
    // A repeated PID sets the same flag again, and an empty list leaves all flags 0.
    for (const std::uint16_t pid : pids)
        if (pid < kQamPidCount)
            request[kQamCommandHeader + pid] = 1;
    return request;
}

bool QamFilterTaken(std::span<const std::uint8_t> reply) { return QamStartsWith(reply, {0x47, 0x44}); }

std::vector<std::uint8_t> QamParamFileBytes(const QamSetRequest& request)
{
    std::vector<std::uint8_t> file(kQamFileMagic.begin(), kQamFileMagic.end());
    AppendBytes(file, request);
    return file;
}

std::optional<QamSetRequest> ReadQamParamFile(std::span<const std::uint8_t> file)
{
    // The exact size, 26 bytes, also guarantees that the 22 bytes copied below fill the array.
    if (file.size() != kQamParamFileSize || !std::equal(kQamFileMagic.begin(), kQamFileMagic.end(), file.begin()))
        return std::nullopt;
    const auto request = file.subspan(kQamFileMagic.size());
    if (!std::equal(kQamSetHeader.begin(), kQamSetHeader.end(), request.begin()))
        return std::nullopt;
    QamSetRequest out{};
    std::copy(request.begin(), request.end(), out.begin());
    return out;
}

}  // namespace vek
