/*
 * Moves single 32-bit settings and whole NIT blocks between the program and a unit over UDP,
 * accepting a reply only when it echoes the request. A block travels in pieces that each name
 * their offset, and the pieces are requested or sent strictly in order. Reading may stop early and
 * still succeed if the bytes gathered cover what the block itself says it uses; writing stops at
 * the first piece not acknowledged.
 */
#include "devices/mux/IsdbMuxTransfers.h"

#include "core/DeviceLink.h"

#include <algorithm>
#include <array>

namespace vek {

namespace {

constexpr std::size_t kIsdbPieceHeader = 12;
// The comparison ends before the length field, so a reply whose length bytes differ from the
// request still matches.
constexpr std::size_t kIsdbPieceEcho = 8;  // 47, type, command, output, offset
constexpr std::size_t kIsdbValueRequest = 5;
constexpr int kIsdbPieceBuffer = 1036;

// Reads and writes share this layout: four command bytes, then offset and length. Offset 600
// becomes 58 02 00 00 and length 200 becomes C8 00 00 00.
std::array<std::uint8_t, kIsdbPieceHeader> IsdbPieceHeader(IsdbNitCommands c, std::uint8_t command,
                                                           std::uint8_t output, std::uint32_t offset,
                                                           std::uint32_t length)
{
    std::array<std::uint8_t, kIsdbPieceHeader> h{0x47, c.type, command, output};
    StoreUInt(&h[4], offset, 4, ByteOrder::LittleEndian);
    StoreUInt(&h[8], length, 4, ByteOrder::LittleEndian);
    return h;
}

}  // namespace

std::optional<std::uint32_t> ReadIsdbMuxValue(const std::string& ip, int port, std::uint8_t output,
                                              std::uint8_t index)
{
    const std::uint8_t request[kIsdbValueRequest] = {0x47, 0x89, 0x22, output, index};
    std::array<std::uint8_t, 1028> reply{};
    const int n = UdpRequestBuf(ip, port, request, kIsdbValueRequest, reply.data(), int(reply.size()),
                                kIsdbMuxTimeoutMs);
    // A usable reply has at least 9 bytes: the five echoed ones and the four of the value.
    if (n < int(kIsdbValueRequest + 4) || !EchoMatches(reply.data(), n, request, kIsdbValueRequest))
        return std::nullopt;
    return LoadUInt(&reply[kIsdbValueRequest], 4, ByteOrder::LittleEndian);
}

bool WriteIsdbMuxValue(const std::string& ip, int port, std::uint8_t output, std::uint8_t index,
                       std::uint32_t value)
{
    const std::uint8_t header[kIsdbValueRequest] = {0x47, 0x89, 0x23, output, index};
    std::uint8_t data[4];
    StoreUInt(data, value, 4, ByteOrder::LittleEndian);
    std::array<std::uint8_t, 1028> reply{};
    return SendWithEchoReply(ip, port, header, kIsdbValueRequest, data, 4, reply.data(), int(reply.size()),
                             kIsdbMuxTimeoutMs);
}

std::optional<std::vector<std::uint8_t>> ReadIsdbNitBlockBytes(const std::string& ip, int port,
                                                               IsdbNitCommands commands, std::uint8_t output,
                                                               int timeoutMs)
{
    std::vector<std::uint8_t> gathered;
    gathered.reserve(kIsdbNitBlockSize);
    for (int piece = 0; piece < kIsdbNitPieces; ++piece) {
        const std::uint32_t offset = std::uint32_t(piece * kIsdbNitPiece);
        // Every request asks for a full 200 bytes, even the last one at offset 4200, where only 68
        // belong to the block.
        const auto request = IsdbPieceHeader(commands, commands.read, output, offset, kIsdbNitPiece);
        std::array<std::uint8_t, kIsdbPieceBuffer> reply{};
        const int n = UdpRequestBuf(ip, port, request.data(), int(request.size()), reply.data(), int(reply.size()),
                                    timeoutMs);
        // Silence is not yet a failure: the pieces already gathered may cover the used part, which
        // the check after the loop decides.
        if (n <= 0)
            break;
        // A piece of another offset would land where it does not belong.
        if (!EchoMatches(reply.data(), n, request.data(), kIsdbPieceEcho))
            return std::nullopt;
        if (std::size_t(n) <= kIsdbPieceHeader)
            break;
        // Bytes beyond the wanted count are dropped, so the last piece adds at most 4268 - 4200 =
        // 68 and the result never outgrows the block.
        const std::size_t wanted = std::min(kIsdbNitPiece, kIsdbNitBlockSize - offset);
        const std::size_t came = std::min(std::size_t(n) - kIsdbPieceHeader, wanted);
        gathered.insert(gathered.end(), reply.begin() + kIsdbPieceHeader,
                        reply.begin() + std::ptrdiff_t(kIsdbPieceHeader + came));
        if (came < wanted)
            break;  // a short piece leaves a gap behind it
    }
    // The used size comes from the gathered bytes themselves. The result is returned untrimmed and
    // may be longer than that size, or shorter than the full block.
    const std::optional<std::size_t> used = IsdbNitBlockUsedSize(gathered);
    if (!used || gathered.size() < *used)
        return std::nullopt;
    return gathered;
}

std::optional<IsdbNitBlock> ReadIsdbNitBlock(const std::string& ip, int port, IsdbNitCommands commands,
                                             std::uint8_t output, int timeoutMs)
{
    const auto bytes = ReadIsdbNitBlockBytes(ip, port, commands, output, timeoutMs);
    if (!bytes)
        return std::nullopt;
    return DecodeIsdbNitBlock(*bytes);
}

// Each piece must be echoed before the next goes out. On failure, pieces already acknowledged are
// not undone, so the unit may hold a mix of old and new bytes. An empty block sends nothing and
// returns true.
bool WriteIsdbNitBlock(const std::string& ip, int port, IsdbNitCommands commands, std::uint8_t output,
                       std::span<const std::uint8_t> block, int timeoutMs)
{
    for (std::size_t offset = 0; offset < block.size(); offset += kIsdbNitPiece) {
        const std::size_t length = std::min(kIsdbNitPiece, block.size() - offset);
        const auto header =
            IsdbPieceHeader(commands, commands.write, output, std::uint32_t(offset), std::uint32_t(length));
        std::array<std::uint8_t, kIsdbPieceBuffer> reply{};
        if (!SendWithEchoReply(ip, port, header.data(), int(header.size()), block.data() + offset, int(length),
                               reply.data(), int(reply.size()), timeoutMs))
            return false;
    }
    return true;
}

}  // namespace vek
