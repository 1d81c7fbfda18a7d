/*
 * Wraps two UDP requests of the device link so that the caller gets a vector cut to the bytes
 * received. An empty result stands for a failed exchange as well as for an empty answer.
 */
#include "frames/PollExchange.h"

#include <algorithm>

namespace vek {

std::vector<u8> PollExchange(const std::string& ip, int port, std::span<const u8> request, int replyRoom,
                             int timeoutMs)
{
    // A negative room becomes zero, since the cast would turn it into a huge size.
    std::vector<u8> reply(static_cast<std::size_t>(replyRoom > 0 ? replyRoom : 0));
    const int n = UdpRequestBuf(ip, port, request.data(), static_cast<int>(request.size()), reply.data(),
                                static_cast<int>(reply.size()), timeoutMs);
    reply.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return reply;
}

std::vector<u8> PollData(const std::string& ip, int port, std::span<const u8> request, int dataRoom, int timeoutMs)
{
    std::vector<u8> data(static_cast<std::size_t>(dataRoom > 0 ? dataRoom : 0));
    const int n = UdpRequestData(ip, port, request.data(), static_cast<int>(request.size()), data.data(),
                                 static_cast<int>(data.size()), timeoutMs);
    // A reported length of 300 with room for 256 is cut to 256, so the resize adds no zeros that
    // were not received.
    data.resize(n > 0 ? static_cast<std::size_t>(std::min<int>(n, dataRoom)) : 0);
    return data;
}

}  // namespace vek
