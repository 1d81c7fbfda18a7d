/*
 * Builds the NIT packets in a local buffer and sends them over a UDP socket that lives for this
 * one call.
 */
#include "devices/modulator/ModulatorNitSend.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/Selection.h"
#include "core/Transfers.h"
#include "editors/TfmNIT.h"
#include "frames/TfmDev.h"
#include "platform/DialogGate.h"

#include <array>

namespace vek {

void SendNitFragments(TfmDev& frame, TfmNIT& nit, std::uint8_t wireType)
{
    std::array<std::uint8_t, TfmNIT::kPacketRoom> packets{};
    const int length = nit.BuildNitPackets(packets);
    if (length <= 0)
        return;
    const std::uint8_t header[] = {0x47, wireType, 0x0C};
    CUdpSocket socket;
    // SendFragmented runs only after a successful Open. The socket is closed before the message,
    // so it is not held while the operator reads it.
    const bool sent = socket.Open(frame.GetIp(), GetCurDevPort()) &&
                      socket.SendFragmented(header, 3, packets.data(), length, kFragmentChunk) >= 0;
    socket.Close();
    if (!sent)
        ShowMessage(QString::fromStdString(Msg(MsgId::SettingFailure)), &frame);
}

}  // namespace vek
