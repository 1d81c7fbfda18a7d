/*
 * Sends NIT packets through a socket that lives for one call; a failed open skips the send, and
 * either failure returns false after closing.
 */
#include "devices/mux/TransMuxNit.h"

#include "core/Transfers.h"

namespace vek {

bool SendTransMuxNit(const std::string& ip, int port, u8 type, std::span<const u8> packets)
{
    const u8 header[] = {0x47, type, 0x0C};
    CUdpSocket socket;
    const bool sent = socket.Open(ip, port) &&
                      socket.SendFragmented(header, 3, packets.data(), static_cast<int>(packets.size()),
                                            kFragmentChunk) >= 0;
    socket.Close();
    return sent;
}

}  // namespace vek
