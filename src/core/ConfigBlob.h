#pragma once
// A unit's whole configuration as one opaque block of bytes: downloaded with
// 47 B0, uploaded with 47 B1 in 600-byte blocks. The blob is never
// interpreted; a device configuration file holds exactly the bytes the unit
// gave.
//
// Upload: 47 B1, block size (16 bits), blob size (32 bits) -> the unit answers
// with the block it wants next (16 bits) and a transfer number (4 bytes);
// each data datagram 01 <transfer> <block bytes> is answered the same way;
// 02 <transfer> ends the transfer.
// Download: 47 B0 00 00 -> <any> <transfer> <blob size>; then for blocks
// 0, 1, ...: <block (16 bits)> <transfer> -> <any but 2> <transfer> <data>,
// or 2 at the end of the blob.
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

constexpr int kConfigBlockSize = 600;
// The file operations wait this long for each reply.
constexpr int kConfigFileTimeoutMs = 6000;
// A configuration is far smaller; anything larger is a broken reply or file.
constexpr std::uint32_t kMaxConfigBlobSize = 4u << 20;

// A downloaded configuration blob.
struct TData {
    std::vector<u8> data;
    std::uint32_t size() const { return static_cast<std::uint32_t>(data.size()); }
};

// Assigned by the unit to one transfer; carried back exactly as received.
using TransferNumber = std::array<u8, 4>;

// The unit's answer during an upload: the block it wants next. nullopt for a
// reply shorter than 6 bytes.
struct UploadReply {
    std::uint16_t block = 0;
    TransferNumber transfer{};
};
std::optional<UploadReply> DecodeUploadReply(ReplyBytes reply);

// The state of one upload, fed with the unit's replies. Every block of the
// blob counts once when sent; a block the unit asks for again is sent again
// without counting twice, a few times at most. The upload is complete only
// once every block went out and the unit asked for the block past the last
// one, or said nothing more after the last one.
class ConfigUpload {
public:
    enum class Step { NeedMore, Complete, Refused };

    explicit ConfigUpload(std::uint32_t size);
    // The reply to the start datagram: refused when it is short, or names a
    // block outside the blob; Complete at once for an empty blob.
    Step Start(ReplyBytes reply);
    // The block the next data datagram carries, and where it lies in the blob.
    std::uint32_t Block() const { return block_; }
    std::uint32_t Offset() const;
    std::uint32_t Length() const;
    // The data datagram of Block() went out.
    void Sent();
    // The reply to a data datagram, empty when none came: Complete as above;
    // refused when it is missing before the last block went out, is short,
    // carries another transfer number, names neither the block just sent nor
    // the one after it, or the same block too often.
    Step Offer(ReplyBytes reply);
    const TransferNumber& Transfer() const { return transfer_; }

private:
    Step Refuse();

    std::uint32_t size_;
    std::uint32_t blocks_;
    std::vector<bool> sent_;
    std::uint32_t sentCount_ = 0;
    std::uint32_t block_ = 0;
    int repeats_ = 0;
    bool refused_ = false;
    TransferNumber transfer_{};
};

// The start reply of a download: the transfer number and the blob size.
// nullopt for a reply shorter than 9 bytes or a size above kMaxConfigBlobSize.
struct DownloadStart {
    TransferNumber transfer{};
    std::uint32_t size = 0;
    std::vector<u8> reply;  // the start reply as it came
};
std::optional<DownloadStart> DecodeDownloadStart(ReplyBytes reply);

// The state of one download after its start reply, fed with the reply to
// each block request in turn.
class ConfigDownload {
public:
    enum class Step { NeedMore, Complete, Refused };

