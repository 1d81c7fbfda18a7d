/*
 * Sends an AC table to a unit in pieces, reads one back, and fills combo boxes with the labels of
 * a table's rows. Each transfer opens a socket of its own and keeps it for all its datagrams.
 */
#include "devices/scrambler/AcTableTransfer.h"

#include "core/DeviceLink.h"
#include "platform/NameField.h"
#include "widgets/dialogs/TAboutBox10.h"

namespace vek {

bool UploadAcTable(const std::string& ip, int port, std::span<const std::uint8_t> header,
                   std::span<const std::uint8_t> encoding, AcUploadForm form)
{
    CUdpSocket socket;
    if (!socket.Open(ip, port))
        return false;
    bool sent = true;
    const auto pieces = form == AcUploadForm::Padded ? AcPaddedUploadDatagrams(header, encoding)
                                                     : AcUploadDatagrams(header, encoding);
    // Once a send fails, the && skips the remaining pieces, though the loop runs on. A send of
    // fewer bytes than the piece holds counts as failed.
    for (const std::vector<std::uint8_t>& piece : pieces)
        sent = sent && socket.Send(piece.data(), static_cast<int>(piece.size())) == static_cast<int>(piece.size());
    socket.Close();
    return sent;
}

std::optional<AcTableRead> DownloadAcTable(const std::string& ip, int port,
                                                  std::span<const std::uint8_t> request, int pieceTimeoutMs,
                                                  AcPieceLayout layout, AcListEnd end)
{
    CUdpSocket socket;
    if (!socket.Open(ip, port) ||
        socket.Send(request.data(), static_cast<int>(request.size())) != static_cast<int>(request.size()))
        return std::nullopt;
    // The limit applies to each Recv, so a download of several pieces may take a multiple of it.
    socket.SetTimeout(pieceTimeoutMs);
    // A piece carries at most 1000 bytes behind its 8-byte head; 2006 as the unit's own reader.
    std::vector<std::uint8_t> buffer(2006);
    AcDownloadJoin join(layout);
    AcDownloadJoin::Step step = AcDownloadJoin::Step::NeedMore;
    while (step == AcDownloadJoin::Step::NeedMore) {
        const int n = socket.Recv(buffer.data(), static_cast<int>(buffer.size()));
        // A negative n is sorted out before the cast, which would turn it into a huge size. The
        // join's step decides whether the loop waits again.
        step = n < 0 ? join.Missed() : join.Offer(ReplyBytes(buffer.data(), static_cast<std::size_t>(n)));
    }
    socket.Close();
    if (step != AcDownloadJoin::Step::Complete)
        return std::nullopt;
    return ReadAcTable(join.Joined(), end);
}

void FillAcChoiceLists(std::span<QComboBox* const> lists) { FillAcChoiceLists(lists, SharedAcTable()); }

// Each list gets one entry per row in table order, so an entry's index is also the row's position
// in the table.
void FillAcChoiceLists(std::span<QComboBox* const> lists, const std::vector<AcRow>& table)
{
    QStringList labels;
    for (const AcRow& row : table)
        labels << CountedLabelShown(row.acIndex);
    for (QComboBox* list : lists) {
        // Holds back the list's signals during the refill, so slots connected to its index do not
        // run on passing states.
        const QSignalBlocker hold(list);
        list->clear();
        list->addItems(labels);
        // Filling an empty combo box can select its first entry; -1 leaves nothing chosen.
        list->setCurrentIndex(-1);
    }
}

}  // namespace vek
