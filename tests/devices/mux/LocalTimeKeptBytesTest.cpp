// The ISDB-T remultiplexer's local-time-offset entries: an untouched Set
// writes each entry exactly as the unit gave it, the row slots past the
// entry's row count included.
#include "core/LocalTimeOffsetEntryCodec.h"
#include "devices/mux/TfmLocal_time_offse_frame.h"
#include "frames/UnitAddress.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

using namespace vek;
using namespace vek::test;

namespace review_local_time {

// One entry of one row (JPN, row count 1), its unused row slots filled with
// fill: what a unit keeps there after its list had more rows.
Bytes EntryWithSlots(std::uint8_t fill)
{
    LocalTimeOffsetEntry entry;
    std::memcpy(entry.countryCode, "JPN", 3);
    entry.rowCount = 1;
    entry.rows[0].countryRegionId = 1;
    entry.rows[0].localTimeOffset = 0x0900;
    const auto encoded = EncodeLocalTimeOffsetEntry(entry);
    Bytes bytes(encoded.begin(), encoded.end());
    std::fill(bytes.begin() + 4 + 8, bytes.end(), fill);
    return bytes;
}

TEST(ReviewLocalTimeKeptBytes, AnUntouchedSetWritesTheEntryAsTheUnitGaveIt)
{
    struct Case {
        const char* what;
        std::uint8_t fill;
    };
    const Case cases[] = {
        {"unused row slots of zeros (control)", 0x00},
        {"unused row slots holding an earlier row", 0x5A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes held = EntryWithSlots(c.fill);
        FakeDevice dev;
        dev.onPrefix({0x47, 0x89, 0x2C, 0x00}, [held](const Bytes& r) -> std::vector<FakeDevice::Reply> {
            Bytes reply(r.begin(), r.begin() + 5);
            if (r[4] != 0) {
                reply[4] = 0xFF;
                return {{reply, {}, {}}};
            }
            reply.push_back(1);
            reply.insert(reply.end(), held.begin(), held.end());
            return {{reply, {}, {}}};
        });
        dev.onPrefix({0x47, 0x89, 0x2D, 0x00}, FakeDevice::EchoHead(6));
        FixedUnitAddress address{dev.ip(), dev.port()};
        DialogScript dialogs;
        TfmLocal_time_offse_frame frame;
        frame.SetUnit(&address, 0);
        frame.timeoutMs = kAnsweredWaitMs;
        frame.btnNit1Get->click();
        ASSERT_TRUE(dialogs.messageTexts().isEmpty());
        dev.clearReceived();
        frame.btnNit1Set->click();
        ASSERT_TRUE(dev.waitForRequestsWith({0x47, 0x89, 0x2D}, 1, std::chrono::seconds(5)));
        const auto sent = dev.received();
        ASSERT_EQ(sent.size(), 1u);
        const Bytes written(sent[0].bytes.begin() + 6, sent[0].bytes.end());
        EXPECT_TRUE(written == held) << "the entry written differs from the unit's from byte "
                                     << std::mismatch(written.begin(), written.end(), held.begin(), held.end()).first -
                                            written.begin();
    }
}

}  // namespace review_local_time
