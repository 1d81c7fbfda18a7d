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

#include <cstdint>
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

// Sends a blob, the caller's timeout on every reply. True only when the unit
// acknowledged the last block. The end datagram goes out also after a failure.
bool UploadConfigBlob(const std::string& ip, int port, const u8* blob, std::uint32_t size, int timeoutMs);
// Fetches a blob. Returns its size on success (0 for an empty blob, see
// FetchConfigBlob), 0 on failure; the holder changes only on success.
std::uint32_t DownloadConfigBlob(const std::string& ip, int port, TData& holder, int timeoutMs);
// The same, telling an empty blob from a failure.
bool FetchConfigBlob(const std::string& ip, int port, std::vector<u8>& blob, int timeoutMs);

enum class ConfigFileResult {
    Done,
    FileError,     // the file could not be read or written, or is too large
    DeviceFailed,  // the transfer with the unit failed
};

// Uploads the whole file as the unit's configuration.
ConfigFileResult LoadConfigFileToDevice(const std::string& path, const std::string& ip, int port,
                                        int timeoutMs = kConfigFileTimeoutMs);
// The same operation, for the undo and redo of configuration snapshots.
ConfigFileResult LoadConfigFileToDevice2(const std::string& path, const std::string& ip, int port,
                                         int timeoutMs = kConfigFileTimeoutMs);
// Downloads the configuration first and only then replaces the file with it,
// so a failed download leaves an existing file as it was. An empty blob is
// written as an empty file.
ConfigFileResult SaveDeviceConfigToFile(const std::string& path, const std::string& ip, int port,
                                        int timeoutMs = kConfigFileTimeoutMs);
// As SaveDeviceConfigToFile, but an empty blob writes nothing (and is Done).
ConfigFileResult SaveDeviceConfigToFile2(const std::string& path, const std::string& ip, int port,
                                         int timeoutMs = kConfigFileTimeoutMs);

}  // namespace vek
