#pragma once
// Colour values of the pages are BGR words: 0x0000FF is red, 0xFF0000 blue.
//
//   lamp->setBrushColor(BgrColor(bgr::Green));   // QColor(0, 128, 0)
//   BgrColor(0xF0CAA6)                          // sky blue
#include <QColor>

#include <cstdint>

namespace vek {

namespace bgr {
inline constexpr std::uint32_t Black = 0x000000;
inline constexpr std::uint32_t Red = 0x0000FF;
inline constexpr std::uint32_t Green = 0x008000;
inline constexpr std::uint32_t Lime = 0x00FF00;
inline constexpr std::uint32_t Yellow = 0x00FFFF;
inline constexpr std::uint32_t Blue = 0xFF0000;
inline constexpr std::uint32_t Silver = 0xC0C0C0;
inline constexpr std::uint32_t White = 0xFFFFFF;
}  // namespace bgr

QColor BgrColor(std::uint32_t bgr);
std::uint32_t ToBgr(const QColor& colour);

}  // namespace vek
