/*
 * Builds request frames for the analog modulator, checks and unpacks its replies, and converts
 * between field bytes and the operator's text. A set command's data come from one of the text
 * converters and go into BuildAnalogModFrame; a read reply passes AnalogReadReplyData before a
 * decoder picks its fields by position. Both frame directions share AnalogModCrc16.
 */
#include "core/AnalogModFrames.h"

#include "core/ByteCursor.h"
#include "core/DecimalText.h"

namespace vek {

// Works from the lowest bit up, starting at 0, with the reflected polynomial 0xA001. The single
// byte 01 gives C0C1.
std::uint16_t AnalogModCrc16(std::span<const std::uint8_t> bytes)
{
    std::uint16_t crc = 0;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

std::vector<std::uint8_t> BuildAnalogModFrame(int address, std::uint8_t command,
                                              std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> frame{0x10, 0x01, static_cast<std::uint8_t>(address & 0xFF),
                                    static_cast<std::uint8_t>((address >> 8) & 0xFF), command};
    AppendBytes(frame, data);
    // Computed before the trailer is appended and from the third byte on, so neither 10 01 nor 10
    // 03 enters the CRC.
    const std::uint16_t crc = AnalogModCrc16(std::span(frame).subspan(2));
    frame.insert(frame.end(), {0x10, 0x03, static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)});
    return frame;
}

std::optional<std::vector<std::uint8_t>> AnalogReadReplyData(std::span<const std::uint8_t> reply, int m)
{
    // Nine bytes surround the data: two of start, two of address, the command, two of trailer and
    // two of CRC. For m = 10 the reply needs 19 bytes, with the CRC in bytes 17 and 18.
    if (m < 0 || reply.size() < static_cast<std::size_t>(9 + m))
        return std::nullopt;
    const std::uint16_t crc = AnalogModCrc16(reply.subspan(2, 3 + m));
    if (reply[7 + m] != (crc & 0xFF) || reply[8 + m] != (crc >> 8))
        return std::nullopt;
    return std::vector<std::uint8_t>(reply.begin() + 5, reply.begin() + 5 + m);
}

bool IsAnalogAck(std::span<const std::uint8_t> reply)
{
    return reply.size() >= 2 && reply[0] == 0x10 && reply[1] == 0x06;
}

namespace {

// The caller checks the size first. 00 00 BC 7A gives 48250, which as a frequency is 482.50 MHz.
std::uint32_t AnalogBigEndian(std::span<const std::uint8_t> data, int offset, int width)
{
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | data[offset + i];
    return v;
}

}  // namespace

std::optional<AnalogStatus> DecodeAnalogStatus(std::span<const std::uint8_t> data)
{
    if (data.size() < 10)
        return std::nullopt;
    return AnalogStatus{.frequency = AnalogBigEndian(data, 0, 4),
                        .attenuation = data[4],
                        .outputFlag = data[5],
                        .avCode = data[6],
                        .audio = data[7],
                        .depth = static_cast<int>(AnalogBigEndian(data, 8, 2))};
}

std::optional<AnalogCarriers> DecodeAnalogCarriers(std::span<const std::uint8_t> data)
{
    if (data.size() < 19)
        return std::nullopt;
    // The first six bytes are skipped; the fields then fill bytes 6 to 18 without a gap, hence the
    // minimum of 19.
    return AnalogCarriers{.ifText = AnalogCharacters(data, 6, 5),
                          .video = AnalogBigEndian(data, 11, 4),
                          .audio = AnalogBigEndian(data, 15, 4)};
}

std::string AnalogCharacters(std::span<const std::uint8_t> data, int offset, int count)
{
    if (offset < 0 || count < 0 || data.size() < static_cast<std::size_t>(offset + count))
        return {};
    return std::string(data.begin() + offset, data.begin() + offset + count);
}

std::string AnalogSerialText(std::span<const std::uint8_t> bytes)
{
    std::string text;
    // 0x35 shows as "5", but a byte that is no digit can give several characters: 0x41 shows as
    // "17".
    for (std::uint8_t b : bytes)
        text += std::to_string(int(b) - 0x30);
    return text;
}

std::string AnalogDateText(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (std::uint8_t b : bytes)
        text += b <= 0x2F ? std::string("/") : std::to_string(int(b) - 0x30);
    return text;
}

std::optional<std::vector<std::uint8_t>> AnalogFrequencyData(const std::string& mhz)
{
    const auto code = ScaleDecimal(mhz, 2);
    // The unit takes 32 bits; a larger value would arrive cut off.
    if (!code || *code < 0 || *code > 0xFFFFFFFFLL)
        return std::nullopt;
    const auto v = static_cast<std::uint32_t>(*code);
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                     static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

std::optional<std::uint8_t> AnalogAttenuationCode(const std::string& db)
{
    // dB x 2, truncated: exact from the digits.
    const auto halves = ScaleDecimal(db, 1);
    // The value is in tenths of a dB: 10.5 dB is 105 and gives code 21, and 10.3 dB is cut down to
    // 20.
    if (!halves || *halves < 0 || *halves * 2 / 10 > 0xFF)
        return std::nullopt;
    return static_cast<std::uint8_t>(*halves * 2 / 10);
}

std::optional<std::uint8_t> AnalogAvCode(const std::string& magnitudeDb)
{
    const auto tenths = ScaleDecimal(magnitudeDb, 1);
    // Code 0 stands for 8 dB, so a smaller magnitude has no code. 12.5 dB is 125 tenths and gives
    // (125 - 80) * 2 / 10 = 9.
    if (!tenths || *tenths < 80)
        return std::nullopt;
    const std::int64_t code = (*tenths - 80) * 2 / 10;
    if (code > 0xFF)
        return std::nullopt;
    return static_cast<std::uint8_t>(code);
}

std::vector<std::uint8_t> AnalogSerialData(const std::string& text)
{
    // The field is always 16 characters: longer text is cut, and shorter text gets zeros on the
    // right, so "123" becomes "1230000000000000".
    std::string padded = text.substr(0, 16);
    padded.resize(16, '0');
    return {padded.begin(), padded.end()};
}

std::vector<std::uint8_t> AnalogDateData(const std::string& text)
{
    // Cut at ten characters but not padded, so a shorter text gives shorter data.
    const std::string head = text.substr(0, 10);
    return {head.begin(), head.end()};
}

int LeadingDecimal(const std::string& text)
{
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        v = v * 10 + (c - '0');
        // Tested after each digit, so a long run of digits stops at 2147483647 before the sum can
        // overflow. "12a" gives 12 and "-5" gives 0.
        if (v > 0x7FFFFFFF)
            return 0x7FFFFFFF;
    }
    return static_cast<int>(v);
}

}  // namespace vek
