#pragma once
// The targets linked into the corpus replay program, by name. The build
// generates the table from the targets it lists.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vek::fuzz {

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

struct ReplayTarget {
    std::string_view name;
    FuzzEntry entry;
};

std::span<const ReplayTarget> ReplayTargets();

}  // namespace vek::fuzz
