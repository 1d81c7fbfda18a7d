/*
 * Converts between QColor and words with red in the low byte, dropping alpha and bits above 24.
 */
#include "platform/Colors.h"

namespace vek {

QColor BgrColor(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

std::uint32_t ToBgr(const QColor& colour)
{
    return std::uint32_t(colour.red()) | std::uint32_t(colour.green()) << 8 |
           std::uint32_t(colour.blue()) << 16;
}

}  // namespace vek