    explicit ConfigDownload(const DownloadStart& start);
    // The block the next request asks for.
    std::uint16_t Block() const { return static_cast<std::uint16_t>(requests_); }
    // Counts the request for Block(); false when block numbers ran out.
    bool Requested();
    // A reply: the end marker 2 completes a whole blob and refuses a partial
    // one; a data block must carry the transfer number and at least one of
    // the bytes still missing. Bytes beyond the size inside the block that
    // completes the blob are ignored (a unit may pad), but a data block once
    // every byte arrived means the replies no longer match the requests (one
    // came twice, or late): refused. So is the start reply coming again.
    Step Offer(ReplyBytes reply);
    std::vector<u8> TakeBlob() { return std::move(blob_); }
    const TransferNumber& Transfer() const { return transfer_; }

private:
    Step Refuse();

    TransferNumber transfer_;
    std::vector<u8> startReply_;
    std::vector<u8> blob_;
    std::uint32_t got_ = 0;
    std::uint32_t requests_ = 0;
    bool refused_ = false;
};

// Sends a blob, the caller's timeout on every reply. True once every block of
// the blob went out, each as the unit asked for it, and the unit asked past
// the last one or did not answer it. A block named again goes out again only
// when no other reply follows (a reply that came twice names it too). The end
// datagram goes out also after a failure.
bool UploadConfigBlob(const std::string& ip, int port, const u8* blob, std::uint32_t size, int timeoutMs);
// Fetches a blob. Returns its size on success (0 for an empty blob, see
// FetchConfigBlob), 0 on failure; the holder changes only on success.
std::uint32_t DownloadConfigBlob(const std::string& ip, int port, TData& holder, int timeoutMs);
// The same, telling an empty blob from a failure.
bool FetchConfigBlob(const std::string& ip, int port, std::vector<u8>& blob, int timeoutMs);

// The download's data replies carry no block number: a reply that came twice
// and one that got lost cancel out, and the blob holds a block in the next
// one's place. So a blob that is kept (a file, a snapshot) is fetched twice
// and taken only when both downloads give the same bytes.
enum class SteadyFetch {
    Done,     // both downloads agree; the blob holds them
    Failed,   // a download failed
    Differs,  // both downloads completed with different bytes
};
// The blob changes only on Done.
SteadyFetch FetchSteadyConfigBlob(const std::string& ip, int port, std::vector<u8>& blob, int timeoutMs);

enum class ConfigFileResult {
    Done,
    FileError,     // the file could not be read or written, or is too large
    DeviceFailed,  // the transfer with the unit failed
    Empty,         // the unit gave an empty configuration, or the file is empty: nothing written or sent
    NotRead,       // what the file would hold was not read from this unit: nothing written
    Unsteady,      // two downloads of the unit's configuration differ: nothing written
    VersionUnknown,  // the unit did not tell its firmware version, which picks the format: nothing written or sent
};

// The catalog text that tells the operator how a save or a load of a
// configuration file ended; nullopt for Done.
std::optional<MsgId> ConfigFileMessage(ConfigFileResult result, bool save);

// Uploads the whole file as the unit's configuration; an empty file sends nothing.
ConfigFileResult LoadConfigFileToDevice(const std::string& path, const std::string& ip, int port,
                                        int timeoutMs = kConfigFileTimeoutMs);
// The same operation, for the undo and redo of configuration snapshots.
ConfigFileResult LoadConfigFileToDevice2(const std::string& path, const std::string& ip, int port,
                                         int timeoutMs = kConfigFileTimeoutMs);
// Downloads the configuration (twice, see FetchSteadyConfigBlob) first and
// only then replaces the file with it, so a failed download leaves an
// existing file as it was. An empty blob is written as an empty file.
ConfigFileResult SaveDeviceConfigToFile(const std::string& path, const std::string& ip, int port,
                                        int timeoutMs = kConfigFileTimeoutMs);
// As SaveDeviceConfigToFile, but an empty blob writes nothing (Empty).
ConfigFileResult SaveDeviceConfigToFile2(const std::string& path, const std::string& ip, int port,
                                         int timeoutMs = kConfigFileTimeoutMs);

}  // namespace vek
