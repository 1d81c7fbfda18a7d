/*
 * Packs a CA list into its TLV and sends it behind a short header in one UDP request. Both public
 * senders share one helper and differ only in the zero bytes placed between the length field and
 * the TLV.
 */
#include "core/CaList.h"

#include "core/DeviceLink.h"
#include "core/ProgramListCodecs.h"

#include <array>

namespace vek {

int PackCaListTlv(const CaSystemList& list, ByteWriter& out)
{
    const std::size_t size = 2 + 4 * std::size_t{list.count};
    // 63 entries make 252, which fits the length byte, while 64 would make 256 and wrap to 0.
    // Checking the room here as well means the writes below cannot fail halfway.
    if (list.count > kMaxSentCaEntries || out.remaining() < size)
        return 0;
    out.u8(ProgramTlv::kCaList);
    out.u8(static_cast<std::uint8_t>(4 * list.count));
    for (std::size_t i = 0; i < list.count; ++i) {
        out.u16be(list.caSystemId[i]);
        out.u16be(list.caPid[i]);
    }
    return static_cast<int>(size);
}

namespace {

// b0 b1 b2 b3, the TLV length, `pad` zero bytes, then the TLV.
int SendCaListBehind(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, const std::string& ip, int port,
                     std::uint8_t b3, const CaSystemList& list, int timeoutMs, std::size_t pad)
{
    const std::size_t header = 6 + pad;
    // The largest request is 8 header bytes plus a 254-byte TLV, 262 in all.
    std::array<std::uint8_t, 1024> buf{};
    ByteWriter w(buf.data(), buf.size());
    w.u8(b0);
    w.u8(b1);
    w.u8(b2);
    w.u8(b3);
    w.skip(2);  // the TLV length, once it is known
    w.fill(0, pad);
    const int tlv = PackCaListTlv(list, w);
    if (tlv == 0)
        return -1;
    // Goes back to the two skipped bytes. The length covers the TLV alone, not the padding: two
    // entries give 10, and with pad 2 the request is 18 bytes long.
    w.seek(4);
    w.u16be(static_cast<std::uint16_t>(tlv));
    return UdpRequest(ip, port, buf.data(), static_cast<int>(buf.size()), static_cast<int>(header) + tlv,
                      timeoutMs);
}

}  // namespace

int SendCaList(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, const std::string& ip, int port,
               std::uint8_t b3, const CaSystemList& list, int timeoutMs)
{
    return SendCaListBehind(b0, b1, b2, ip, port, b3, list, timeoutMs, 0);
}

int SendCaListHead8(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, const std::string& ip, int port,
                    std::uint8_t b3, const CaSystemList& list, int timeoutMs)
{
    return SendCaListBehind(b0, b1, b2, ip, port, b3, list, timeoutMs, 2);
}

}  // namespace vek
