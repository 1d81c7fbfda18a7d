/*
 * Converts the address texts and monitor replies of the item exchange. Address fields are cut to
 * their low byte in both directions. Both monitor parsers share one reader of the reply's bytes
 * and differ only in the function that turns a count into a rate.
 */
#include "core/MuxItemText.h"

#include <cstdio>

namespace vek {

// The mask keeps each field to three digits, so the text is always 15 characters and a NUL: 256
// becomes 000.
std::array<std::uint8_t, kMuxAddressTextSize> FormatMuxAddressText(const std::array<int, 4>& fields)
{
    std::array<char, kMuxAddressTextSize> text{};
    std::snprintf(text.data(), text.size(), "%3.3d.%3.3d.%3.3d.%3.3d", fields[0] & 0xFF, fields[1] & 0xFF,
                  fields[2] & 0xFF, fields[3] & 0xFF);
    std::array<std::uint8_t, kMuxAddressTextSize> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(text[i]);
    return out;
}

void ParseMuxAddressText(std::span<const std::uint8_t> text, std::array<int, 4>& fields)
{
    std::size_t at = 0;
    for (int& field : fields) {
        // Stopping here leaves this field and those behind it unchanged; a NUL stops it too, being
        // no digit.
        if (at >= text.size() || text[at] < '0' || text[at] > '9')
            return;
        unsigned value = 0;
        // Three digits are all a field has; more would only overflow.
        for (int digits = 0; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits)
            if (digits < 3)
                value = value * 10 + unsigned(text[at] - '0');
        // Leading zeros stay decimal, so 010 gives 10. 300 gives 44, and 1234 is read as 123.
        field = static_cast<int>(value & 0xFF);
        if (at >= text.size() || text[at] != '.')
            return;
        ++at;
    }
}

// 1000 gives 188,000 / 128 = 1468. The product is formed in long long because an int would
// overflow for counts above 11,422,785.
int MonitorRate(int count) { return static_cast<int>(static_cast<long long>(count) * 188 / 128); }

namespace {

// Program counts at bytes 2 and 3, rate counts big-endian at 4-5 and 6-7.
std::optional<TwoOutputSample> MuxMonitorSampleWith(std::span<const std::uint8_t> reply, int (*rateOf)(int count))
{
    // Only the length is tested; the leading bytes are not compared with the request, and extra
    // bytes are ignored.
    if (reply.size() < 8)
        return std::nullopt;
    return TwoOutputSample{.programsA = reply[2],
                           .programsB = reply[3],
                           .rateA = rateOf(reply[4] << 8 | reply[5]),
                           .rateB = rateOf(reply[6] << 8 | reply[7])};
}

}  // namespace

double MonitorMbps(int rate) { return rate * 8 * 0.001; }

std::optional<TwoOutputSample> ParseTwoOutputMonitor(std::span<const std::uint8_t> reply)
{
    return MuxMonitorSampleWith(reply, &MonitorRate);
}

std::optional<TwoOutputSample> ParsePacketCountMonitor(std::span<const std::uint8_t> reply)
{
    // A 16-bit count gives at most 12,320,580, which fits an int. The lambda must stay without
    // captures to convert to the function pointer.
    return MuxMonitorSampleWith(reply, [](int count) { return count * 188; });
}

}  // namespace vek
