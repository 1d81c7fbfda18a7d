#pragma once
// Replacing writes that set the new file's permission bits.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vek {

// Like WriteFileReplacing; the new file gets mode (0600: the owner only), or
// the old file's bits when mode is negative and a file was there.
bool WriteFileReplacingWithMode(const std::string& path, const std::uint8_t* data, std::size_t size, int mode);

}  // namespace vek
