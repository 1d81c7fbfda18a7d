#include "devices/scrambler/AcTableTransfer.h"

#include "core/DeviceLink.h"

namespace vek {

bool UploadAcTable(const std::string& ip, int port, std::span<const std::uint8_t> header,
                   std::span<const std::uint8_t> encoding)
{
    CUdpSocket socket;
    if (!socket.Open(ip, port))
        return false;
    bool sent = true;
    for (const std::vector<std::uint8_t>& piece : AcUploadDatagrams(header, encoding))
        sent = sent && socket.Send(piece.data(), static_cast<int>(piece.size())) == static_cast<int>(piece.size());
    socket.Close();
    return sent;
}

std::optional<std::vector<AcRow>> DownloadAcTable(const std::string& ip, int port,
                                                  std::span<const std::uint8_t> request, int pieceTimeoutMs)
{
    CUdpSocket socket;
    if (!socket.Open(ip, port) ||
        socket.Send(request.data(), static_cast<int>(request.size())) != static_cast<int>(request.size()))
        return std::nullopt;
    socket.SetTimeout(pieceTimeoutMs);
    // A piece carries at most 1000 bytes behind its 8-byte head; 2006 as the unit's own reader.
    std::vector<std::uint8_t> buffer(2006);
    AcDownloadJoin join;
    AcDownloadJoin::Step step = AcDownloadJoin::Step::NeedMore;
    while (step == AcDownloadJoin::Step::NeedMore) {
        const int n = socket.Recv(buffer.data(), static_cast<int>(buffer.size()));
        step = n < 0 ? join.Missed() : join.Offer(ReplyBytes(buffer.data(), static_cast<std::size_t>(n)));
    }
    socket.Close();
    if (step != AcDownloadJoin::Step::Complete)
        return std::nullopt;
    return DecodeAcTable(join.Joined());
}

}  // namespace vek
