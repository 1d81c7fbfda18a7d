/*
 * Checks a map keyed by 32-bit numbers and a byte buffer. Pairs keep the order of their Add calls
 * and lookups take the first match, so a repeated key is stored but stays hidden. Find reports
 * through a bool and an out parameter, FindValue through a pointer to the stored value.
 */
#include "core/SmallContainers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vek;

TEST(TMapLongToPtr, FirstPairOfAKeyWins)
{
    int first = 1, second = 2, other = 3;
    TMapLongToPtr<int*> map;
    map.Add(0x0100007F, &first);
    map.Add(0x0200007F, &other);
    map.Add(0x0100007F, &second);  // no check for an existing key

    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(map.IndexOf(0x0100007F), 0);
    EXPECT_EQ(map.IndexOf(0x0200007F), 1);
    int* found = nullptr;
    ASSERT_TRUE(map.Find(0x0100007F, found));
    EXPECT_EQ(found, &first);
}

TEST(TMapLongToPtr, AbsentKeys)
{
    int value = 5;
    int* out = &value;
    TMapLongToPtr<int*> map;
    EXPECT_FALSE(map.Find(7, out));
    EXPECT_EQ(out, &value);  // left alone
    EXPECT_EQ(map.IndexOf(7), -1);

    map.Add(7, nullptr);
    map.Add(8, &value);
    map.Clear();
    // Key 0 was not added; it is probed so that a cleared slot read as zero would show up as a
    // false match.
    for (std::uint32_t key : {7u, 8u, 0u})
        EXPECT_EQ(map.IndexOf(key), -1);
    EXPECT_EQ(map.FindValue(8), nullptr);
}

TEST(TMapLongToPtr, OwnedValuesChangeInPlace)
{
    TMapLongToPtr<std::vector<std::uint16_t>> map;
    map.Add(9, {});
    map.FindValue(9)->push_back(14);
    std::vector<std::uint16_t> codes;
    ASSERT_TRUE(map.Find(9, codes));
    EXPECT_EQ(codes, std::vector<std::uint16_t>{14});
}

TEST(TU8Arr, ZeroFilledBufferOfTheGivenSize)
{
    TU8Arr buffer(65536);
    ASSERT_EQ(buffer.size(), 65536u);
    for (auto b : buffer.bytes())
        ASSERT_EQ(b, 0);
    buffer.data()[0] = 0x47;
    const TU8Arr copy = buffer;
    buffer.data()[0] = 0;
    EXPECT_EQ(copy.data()[0], 0x47);  // a copy owns its own bytes
}
