/*
 * Checks the byte layout of the service and CA descriptors. A service record is built into a
 * caller's buffer and parsed back, while the CA functions edit a TTSDescItem in place and read its
 * fields again. In both, a refused call must leave the earlier contents as they were.
 */
#include "core/CaDescriptor.h"
#include "core/ServiceDescriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vek;

namespace {

ServiceDescriptorRecord Service(const std::string& provider, const std::string& service)
{
    // The copy length comes from the string and includes its closing zero, so a name must fit its
    // field with that zero.
    ServiceDescriptorRecord r;
    r.tag = 0x48;
    r.serviceType = 1;
    std::memcpy(r.providerName, provider.c_str(), provider.size() + 1);
    std::memcpy(r.serviceName, service.c_str(), service.size() + 1);
    return r;
}

}  // namespace

TEST(ServiceDescriptor, BuildsAndReadsBackTheBytes)
{
    std::vector<std::uint8_t> out(64, 0xEE);
    ASSERT_EQ(BuildServiceDescriptor(Service("ABC", "TV1"), out), 11);
    // The second byte counts what follows it: one type byte, then each name with its own length
    // byte, 1 + 4 + 4 = 9.
    const std::vector<std::uint8_t> expected = {0x48, 0x09, 0x01, 0x03, 'A', 'B', 'C', 0x03, 'T', 'V', '1'};
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 11), expected);

    ServiceDescriptorRecord back;
    EXPECT_EQ(ParseServiceDescriptor(back, expected), 11);
    EXPECT_EQ(back.tag, 0x48);
    EXPECT_EQ(back.serviceType, 1);
    EXPECT_STREQ(back.providerName, "ABC");
    EXPECT_STREQ(back.serviceName, "TV1");
}

TEST(ServiceDescriptor, RefusesWhatDoesNotFit)
{
    // Names too long together for the length byte.
    std::vector<std::uint8_t> out(600);
    // Type and two length bytes add 3 to the names: 200 + 53 + 3 = 256 is one too many, while 52
    // gives 255 and 257 bytes in total.
    EXPECT_EQ(BuildServiceDescriptor(Service(std::string(200, 'P'), std::string(53, 'S')), out), -1);
    EXPECT_EQ(BuildServiceDescriptor(Service(std::string(200, 'P'), std::string(52, 'S')), out), 257);
    // An output buffer too small.
    std::vector<std::uint8_t> small(10);
    EXPECT_EQ(BuildServiceDescriptor(Service("ABC", "TV1"), small), -1);

    // A name that runs past the bytes leaves the record as it was.
    ServiceDescriptorRecord record = Service("OLD", "KEEP");
    // The second name announces five bytes but only two follow. The first one is complete, yet it
    // must not reach the record either.
    const std::vector<std::uint8_t> cut = {0x48, 0x09, 0x01, 0x03, 'A', 'B', 'C', 0x05, 'T', 'V'};
    EXPECT_EQ(ParseServiceDescriptor(record, cut), -1);
    EXPECT_STREQ(record.providerName, "OLD");
    EXPECT_STREQ(record.serviceName, "KEEP");
}

TEST(CaDescriptor, FieldsKeepTheReservedBitsAndLimitThePrivateData)
{
    TTSDescItem item;
    // The top three bits of 0xE1 are reserved and the other five begin the PID. Setting 0x0100
    // over 0x0123 therefore keeps 0xE1 and changes only the low byte to 0.
    item.data[2] = 0xE1;
    item.data[3] = 0x23;
    const std::uint8_t priv[] = {0xAB, 0xC0};
    ASSERT_TRUE(SetCaFields(item, 0x09, 0x0B00, 0x0100, priv));
    EXPECT_EQ(item.length, 6);
    const std::uint8_t expected[] = {0x0B, 0x00, 0xE1, 0x00, 0xAB, 0xC0};
    EXPECT_EQ(0, std::memcmp(item.data, expected, sizeof expected));
    EXPECT_EQ(CaPidOf(item), 0x0100);
    EXPECT_EQ(CaSystemIdOf(item), 0x0B00);

    TTSDescItem fresh;
    ASSERT_TRUE(SetCaFields(fresh, 0x09, 0, 0x0100, {}));
    EXPECT_EQ(fresh.data[2], 0x01);
    EXPECT_EQ(fresh.data[3], 0x00);
    EXPECT_EQ(fresh.length, 4);

    // 251 private bytes make length 255; one more would wrap the length byte.
    const std::vector<std::uint8_t> most(kMaxCaPrivateData, 0x55);
    ASSERT_TRUE(SetCaFields(fresh, 0x09, 1, 2, most));
    EXPECT_EQ(fresh.length, 255);
    EXPECT_EQ(CaPrivateDataOf(fresh).size(), 251u);
    const std::vector<std::uint8_t> tooMany(kMaxCaPrivateData + 1, 0x66);
    EXPECT_FALSE(SetCaFields(fresh, 0x0A, 3, 4, tooMany));
    EXPECT_EQ(fresh.tag, 0x09);
    EXPECT_EQ(fresh.length, 255);
    EXPECT_EQ(fresh.data[4], 0x55);
}
