/*
 * Polls a transcoder's channel search until it ends and shows its progress, and separately fetches
 * the program list. RunTranscoderSearch only watches: the caller must have started the search, and
 * the shapes, line and button it passes must be valid throughout.
 */
#include "devices/encoder/TranscoderSearch.h"

#include "core/DeviceLink.h"
#include "core/Transfers.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/ReplyWait.h"
#include "widgets/TYesNoShape.h"

#include <QElapsedTimer>
#include <QPushButton>

namespace vek {

void HideSearchShapes(const TranscoderSearch& search)
{
    for (TYesNoShape* shape : search.states)
        shape->hide();
    search.line->hide();
}

std::optional<SearchStatusReply> RunTranscoderSearch(const TranscoderSearch& search)
{
    search.line->show();
    // Stays off until the loop is left, so a click during the pauses cannot start a second search.
    search.button->setEnabled(false);
    const std::uint8_t request[] = {0x47, search.type, 0x17};
    std::optional<SearchStatusReply> last;
    QElapsedTimer clock;
    clock.start();
    bool running = true;
    // The time is tested only before a poll, so with the default waits a last round may end about
    // 1.2 s after the 15 s window.
    while (running && clock.elapsed() < search.windowMs) {
        PauseOnUiThread(search.pauseMs);
        std::array<std::uint8_t, 3 + kSearchStatusSize + 16> reply{};
        const int n = UdpRequestBuf(search.ip, search.port, request, 3, reply.data(), static_cast<int>(reply.size()),
                                    search.pollTimeoutMs);
        const std::optional<ReplyBytes> payload =
            DecodeDataReply(Received(reply.data(), n), request, static_cast<int>(kSearchStatusSize));
        // A lost reply overwrites the earlier status, so the caller gets nullopt and not an
        // outdated state.
        last = payload ? DecodeSearchStatus(*payload) : std::nullopt;
        if (!last)
            break;
        const int state = last->state;
        // Lights all shapes up to the state, so state 2 shows two even if no poll saw state 1.
        if (state >= 1 && state <= 3)
            for (int i = 0; i < state; ++i)
                search.states[static_cast<std::size_t>(i)]->show();
        if (state == 3) {
            PauseOnUiThread(search.totalPauseMs);
            ShowMessage(CatalogFormat(MsgId::FmtTotalPrograms, last->found), search.parent);
        } else if (state == 254) {
            ShowMessage(CatalogText(MsgId::NoProgram), search.parent);
        } else if (state == 255) {
            ShowMessage(CatalogText(MsgId::LockFailed), search.parent);
        }
        // State 4 ends the search without a message.
        running = state != 3 && state != 4 && state != 254 && state != 255;
    }
    HideSearchShapes(search);
    search.button->setEnabled(true);
    return last;
}

std::optional<std::vector<TranscoderProgramEntry>> ReadTranscoderPrograms(const std::string& ip, int port,
                                                                          std::uint8_t type, int timeoutMs)
{
    const std::uint8_t request[] = {0x47, type, 0x13};
    CUdpSocket socket;
    if (!socket.Open(ip, port))
        return std::nullopt;
    socket.SetTimeout(timeoutMs);
    if (socket.Send(request, 3) != 3)
        return std::nullopt;
    // Declared after the socket it attaches to, so it is destroyed first.
    TRecvPkts fragments;
    fragments.Attach(socket);
    const int n = fragments.Receive(request, 3, 3);
    if (n <= 0)
        return std::nullopt;
    return DecodeTranscoderPrograms(ReplyBytes(fragments.Data(), static_cast<std::size_t>(n)));
}

}  // namespace vek
