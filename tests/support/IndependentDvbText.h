#pragma once
// DVB text read by code written apart from vek: biTStream picks the table
// from the first bytes, the C library's iconv converts to UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek::test {

// Nothing when either refuses the bytes.
std::optional<std::string> IndependentDvbText(const std::vector<std::uint8_t>& bytes);

}  // namespace vek::test
