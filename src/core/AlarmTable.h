#pragma once
// Texts of the alarm codes that units report (English in either language).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vek {

struct AlarmTextRow {
    std::int32_t code;
    const char* text;
};

std::span<const AlarmTextRow> AlarmTable();

// The text of the first row with this code; none for a code without a row
// (the caller composes its own "unknown" text).
std::optional<std::string> GetAlarmText(std::int32_t code);

}  // namespace vek
