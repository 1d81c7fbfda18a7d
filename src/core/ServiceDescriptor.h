#pragma once
// The DVB service_descriptor (tag, length, service_type, provider name,
// service name) as the ISDB-T frame keeps it.
#include <cstdint>
#include <span>

namespace vek {

struct ServiceDescriptorRecord {
    std::uint8_t tag = 0x48;
    std::uint8_t serviceType = 0;
    char providerName[256] = {};  // NUL-terminated
    char serviceName[256] = {};   // NUL-terminated
};

// Reads tag, service_type and both names (the length byte is not trusted:
// each name carries its own length). Returns the position after the service
// name, or -1, with the record unchanged, when a name runs past the bytes.
int ParseServiceDescriptor(ServiceDescriptorRecord& record, std::span<const std::uint8_t> bytes);

// Writes the descriptor with descriptor_length = P + N + 3. Returns the
// position after the last byte, or -1 (nothing usable written) when the names
// together are too long for the length byte or out is too small.
int BuildServiceDescriptor(const ServiceDescriptorRecord& record, std::span<std::uint8_t> out);

}  // namespace vek
