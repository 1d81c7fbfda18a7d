#pragma once
// The socket side of the AC table exchange: the upload sends every piece of
// the encoding on one socket and awaits nothing; the download joins the
// unit's pieces (each awaited through the UI thread's one wait) and reads
// the rows. The framing lives in core/AcTable.h.
//
//   UploadAcTable(ip, port, {0x47, 0x91, 0x1F, card, output}, encoding.bytes);
//   if (auto read = DownloadAcTable(ip, port, {0x47, 0x91, 0x1E, card, output}, 1000)) ...read->rows...
#include "core/AcTable.h"

#include <QComboBox>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

// How the pieces of an upload are cut: as long as their data (IPQAM units)
// or always 1000 bytes of a 0xFF-filled buffer (the stand-alone scrambler).
enum class AcUploadForm : std::uint8_t { Pieces, Padded };

// False when no socket could be opened or a piece could not be sent.
bool UploadAcTable(const std::string& ip, int port, std::span<const std::uint8_t> header,
                   std::span<const std::uint8_t> encoding, AcUploadForm form = AcUploadForm::Pieces);

// The unit's table; nullopt when nothing came, a piece was lost or the
// table is damaged: a part of a table is no table. Rows that came whole
// but stop before the unit's records do are shown and marked not whole.
std::optional<AcTableRead> DownloadAcTable(const std::string& ip, int port,
                                                  std::span<const std::uint8_t> request, int pieceTimeoutMs,
                                                  AcPieceLayout layout = {}, AcListEnd end = AcListEnd::ZeroNumber);

// The AC choice lists of a page list the table's labels in order (the
// shared table unless told).
void FillAcChoiceLists(std::span<QComboBox* const> lists);
void FillAcChoiceLists(std::span<QComboBox* const> lists, const std::vector<AcRow>& table);

}  // namespace vek
