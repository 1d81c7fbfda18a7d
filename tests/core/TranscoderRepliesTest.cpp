// The transcoders' program list: names up to their first zero, and the
// scrambled byte read as any non-zero value.
#include "core/TranscoderReplies.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vek;

TEST(TranscoderPrograms, AnyNonZeroScrambledByteIsScrambled)
{
    const struct {
        std::uint8_t listed;
        bool scrambled;
    } cases[] = {{0x00, false}, {0x01, true}, {0x80, true}, {0xFF, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.listed));
        std::vector<std::uint8_t> reply(kTranscoderListHeader + kTranscoderEntrySize, 0);
        std::memcpy(reply.data() + kTranscoderListHeader + 2, "News", 4);
        reply[kTranscoderListHeader + 34] = c.listed;
        const std::vector<TranscoderProgramEntry> entries = DecodeTranscoderPrograms(reply);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, "News");
        EXPECT_EQ(entries[0].scrambled, c.scrambled);
    }
}
