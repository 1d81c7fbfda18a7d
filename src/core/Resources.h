#pragma once
// The program's built-in resources: its string table and the SOFT_SET list of
// enabled device types. Both are compiled in; tests may lay other values over
// them with SetResourceOverrides.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek {

// String resource ids.
inline constexpr int kResAppTitle = 102;          // "Network Management Software"
inline constexpr int kResCustomer = 103;          // build variant marker, "Customer"
inline constexpr int kResDeviceClassFirst = 104;  // device-class names 104..124
inline constexpr int kResDeviceClassLast = 124;
inline constexpr int kResDeviceTypeNameBase = 50000;  // + type code 0..254

// The longest text a string resource gives, in characters.
inline constexpr std::size_t kResTextMaxChars = 1023;
// SOFT_SET holds at most this many bytes; 0xFF ends the list.
inline constexpr std::size_t kSoftSetMaxBytes = 256;
inline constexpr std::uint8_t kSoftSetEnd = 0xFF;

// A copy of string resource id (at most kResTextMaxChars characters);
// empty when there is no such resource.
std::string LoadResText(int id);

// The SOFT_SET bytes (at most kSoftSetMaxBytes).
std::vector<std::uint8_t> LoadSoftSet();

// Test hook: texts and a SOFT_SET list that take the place of the built-in ones.
struct ResourceOverrides {
    std::map<int, std::string> texts;  // an empty text stands for an empty resource
    std::optional<std::vector<std::uint8_t>> softSet;
};
// nullptr restores the built-in resources.
void SetResourceOverrides(std::shared_ptr<const ResourceOverrides> overrides);

}  // namespace vek
