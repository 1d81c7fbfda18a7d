/*
 * Converts between descriptor bytes and a record with two fixed name buffers. Parsing fills a
 * local record and hands it over only after both names were read, while building measures the
 * names first because their lengths decide the length byte.
 */
#include "core/ServiceDescriptor.h"

#include "core/ByteCursor.h"

#include <cstring>

namespace vek {
namespace {

// Stops at 255, so the result fits a one-byte length even if the array holds no NUL.
std::size_t NameLength(const char (&name)[256]) { return ::strnlen(name, sizeof name - 1); }

bool ReadName(ByteReader& in, char (&name)[256])
{
    const std::uint8_t length = in.u8();
    const auto text = in.view(length);
    if (!in.ok())
        return false;
    // The length came from one byte, so at most 255 characters are copied and the last element is
    // left for the NUL.
    std::memcpy(name, text.data(), text.size());
    name[text.size()] = '\0';
    return true;
}

}  // namespace

int ParseServiceDescriptor(ServiceDescriptorRecord& record, std::span<const std::uint8_t> bytes)
{
    ServiceDescriptorRecord read;
    ByteReader in(bytes);
    read.tag = in.u8();
    in.skip(1);  // descriptor_length
    read.serviceType = in.u8();
    if (!ReadName(in, read.providerName) || !ReadName(in, read.serviceName))
        return -1;
    record = read;
    return static_cast<int>(in.pos());
}

int BuildServiceDescriptor(const ServiceDescriptorRecord& record, std::span<std::uint8_t> out)
{
    const std::size_t p = NameLength(record.providerName);
    const std::size_t n = NameLength(record.serviceName);
    // The 3 stands for the service type and the two name lengths. Names of 3 and 5 characters give
    // a length byte of 11 and 13 bytes in all; together they may have 252 characters.
    if (p + n + 3 > 0xFF)
        return -1;
    ByteWriter w(out);
    w.u8(record.tag);
    w.u8(static_cast<std::uint8_t>(p + n + 3));
    w.u8(record.serviceType);
    w.u8(static_cast<std::uint8_t>(p));
    w.bytes(record.providerName, p);
    w.u8(static_cast<std::uint8_t>(n));
    w.bytes(record.serviceName, n);
    return w.ok() ? static_cast<int>(w.pos()) : -1;
}

}  // namespace vek
