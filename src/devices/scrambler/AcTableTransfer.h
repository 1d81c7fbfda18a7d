#pragma once
// The socket side of the AC table exchange: the upload sends every piece of
// the encoding on one socket and awaits nothing; the download joins the
// unit's pieces (each awaited through the UI thread's one wait) and reads
// the rows. The framing lives in core/AcTable.h.
//
//   UploadAcTable(ip, port, {0x47, 0x91, 0x1F, card, output}, encoding.bytes);
//   if (auto rows = DownloadAcTable(ip, port, {0x47, 0x91, 0x1E, card, output}, 1000)) ...
#include "core/AcTable.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

// False when no socket could be opened or a piece could not be sent.
bool UploadAcTable(const std::string& ip, int port, std::span<const std::uint8_t> header,
                   std::span<const std::uint8_t> encoding);

// The unit's table; nullopt when nothing came, a piece was lost or the
// table is damaged: a part of a table is no table.
std::optional<std::vector<AcRow>> DownloadAcTable(const std::string& ip, int port,
                                                  std::span<const std::uint8_t> request, int pieceTimeoutMs);

}  // namespace vek
