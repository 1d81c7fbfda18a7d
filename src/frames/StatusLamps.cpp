/*
 * Polls a block of a unit and colours lamps from its bits. Poll sends the request, has PolledBlock
 * check the reply, paints each lamp and marks gate_ with the address that answered. The gate then
 * decides what a later failed poll does: keep the colours or paint them unknown. A change of unit
 * goes through ShowUnknown, which also drops the gate.
 */
#include "frames/StatusLamps.h"

#include "core/DeviceLink.h"
#include "widgets/TYesNoShape.h"

#include <algorithm>
#include <stdexcept>

namespace vek {

namespace {

// Spare room behind the block, so a longer reply is still taken whole.
constexpr std::size_t kLampReplySlack = 1000;

}  // namespace

std::optional<ReplyBytes> PolledBlock(ReplyBytes reply, const BlockExchange& exchange)
{
    return DecodeBlockReply(reply, exchange.getRequest, ReplyShapeOf(exchange));
}

StatusLamps::StatusLamps(const UnitAddress& unit, BlockExchange exchange)
    : unit_(unit), exchange_(std::move(exchange)), gate_(unit)
{
    if (exchange_.blockSize == 0 || exchange_.getRequest.empty())
        throw std::invalid_argument("a polled block needs a size and a request");
    unitView_ = unit_.Views().Add([this] { ShowUnknown(); });
}

void StatusLamps::SetLamps(std::vector<LampBit> lamps, LampColours colours)
{
    for (const LampBit& l : lamps) {
        if (!l.lamp)
            throw std::invalid_argument("a lamp bit needs its lamp");
        // kAnyBit is -1, so the accepted bits run from -1 to 7.
        if (l.byte >= exchange_.blockSize || l.bit < LampBit::kAnyBit || l.bit > 7)
            throw std::invalid_argument("lamp bit " + std::to_string(l.bit) + " of byte " + std::to_string(l.byte) +
                                        " lies outside the block of " + std::to_string(exchange_.blockSize) +
                                        " bytes");
    }
    lamps_ = std::move(lamps);
    colours_ = colours;
    // The new lamps have not been painted by any reading yet, so a failed poll must not keep their
    // colours.
    gate_.Drop();
}

void StatusLamps::ShowUnknown()
{
    for (const LampBit& l : lamps_)
        l.lamp->setBrushColor(BgrColor(colours_.unknown));
    gate_.Drop();
}

bool StatusLamps::Poll()
{
    const int port = ExchangePort(unit_, exchange_.getPort);
    std::optional<ReplyBytes> block;
    std::vector<std::uint8_t> reply(exchange_.getRequest.size() + exchange_.blockSize + kLampReplySlack, 0);
    // Read once, so the request and the gate's mark below name the same address.
    const std::string ip = unit_.GetIp();
    if (port >= 0) {
        const std::vector<std::uint8_t>& request = exchange_.getRequest;
        const int n = UdpRequestBuf(ip, port, request.data(), static_cast<int>(request.size()), reply.data(),
                                    static_cast<int>(reply.size()), exchange_.getTimeoutMs);
        block = PolledBlock(Received(reply.data(), n), exchange_);
    }
    // No usable port and a refused reply both end here.
    if (!block) {
        // Another unit's reading is no reading of this one.
        if (!colours_.failedPollKeeps || !gate_.Held())
            ShowUnknown();
        return false;
    }
    for (const LampBit& l : lamps_) {
        // With a byte of 0x02, bit 0 paints off, while bit 1 and kAnyBit paint on. A block that
        // ends before the lamp's byte leaves that lamp unknown.
        if (l.byte < block->size())
            SetLampColor(l.lamp, l.bit == LampBit::kAnyBit ? (*block)[l.byte] != 0 : ((*block)[l.byte] >> l.bit) & 1,
                         colours_.on, colours_.off);
        else
            l.lamp->setBrushColor(BgrColor(colours_.unknown));
    }
    gate_.Read(ip);
    return true;
}

}  // namespace vek
