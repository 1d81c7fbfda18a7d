/*
 * Moves a configuration blob between a unit, memory and a file. ConfigUpload and ConfigDownload
 * hold the state of a transfer and judge each reply without touching the socket, while RunUpload
 * and RunDownload do the sending and receiving and feed them. In an upload the unit leads by
 * naming the block it wants next; in a download this side counts the requests and appends the data
 * in order of arrival. Saving to a file fetches the blob twice and compares the copies before it
 * writes.
 */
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
// The same value as kUploadEnd but in the other direction: this one is the first byte of a reply.
constexpr u8 kDownloadEnd = 0x02;
// Block numbers travel as 16 bits.
constexpr std::uint32_t kBlockNumbers = 0x10000;

// One socket with one receive buffer. Each Receive writes into the same buffer, so bytes still
// needed after the next call have to be copied first.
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
    ReplyBytes Receive() { return Received(reply_.data(), sock_.Recv(reply_.data(), kBlobReplyBuffer)); }

private:
    CUdpSocket sock_;
    std::array<u8, kBlobReplyBuffer> reply_{};
};

std::uint32_t BlockCount(std::uint32_t size)
{
    // Rounds up: 601 bytes make 2 blocks, 0 bytes make none. The sum is taken in 64 bits so that a
    // size near the 32-bit limit does not wrap.
    return static_cast<std::uint32_t>((std::uint64_t{size} + kConfigBlockSize - 1) / kConfigBlockSize);
}

// Whether a reply names the block that just went out.
bool AsksForBlockSent(ReplyBytes reply, const ConfigUpload& upload)
{
    const auto r = DecodeUploadReply(reply);
    return r && r->transfer == upload.Transfer() && r->block == upload.Block();
}

// Sends blocks as the unit asks for them; true once the unit took every block.
bool RunUpload(BlobSocket& sock, const u8* blob, ConfigUpload& upload, std::uint32_t size)
{
    ByteBuilder start;
    start.u8(0x47);
    start.u8(0xB1);
    start.u16be(kConfigBlockSize);
    start.u32be(size);
    if (!sock.Send(start))
        return false;
    ConfigUpload::Step step = upload.Start(sock.Receive());
    while (step == ConfigUpload::Step::NeedMore) {
        ByteBuilder data;
        data.u8(kUploadData);
        data.bytes(upload.Transfer().data(), upload.Transfer().size());
        data.bytes(blob + upload.Offset(), upload.Length());
        if (!sock.Send(data))
            return false;
        // Must come before Offer, which accepts the end of the upload only when every block has
        // been counted as sent.
        upload.Sent();
        const ReplyBytes first = sock.Receive();
        // Copied because the second Receive below reuses the buffer.
        std::vector<u8> reply(first.begin(), first.end());
        // A copy of the reply that asked for this block reads as the unit
        // asking again, and the block sent again would be stored in the next
        // one's place: the unit asks again only when no other reply follows.
        if (AsksForBlockSent(reply, upload)) {
            // When the unit really does ask again, this waits out a full timeout; the first reply
            // is then kept and Offer counts it as a repeat.
            const ReplyBytes next = sock.Receive();
            if (!next.empty())
                reply.assign(next.begin(), next.end());
        }
        step = upload.Offer(reply);
    }
    return step == ConfigUpload::Step::Complete;
}

bool RunDownload(BlobSocket& sock, std::vector<u8>& blob)
{
    ByteBuilder start;
    start.u8(0x47);
    start.u8(0xB0);
    start.u16be(0);
    if (!sock.Send(start))
        return false;
    const auto head = DecodeDownloadStart(sock.Receive());
    if (!head)
        return false;
    ConfigDownload download(*head);
    for (;;) {
        ByteBuilder request;
        // Block() is read before Requested() raises the count, so the first request carries block
        // 0.
        request.u16be(download.Block());
        request.bytes(download.Transfer().data(), download.Transfer().size());
        // Requested() comes first so that nothing is sent once the block numbers are used up.
        if (!download.Requested() || !sock.Send(request))
            return false;
        switch (download.Offer(sock.Receive())) {
        case ConfigDownload::Step::NeedMore:
            continue;
        case ConfigDownload::Step::Refused:
            return false;
        case ConfigDownload::Step::Complete:
            // The caller's blob is touched only here, so a failed download leaves it as it was.
            blob = download.TakeBlob();
            return true;
        }
    }
}

ConfigFileResult SaveConfig(const std::string& path, const std::string& ip, int port, int timeoutMs,
                            bool writeEmpty)
{
    std::vector<u8> blob;
    // The fetch is finished before path is touched; any failure returns with the existing file
    // unchanged.
    switch (FetchSteadyConfigBlob(ip, port, blob, timeoutMs)) {
    case SteadyFetch::Done:
        break;
    case SteadyFetch::Failed:
        return ConfigFileResult::DeviceFailed;
    case SteadyFetch::Differs:
        return ConfigFileResult::Unsteady;
    }
    if (blob.empty() && !writeEmpty)
        return ConfigFileResult::Empty;
    return WriteFileReplacing(path, blob.data(), blob.size()) ? ConfigFileResult::Done
                                                             : ConfigFileResult::FileError;
}

}  // namespace

