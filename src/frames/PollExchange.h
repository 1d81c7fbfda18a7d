#pragma once
// A poll's exchanges as plain calls on copied values, for a frame's ask off
// the UI thread (TfmDev::PollAsk): the reply's bytes, none when none came.
#include "core/DeviceLink.h"

#include <span>
#include <string>
#include <vector>

namespace vek {

// The whole reply datagram (echo and data) in a buffer of replyRoom bytes.
std::vector<u8> PollExchange(const std::string& ip, int port, std::span<const u8> request, int replyRoom,
                             int timeoutMs);
// The data behind the echo, as UdpRequestData reads it, in a buffer of
// dataRoom bytes.
std::vector<u8> PollData(const std::string& ip, int port, std::span<const u8> request, int dataRoom, int timeoutMs);

}  // namespace vek
