#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes
// go to a temporary file in the same folder, which is then renamed over the
// old one. A failure leaves the old file as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vek {

bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size);

// Reads a whole file; false when it cannot be opened or read, or when it is
// larger than maxSize (out is then left as it was).
bool ReadWholeFile(const std::string& path, std::size_t maxSize, std::vector<std::uint8_t>& out);

}  // namespace vek
