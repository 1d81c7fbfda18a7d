/*
 * Builds node records and converts them to and from their fixed-size file form. Decoding passes
 * its texts through the same setters as the factories, so a record made here fits its fields when
 * encoded.
 */
#include "shell/tree/DevNodeRecord.h"

namespace vek {

DevNodeRecord DevNodeRecord::FreqPoint(const std::string& name)
{
    DevNodeRecord r;
    r.kind = kFreqPoint;
    r.setName(name);
    return r;
}

DevNodeRecord DevNodeRecord::Unit(std::uint8_t kind, const std::string& name,
                                  const std::string& ip, std::int32_t port)
{
    DevNodeRecord r;
    r.kind = kind;
    r.setName(name);
    r.setIp(ip);
    r.port = port;
    return r;
}

void DevNodeRecord::setName(const std::string& text) { name = CutToField(text, kMaxName); }

void DevNodeRecord::setIp(const std::string& text) { ip = CutToField(text, kMaxIp); }

DevNodeRecord DevNodeRecord::decode(ByteReader& in)
{
    DevNodeRecord r;
    // No kind is refused here, not even kEndOfList; DecodeDevTree tests for that after the call.
    r.kind = in.u8();
    r.setName(in.fixedText(kNameField));
    r.setIp(in.fixedText(kIpField));
    r.port = static_cast<std::int32_t>(in.u32le());
    r.childCount = static_cast<std::int32_t>(in.u32le());
    return r;
}

void DevNodeRecord::encode(ByteWriter& out) const
{
    // Must keep decode's order: 1 + 256 + 19 + 4 + 4 = 284 bytes.
    out.u8(kind);
    out.fixedText(name, kNameField);
    out.fixedText(ip, kIpField);
    out.u32le(static_cast<std::uint32_t>(port));
    out.u32le(static_cast<std::uint32_t>(childCount));
}

}  // namespace vek
