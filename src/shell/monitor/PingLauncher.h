#pragma once
// The one-shot "ping" the monitor starts before it probes a multiplexer
// (tree kinds 2 and 12): it wakes the unit's address resolution on the way,
// its result is not used. The address goes to the ping program as one
// argument, never through a shell, and only when it is a dotted IPv4
// address, so a name typed into the tree cannot run anything.
#include <string>
#include <string_view>

namespace vek {

// Four decimal parts 0..255 separated by dots, nothing else ("010" is
// refused: ping reads it as octal).
bool IsDottedIpv4(std::string_view text);

// Starts "ping -c 1 -W 1 <ip>" without waiting; false (nothing started) for
// a text that is no dotted IPv4 address or when the program could not start.
bool StartPing(const std::string& ip);

}  // namespace vek
