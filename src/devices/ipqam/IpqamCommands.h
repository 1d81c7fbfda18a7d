#pragma once
// The exchanges of the IPQAM frame and card pages with the unit. Each sends
// one request through the unit's IpqamDevice and hands the reply to its
// decoder in IpqamReplies.h; none shows a message.
#include "devices/ipqam/IpqamReplies.h"

#include <optional>

namespace vek {

class IpqamDevice;

// The PSI/SI editor's kind for every IPQAM unit, from the frame or a card.
constexpr int kPsiEditorKind = 3;

// 47 t 1B; a failed or short reply reads as the full layout.
CardLayout QueryCardLayout(const IpqamDevice& device, int typeCode, int timeoutMs);

std::optional<ServiceAddress> ReadServiceAddress(const IpqamDevice& device, int typeCode);
// True when the unit answered (what it answered is not examined).
bool WriteServiceAddress(const IpqamDevice& device, int typeCode, const ServiceAddress& address);

std::optional<std::uint32_t> ReadGateway(const IpqamDevice& device, int typeCode, int card);
bool WriteGateway(const IpqamDevice& device, int typeCode, int card, std::uint32_t gateway);

// 47 0F: whether the identity names typeCode, its two bytes taken in order.
bool IdentityNamesType(const std::string& ip, int port, int typeCode, ByteOrder order);

}  // namespace vek
