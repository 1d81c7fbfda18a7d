#include "core/ConfigBlob.h"

#include "core/AtomicFile.h"
#include "core/ByteCursor.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vek {

namespace {

constexpr int kBlobReplyBuffer = 2048;
// The unit may ask for a block again when a datagram got lost; a unit that
// keeps asking for the same one is not making progress.
constexpr int kMaxBlockRepeats = 5;
constexpr u8 kUploadData = 0x01;
constexpr u8 kUploadEnd = 0x02;
constexpr u8 kDownloadEnd = 0x02;
// Data blocks a unit may send after the blob is complete, before its end marker.
constexpr int kMaxSurplusBlocks = 5;
// Block numbers travel as 16 bits.
constexpr std::uint32_t kMaxBlockNumber = 0xFFFF;

// Assigned by the unit; carried back exactly as received.
using TransferNumber = std::array<u8, 4>;

class BlobSocket {
public:
    bool Open(const std::string& ip, int port, int timeoutMs)
    {
        if (!sock_.Open(ip, port))
            return false;
        sock_.SetTimeout(timeoutMs);
        return true;
    }
    bool Send(const ByteBuilder& datagram)
    {
        const int len = static_cast<int>(datagram.size());
        return sock_.Send(datagram.data().data(), len) == len;
    }
    // The next reply, empty on a timeout.
    ByteReader Receive()
    {
        const int n = sock_.Recv(reply_.data(), kBlobReplyBuffer);
        return n > 0 ? ByteReader(reply_.data(), static_cast<std::size_t>(n)) : ByteReader();
    }

private:
    CUdpSocket sock_;
    std::array<u8, kBlobReplyBuffer> reply_{};
};

// The unit's answer during an upload: the block it wants next.
struct UploadReply {
    std::uint32_t block = 0;
    TransferNumber transfer{};
};

bool ReadUploadReply(ByteReader r, UploadReply& out)
{
    if (!r.has(6))
        return false;
    out.block = r.u16be();
    r.bytes(out.transfer.data(), out.transfer.size());
    return true;
}

std::uint32_t BlockCount(std::uint32_t size)
{
    return (size + kConfigBlockSize - 1) / kConfigBlockSize;
}

// Sends blocks as the unit asks for them; true once it acknowledged the last.
bool RunUpload(BlobSocket& sock, const u8* blob, std::uint32_t size, TransferNumber& transfer)
{
    ByteBuilder start;
    start.u8(0x47);
    start.u8(0xB1);
    start.u16be(kConfigBlockSize);
    start.u32be(size);
    UploadReply reply;
    if (!sock.Send(start) || !ReadUploadReply(sock.Receive(), reply))
        return false;
    transfer = reply.transfer;
    const std::uint32_t blocks = BlockCount(size);
    if (blocks == 0)
        return reply.block == 0;
    if (reply.block >= blocks)
        return false;

    std::uint32_t block = reply.block;
    int repeats = 0;
    for (;;) {
        const std::uint32_t offset = block * kConfigBlockSize;
        const std::uint32_t len = std::min<std::uint32_t>(kConfigBlockSize, size - offset);
        ByteBuilder data;
        data.u8(kUploadData);
        data.bytes(transfer.data(), transfer.size());
        data.bytes(blob + offset, len);
        if (!sock.Send(data) || !ReadUploadReply(sock.Receive(), reply) || reply.transfer != transfer)
            return false;
        if (reply.block == block + 1) {
            if (reply.block == blocks)
                return true;
            block = reply.block;
            repeats = 0;
        } else if (reply.block != block || ++repeats > kMaxBlockRepeats) {
            return false;
        }
    }
}

bool RunDownload(BlobSocket& sock, std::vector<u8>& blob)
{
    ByteBuilder start;
    start.u8(0x47);
    start.u8(0xB0);
    start.u16be(0);
    if (!sock.Send(start))
        return false;
    ByteReader head = sock.Receive();
    if (!head.has(9))
        return false;
    head.skip(1);
    TransferNumber transfer{};
    head.bytes(transfer.data(), transfer.size());
    const std::uint32_t size = head.u32be();
    if (size > kMaxConfigBlobSize)
        return false;

    std::vector<u8> data(size);
    std::uint32_t got = 0;
    int surplusBlocks = 0;
    for (std::uint32_t block = 0; block <= kMaxBlockNumber; ++block) {
        ByteBuilder request;
        request.u16be(static_cast<std::uint16_t>(block));
        request.bytes(transfer.data(), transfer.size());
        if (!sock.Send(request))
            return false;
        ByteReader r = sock.Receive();
        if (!r.has(1))
            return false;
        if (r.u8() == kDownloadEnd) {
            if (got != size)
                return false;
            blob = std::move(data);
            return true;
        }
        TransferNumber echoed{};
        if (!r.bytes(echoed.data(), echoed.size()) || echoed != transfer)
            return false;
        // Bytes beyond the announced size are ignored, but a unit that keeps
        // sending after the blob is complete would never reach its end marker.
        if (got == size && ++surplusBlocks > kMaxSurplusBlocks)
            return false;
        const auto take = std::min<std::size_t>(size - got, r.remaining());
        r.bytes(data.data() + got, take);
        got += static_cast<std::uint32_t>(take);
    }
    return false;
}

ConfigFileResult SaveConfig(const std::string& path, const std::string& ip, int port, int timeoutMs,
                            bool writeEmpty)
{
    std::vector<u8> blob;
    if (!FetchConfigBlob(ip, port, blob, timeoutMs))
        return ConfigFileResult::DeviceFailed;
    if (blob.empty() && !writeEmpty)
        return ConfigFileResult::Done;
    return WriteFileReplacing(path, blob.data(), blob.size()) ? ConfigFileResult::Done
                                                             : ConfigFileResult::FileError;
}

}  // namespace

