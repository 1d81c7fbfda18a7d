// Service descriptors. Rules: a refused descriptor leaves the record as it
// was; one read never reads past the bytes, and writes again to the same
// bytes up to its length byte, which the reader does not trust.
#include "FuzzSupport.h"
#include "core/ServiceDescriptor.h"

#include <cstring>
#include <vector>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    ServiceDescriptorRecord record;
    std::strcpy(record.providerName, "before");
    const ServiceDescriptorRecord before = record;
    const int end = ParseServiceDescriptor(record, {data, size});
    if (end < 0) {
        FUZZ_CHECK(std::memcmp(&record, &before, sizeof record) == 0);
        return 0;
    }
    FUZZ_CHECK(static_cast<std::size_t>(end) <= size);

    std::vector<std::uint8_t> out(600);
    const int written = BuildServiceDescriptor(record, out);
    const std::size_t p = std::strlen(record.providerName);
    const std::size_t n = std::strlen(record.serviceName);
    if (written < 0) {
        FUZZ_CHECK(p + n + 3 > 0xFF);
        return 0;
    }
    FUZZ_CHECK(static_cast<std::size_t>(written) == p + n + 5);
    ServiceDescriptorRecord back;
    FUZZ_CHECK(ParseServiceDescriptor(back, {out.data(), static_cast<std::size_t>(written)}) == written);
    FUZZ_CHECK(std::strcmp(back.providerName, record.providerName) == 0);
    FUZZ_CHECK(std::strcmp(back.serviceName, record.serviceName) == 0);
    return 0;
}
