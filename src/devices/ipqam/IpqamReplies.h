#pragma once
// Requests and replies of the IPQAM frames and card pages that carry more
// than a header: the card layout, the service address and the gateway.
// Decoders are pure functions over the bytes received.
#include "core/ByteCursor.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vek {

// The payload of the layout reply 47 t 1B.
inline constexpr int kCardLayoutBlockSize = 256;

enum class CardLayout { ThreeCard, OneCard, Full };

// Three cards of two QAM groups, one card of two groups, or anything else.
CardLayout ClassifyCardLayout(ReplyBytes block);

struct ServiceAddress {
    std::uint32_t ip = 0;    // a.b.c.d as a << 24 | ... | d
    std::uint32_t mask = 0;
};

// 47 t 18: both words behind the 3-byte header, least significant byte
// first; nothing unless the reply carries both.
std::optional<ServiceAddress> DecodeServiceAddressReply(ReplyBytes reply);
// 47 t 19 ip mask, 11 bytes.
std::vector<std::uint8_t> EncodeServiceAddressSet(int typeCode, const ServiceAddress& address);

// 47 t 20 card: the gateway behind the 4-byte header, in dotted order;
// nothing unless the reply carries it.
std::optional<std::uint32_t> DecodeGatewayReply(ReplyBytes reply);
// 47 t 21 card gateway, 8 bytes.
std::vector<std::uint8_t> EncodeGatewaySet(int typeCode, int card, std::uint32_t gateway);

}  // namespace vek
