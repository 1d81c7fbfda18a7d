/*
 * Translates between the wire bytes of the multiplexer and the program tables, route matrix and
 * rate text used around them. The list format taken from the identity picks the parser of a list
 * reply and the TLV packer of a program edit, so it has to be known before either. The route
 * matrix is cut out of a reply, changed a byte at a time and then wrapped whole into a write
 * request. Nothing here keeps state or talks to the unit; a request that cannot be built comes
 * back empty.
 */
#include "devices/mux/FourOutMuxLists.h"

#include "core/ProgramListCodecs.h"

#include <array>
#include <cstdlib>

namespace vek {

namespace {

constexpr std::size_t kFourOutFormatOffset = 8;
constexpr std::size_t kRouteMatrixSizeCode = 5;
constexpr std::size_t kFourOutEditHead = 8;

// Size code 1, 2, 3 of the matrix; 0 for any other size.
std::uint8_t RouteMatrixCode(std::size_t size)
{
    switch (size) {
    case 256: return 1;
    case 512: return 2;
    case 1024: return 3;
    default: return 0;
    }
}

std::size_t RouteMatrixSize(std::uint8_t code)
{
    switch (code) {
    case 1: return 256;
    case 2: return 512;
    case 3: return 1024;
    default: return 0;
    }
}

}  // namespace

int FourOutListFormat(ReplyBytes identity)
{
    ByteReader r(identity);
    r.seek(kFourOutFormatOffset);
    const std::uint32_t format = r.u32le();
    return r.ok() ? static_cast<int>(format) : 0;
}

bool ParseFourOutList(int format, ReplyBytes reply, ProgramTable& table)
{
    if (format == kFourOutOlderLists) {
        ParseProgramListA(reply, table);
        return true;
    }
    if (format == kFourOutServiceLists) {
        // The parser wants a CA list to fill; only the programs are handed back, so this one is
        // dropped on return.
        CaSystemList unusedCa{};
        ParseProgramList(reply, table, unusedCa);
        return true;
    }
    return false;
}

std::optional<std::vector<std::uint8_t>> RouteMatrixOfReply(ReplyBytes reply, std::size_t capacity)
{
    if (reply.size() <= kRouteMatrixHead)
        return std::nullopt;
    const std::size_t size = RouteMatrixSize(reply[kRouteMatrixSizeCode]);
    // The subtraction cannot wrap, because the first check left more than 9 bytes. Size code 2
    // needs at least 9 + 512 = 521 bytes; what follows them is ignored.
    if (size == 0 || reply.size() - kRouteMatrixHead < size || size > capacity)
        return std::nullopt;
    return std::vector<std::uint8_t>(reply.begin() + long(kRouteMatrixHead),
                                     reply.begin() + long(kRouteMatrixHead + size));
}

bool SetRouteMatrixByte(std::vector<std::uint8_t>& matrix, int input, int index, ProgramRoute route)
{
    if (RouteMatrixCode(matrix.size()) == 0 || input < 1 || input > kFourOutInputs)
        return false;
    const std::size_t row = matrix.size() / kFourOutInputs;
    if (index < 0 || std::size_t(index) >= row)
        return false;
    // With 512 bytes a row is 512 / 8 = 64 long, so input 3, index 5 is byte 2 * 64 + 5 = 133.
    matrix[std::size_t(input - 1) * row + std::size_t(index)] = static_cast<std::uint8_t>(route);
    return true;
}

std::vector<std::uint8_t> RouteMatrixWriteRequest(const std::vector<std::uint8_t>& matrix)
{
    const std::uint8_t code = RouteMatrixCode(matrix.size());
    if (code == 0)
        return {};
    // The size goes low byte first: 1024 is 0x0400 and is sent as 00 04.
    std::vector<std::uint8_t> out = {0x47, kFourOutType, 0x02, 0x06, 0x00, code, 0x00,
                                     static_cast<std::uint8_t>(matrix.size()),
                                     static_cast<std::uint8_t>(matrix.size() >> 8)};
    out.insert(out.end(), matrix.begin(), matrix.end());
    return out;
}

std::vector<std::uint8_t> FourOutProgramEditRequest(const ProgramRecord& record, int format)
{
    std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
    const int length =
        format == kFourOutServiceLists ? PackProgramTlvCa2(record, tlv) : PackProgramTlvCa(record, tlv);
    if (length <= 0 || length + 2 > 0xFFFF)
        return {};
    // The two extra bytes are the zero and the program number ahead of the TLV. This length goes
    // high byte first, unlike the matrix size: a TLV of 300 bytes gives 302, sent as 01 2E.
    const int counted = length + 2;
    std::vector<std::uint8_t> out = {0x47,
                                     kFourOutType,
                                     0x07,
                                     static_cast<std::uint8_t>(record.channel),
                                     static_cast<std::uint8_t>(counted >> 8),
                                     static_cast<std::uint8_t>(counted),
                                     0x00,
                                     static_cast<std::uint8_t>(static_cast<std::uint8_t>(record.index) + 1)};
    out.reserve(kFourOutEditHead + std::size_t(length));
    out.insert(out.end(), tlv.begin(), tlv.begin() + length);
    return out;
}

std::string KbpsAsMbpsText(std::int64_t kbps)
{
    const std::int64_t whole = kbps / 1000;
    const std::int64_t part = std::llabs(kbps % 1000);
    // Division drops the sign when the whole part is 0: -500 gives whole 0 and part 500, and has
    // to read "-0.5".
    std::string text = kbps < 0 && whole == 0 ? "-" : "";
    text += std::to_string(whole);
    if (part == 0)
        return text;
    std::string digits = std::to_string(1000 + part).substr(1);  // three digits, leading zeros kept
    // Ends before the string is empty, since part is not 0 here. 12050 has part 50, digits "050",
    // then "05", and reads "12.05".
    while (digits.back() == '0')
        digits.pop_back();
    return text + "." + digits;
}

}  // namespace vek