bool UploadConfigBlob(const std::string& ip, int port, const u8* blob, std::uint32_t size, int timeoutMs)
{
    if (size > kMaxConfigBlobSize || (size > 0 && !blob))
        return false;
    BlobSocket sock;
    if (!sock.Open(ip, port, timeoutMs))
        return false;
    TransferNumber transfer{};
    const bool ok = RunUpload(sock, blob, size, transfer);
    // The unit closes its side of the transfer also after a failure.
    ByteBuilder end;
    end.u8(kUploadEnd);
    end.bytes(transfer.data(), transfer.size());
    sock.Send(end);
    return ok;
}

bool FetchConfigBlob(const std::string& ip, int port, std::vector<u8>& blob, int timeoutMs)
{
    BlobSocket sock;
    return sock.Open(ip, port, timeoutMs) && RunDownload(sock, blob);
}

std::uint32_t DownloadConfigBlob(const std::string& ip, int port, TData& holder, int timeoutMs)
{
    std::vector<u8> blob;
    if (!FetchConfigBlob(ip, port, blob, timeoutMs))
        return 0;
    holder.data = std::move(blob);
    return holder.size();
}

ConfigFileResult LoadConfigFileToDevice(const std::string& path, const std::string& ip, int port,
                                        int timeoutMs)
{
    std::vector<u8> blob;
    if (!ReadWholeFile(path, kMaxConfigBlobSize, blob))
        return ConfigFileResult::FileError;
    return UploadConfigBlob(ip, port, blob.data(), static_cast<std::uint32_t>(blob.size()), timeoutMs)
               ? ConfigFileResult::Done
               : ConfigFileResult::DeviceFailed;
}

ConfigFileResult LoadConfigFileToDevice2(const std::string& path, const std::string& ip, int port,
                                         int timeoutMs)
{
    return LoadConfigFileToDevice(path, ip, port, timeoutMs);
}

ConfigFileResult SaveDeviceConfigToFile(const std::string& path, const std::string& ip, int port,
                                        int timeoutMs)
{
    return SaveConfig(path, ip, port, timeoutMs, true);
}

ConfigFileResult SaveDeviceConfigToFile2(const std::string& path, const std::string& ip, int port,
                                         int timeoutMs)
{
    return SaveConfig(path, ip, port, timeoutMs, false);
}

}  // namespace vek