// --- decoders and transfer states ----------------------------------------------

std::optional<UploadReply> DecodeUploadReply(ReplyBytes reply)
{
    ByteReader r(reply);
    UploadReply out;
    out.block = r.u16be();
    if (!r.bytes(out.transfer.data(), out.transfer.size()))
        return std::nullopt;
    return out;
}

// Members are initialized in the order they are declared, so blocks_ already has its value when
// sent_ is sized from it.
ConfigUpload::ConfigUpload(std::uint32_t size) : size_(size), blocks_(BlockCount(size)), sent_(blocks_, false) {}

// The refusal sticks: every later Start or Offer is refused too, whatever the reply says.
ConfigUpload::Step ConfigUpload::Refuse()
{
    refused_ = true;
    return Step::Refused;
}

std::uint32_t ConfigUpload::Offset() const { return block_ * kConfigBlockSize; }

std::uint32_t ConfigUpload::Length() const
{
    // The last block may be shorter: of 1300 bytes, block 2 starts at 1200 and has 100. The test
    // on block_ also keeps the subtraction from wrapping for a block past the end.
    return block_ < blocks_ ? std::min<std::uint32_t>(kConfigBlockSize, size_ - Offset()) : 0;
}

ConfigUpload::Step ConfigUpload::Start(ReplyBytes reply)
{
    const auto r = DecodeUploadReply(reply);
    if (refused_ || !r)
        return Refuse();
    transfer_ = r->transfer;
    // The first block is whichever one the unit names. If that is not block 0, the upload runs on
    // but cannot complete, because the skipped blocks are never counted in sentCount_.
    block_ = r->block;
    if (blocks_ == 0)
        return block_ == 0 ? Step::Complete : Refuse();
    return block_ < blocks_ ? Step::NeedMore : Refuse();
}

void ConfigUpload::Sent()
{
    // A block sent again is not counted again, so sentCount_ equals blocks_ only when each block
    // went out at least once.
    if (refused_ || block_ >= blocks_ || sent_[block_])
        return;
    sent_[block_] = true;
    ++sentCount_;
}

ConfigUpload::Step ConfigUpload::Offer(ReplyBytes reply)
{
    if (refused_)
        return Refuse();
    // True when every block has gone out and the current one is the last; both ways of completing
    // below depend on it.
    const bool lastWentOut = sentCount_ == blocks_ && block_ + 1 == blocks_;
    // A unit may say nothing once it has the last block.
    if (reply.empty())
        return lastWentOut ? Step::Complete : Refuse();
    const auto r = DecodeUploadReply(reply);
    if (!r || r->transfer != transfer_)
        return Refuse();
    if (r->block == block_ + 1) {
        if (r->block == blocks_)
            return lastWentOut ? Step::Complete : Refuse();
        block_ = r->block;
        // The limit on repeats holds for each block by itself: five repeats are answered, the
        // sixth is refused.
        repeats_ = 0;
        return Step::NeedMore;
    }
    // The same block again: it goes out again, but not without end.
    if (r->block == block_ && ++repeats_ <= kMaxBlockRepeats)
        return Step::NeedMore;
    return Refuse();
}

std::optional<DownloadStart> DecodeDownloadStart(ReplyBytes reply)
{
    ByteReader r(reply);
    r.skip(1);  // not examined
    DownloadStart out;
    r.bytes(out.transfer.data(), out.transfer.size());
    out.size = r.u32be();
    // The size comes from the unit and decides how much ConfigDownload allocates, so it is limited
    // before anyone uses it.
    if (!r.ok() || out.size > kMaxConfigBlobSize)
        return std::nullopt;
    // Kept so that ConfigDownload::Offer can recognise this reply if it arrives a second time.
    out.reply.assign(reply.begin(), reply.end());
    return out;
}

ConfigDownload::ConfigDownload(const DownloadStart& start)
    : transfer_(start.transfer), startReply_(start.reply), blob_(std::min(start.size, kMaxConfigBlobSize))
{
}

ConfigDownload::Step ConfigDownload::Refuse()
{
    refused_ = true;
    return Step::Refused;
}

bool ConfigDownload::Requested()
{
    // requests_ is wider than 16 bits, so it can reach 65536 and stop here instead of starting
    // over at block 0.
    if (refused_ || requests_ >= kBlockNumbers)
        return false;
    ++requests_;
    return true;
}

