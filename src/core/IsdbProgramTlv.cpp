#include "core/IsdbProgramTlv.h"

#include "core/ServiceDescriptor.h"

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

constexpr std::uint16_t kTlvProgram = 0x81;
constexpr std::uint16_t kTlvPlacement = 0x82;
constexpr std::uint16_t kTlvService = 0x83;
constexpr std::uint16_t kTlvStreams = 0x84;
constexpr std::uint16_t kTlvStream = 0x70;
constexpr std::size_t kTlvProgramValue = 12;
constexpr std::size_t kTlvStreamItem = 10;

struct TlvElement {
    std::uint16_t tag;
    ReplyBytes value;
};

// Copies a name whole into a fixed field, zeros behind it. The source ends at
// its first NUL or fills its field. A record's field may be filled to its
// last byte (its readers stop there); a descriptor's text keeps its
// terminator. A name that does not fit is refused: a cut name would go back
// to the unit with the next Modify.
enum class NameField { MayFill, Terminated };

template <std::size_t To, std::size_t From>
bool CopyNameWhole(char (&to)[To], const char (&from)[From], NameField field)
{
    const std::size_t length = ::strnlen(from, From);
    if (length > (field == NameField::MayFill ? To : To - 1))
        return false;
    std::memcpy(to, from, length);
    std::memset(to + length, 0, To - length);
    return true;
}

// The next element inside `in`; nullopt when its value runs past the end.
std::optional<TlvElement> NextTlvElement(ByteReader& in)
{
    const std::uint16_t tag = in.u16le();
    const std::uint32_t length = in.u32le();
    if (!in.ok() || !in.has(length))
        return std::nullopt;
    return TlvElement{tag, in.view(length)};
}

bool ReadTlvStreams(ReplyBytes value, IsdbProgramRecord& r)
{
    ByteReader items(value);
    while (items.remaining() > 0) {
        const std::uint32_t itemLength = items.u32le();
        if (!items.ok() || !items.has(itemLength))
            return false;
        ByteReader item(items.view(itemLength));
        while (item.remaining() > 0) {
            const auto element = NextTlvElement(item);
            if (!element)
                return false;
            if (element->tag != kTlvStream)
                continue;  // 0x71 and unknown tags carry nothing the record keeps
            if (element->value.size() < 4 || r.streamCount >= kMaxStreams)
                return false;
            r.streamTypes[r.streamCount] = element->value[0];
            r.streamPids[r.streamCount] = static_cast<std::uint16_t>(element->value[2] | element->value[3] << 8);
            ++r.streamCount;
        }
    }
    return true;
}

bool ReadTlvElement(const TlvElement& e, IsdbProgramRecord& r)
{
    switch (e.tag) {
    case kTlvProgram: {
        ByteReader v(e.value);
        r.programNumber = v.u16le();
        r.pmtPid = v.u16le();
        r.pcrPid = v.u16le();
        return v.ok();
    }
    case kTlvPlacement:
        // The two bytes whatever length the element states.
        if (e.value.size() < 2)
            return false;
        r.scrambled = e.value[0];
        r.outputSelection = e.value[1];
        return true;
    case kTlvService: {
        ServiceDescriptorRecord service;
        if (ParseServiceDescriptor(service, e.value) < 0)
            return false;
        r.serviceType = service.serviceType;
        return CopyNameWhole(r.serviceProvider, service.providerName, NameField::MayFill) &&
               CopyNameWhole(r.name, service.serviceName, NameField::MayFill);
    }
    case kTlvStreams: return ReadTlvStreams(e.value, r);
    default: return true;  // skipped by its stated length
    }
}

}  // namespace

std::optional<DecodedIsdbProgram> DecodeIsdbProgramTlv(ReplyBytes bytes)
{
    ByteReader in(bytes);
    const std::uint32_t total = in.u32le();
    if (!in.ok() || !in.has(total))
        return std::nullopt;
    ByteReader elements(in.view(total));
    DecodedIsdbProgram out{};
    while (elements.remaining() > 0) {
        const auto element = NextTlvElement(elements);
        if (!element || !ReadTlvElement(*element, out.record))
            return std::nullopt;
    }
    out.size = 4 + total;
    return out;
}

std::vector<std::uint8_t> EncodeIsdbProgramTlv(const IsdbProgramRecord& r)
{
    ServiceDescriptorRecord service;
    service.serviceType = r.serviceType;
    if (!CopyNameWhole(service.providerName, r.serviceProvider, NameField::Terminated) ||
        !CopyNameWhole(service.serviceName, r.name, NameField::Terminated))
        return {};
    std::uint8_t descriptor[2 + 255];
    const int serviceSize = BuildServiceDescriptor(service, descriptor);
    if (serviceSize < 0)
        return {};

    ByteBuilder body;
    body.u16le(kTlvProgram);
    body.u32le(kTlvProgramValue);
    body.u16le(static_cast<std::uint16_t>(r.programNumber));
    body.u16le(r.pmtPid);
    body.u16le(r.pcrPid);
    body.fill(0, kTlvProgramValue - 6);
    body.u16le(kTlvService);
    body.u32le(static_cast<std::uint32_t>(serviceSize));
    body.bytes(descriptor, static_cast<std::size_t>(serviceSize));
    const std::size_t streams = std::min<std::size_t>(r.streamCount, kMaxStreams);
    body.u16le(kTlvStreams);
    body.u32le(static_cast<std::uint32_t>(streams * (4 + kTlvStreamItem)));
    for (std::size_t i = 0; i < streams; ++i) {
        body.u32le(kTlvStreamItem);
        body.u16le(kTlvStream);
        body.u32le(4);
        body.u8(r.streamTypes[i]);
        body.u8(0);
        body.u16le(r.streamPids[i]);
    }
    ByteBuilder out;
    out.u32le(static_cast<std::uint32_t>(body.size()));
    out.bytes(body.data().data(), body.size());
    return out.take();
}

}  // namespace vek