ConfigDownload::Step ConfigDownload::Offer(ReplyBytes reply)
{
    ByteReader r(reply);
    // An empty reply, as after a timeout, ends the download: a lost block is not requested again.
    if (refused_ || !r.has(1))
        return Refuse();
    // The start reply again would pass for a block of its size field.
    if (std::equal(reply.begin(), reply.end(), startReply_.begin(), startReply_.end()))
        return Refuse();
    const std::uint32_t size = static_cast<std::uint32_t>(blob_.size());
    // Tested before the transfer number, since the end marker needs no more than this one byte. It
    // is accepted only when every byte has arrived.
    if (r.u8() == kDownloadEnd)
        return got_ == size ? Step::Complete : Refuse();
    TransferNumber echoed{};
    if (!r.bytes(echoed.data(), echoed.size()) || echoed != transfer_)
        return Refuse();
    // A block without data makes no progress: a unit answering so would hold
    // one download for every block number there is. A block after the blob is
    // whole answers an earlier request: the replies have slipped.
    if (got_ == size || r.remaining() == 0)
        return Refuse();
    // Limits the copy to the room left in blob_: with 1200 of 1300 bytes present, a 600-byte block
    // adds 100 and the rest is ignored.
    const auto take = std::min<std::size_t>(size - got_, r.remaining());
    r.bytes(blob_.data() + got_, take);
    got_ += static_cast<std::uint32_t>(take);
    // Also the answer when the blob has just become whole, because only the end marker completes
    // it. A 1300-byte blob sent in 600-byte blocks therefore takes four requests, the last one
    // answered by the marker.
    return Step::NeedMore;
}

std::optional<MsgId> ConfigFileMessage(ConfigFileResult result, bool save)
{
    // save picks the wording where the same result means different things: Empty is the unit's
    // configuration in a save but the file in a load.
    switch (result) {
    case ConfigFileResult::Done:
        return std::nullopt;
    case ConfigFileResult::FileError:
        return save ? MsgId::FileSaveFail : MsgId::FileOpenFail;
    case ConfigFileResult::DeviceFailed:
        return save ? MsgId::GettingFailure : MsgId::SettingFailure;
    case ConfigFileResult::Empty:
        return save ? MsgId::ConfigEmptyNotSaved : MsgId::ConfigFileEmptyNotSent;
    case ConfigFileResult::NotRead:
        return MsgId::ParamsNotReadPressGet;
    case ConfigFileResult::Unsteady:
        return MsgId::ConfigReadsDifferNotSaved;
    case ConfigFileResult::VersionUnknown:
        return save ? MsgId::VersionUnknownNothingSaved : MsgId::VersionUnknownNothingSent;
    }
    // Each enumerator returns above, so only a value outside the enumeration gets here.
    return MsgId::OperationFailed;
}

// --- exchanges -----------------------------------------------------------------

bool UploadConfigBlob(const std::string& ip, int port, const u8* blob, std::uint32_t size, int timeoutMs)
{
    // A null blob is accepted only with size 0. The size limit also keeps block numbers within
    // their 16 bits, as 4194304 bytes make 6991 blocks.
    if (size > kMaxConfigBlobSize || (size > 0 && !blob))
        return false;
    BlobSocket sock;
    if (!sock.Open(ip, port, timeoutMs))
        return false;
    ConfigUpload upload(size);
    // The result is held back until the end datagram has gone out. Whether that last send succeeds
    // does not change it.
    const bool ok = RunUpload(sock, blob, upload, size);
    // The unit closes its side of the transfer also after a failure.
    ByteBuilder end;
    end.u8(kUploadEnd);
    end.bytes(upload.Transfer().data(), upload.Transfer().size());
    sock.Send(end);
    return ok;
}

bool FetchConfigBlob(const std::string& ip, int port, std::vector<u8>& blob, int timeoutMs)
{
    BlobSocket sock;
    return sock.Open(ip, port, timeoutMs) && RunDownload(sock, blob);
}

SteadyFetch FetchSteadyConfigBlob(const std::string& ip, int port, std::vector<u8>& blob, int timeoutMs)
{
    std::vector<u8> first;
    std::vector<u8> second;
    // The two downloads run one after the other, each with its own socket and transfer; the second
    // is not started when the first fails.
    if (!FetchConfigBlob(ip, port, first, timeoutMs) || !FetchConfigBlob(ip, port, second, timeoutMs))
        return SteadyFetch::Failed;
    if (first != second)
        return SteadyFetch::Differs;
    blob = std::move(first);
    return SteadyFetch::Done;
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
    // The size limit given here also makes the cast to 32 bits below lossless.
    if (!ReadWholeFile(path, kMaxConfigBlobSize, blob))
        return ConfigFileResult::FileError;
    // No unit's configuration is empty: such a file is not one.
    if (blob.empty())
        return ConfigFileResult::Empty;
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
