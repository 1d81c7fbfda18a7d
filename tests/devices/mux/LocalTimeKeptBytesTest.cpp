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

#include <algorithm>
#include <cstring>

using namespace vek;
using namespace vek::test;

namespace local_time_kept_bytes {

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

// The unit holds the one entry given and takes every write.
void HoldOneEntry(FakeDevice& dev, const Bytes& held)
{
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
}

TEST(LocalTimeKeptBytes, AnUntouchedSetWritesTheEntryAsTheUnitGaveIt)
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
        HoldOneEntry(dev, held);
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

// An entry added on the page has no bytes of the unit's: past its rows it
// writes zeros, whatever the unit's other entries keep there.
TEST(LocalTimeKeptBytes, AnEntryAddedOnThePageWritesZerosPastItsRows)
{
    const Bytes held = EntryWithSlots(0x5A);
    FakeDevice dev;
    HoldOneEntry(dev, held);
    FixedUnitAddress address{dev.ip(), dev.port()};
    DialogScript dialogs;
    TfmLocal_time_offse_frame frame;
    frame.SetUnit(&address, 0);
    frame.timeoutMs = kAnsweredWaitMs;
    frame.btnNit1Get->click();
    ASSERT_TRUE(dialogs.messageTexts().isEmpty());
    dialogs.acceptModal();
    frame.btnAdd->click();
    ASSERT_EQ(frame.lvNit->topLevelItemCount(), 2);
    dev.clearReceived();
    frame.btnNit1Set->click();
    ASSERT_TRUE(dev.waitForRequestsWith({0x47, 0x89, 0x2D}, 2, std::chrono::seconds(5)));
    const auto sent = dev.received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(Bytes(sent[0].bytes.begin() + 6, sent[0].bytes.end()) == held) << "the unit's entry as it gave it";
    const Bytes added(sent[1].bytes.begin() + 6, sent[1].bytes.end());
    ASSERT_EQ(added.size(), kLocalTimeOffsetEntrySize);
    EXPECT_EQ(added[3], 0) << "no rows";
    EXPECT_EQ(std::count(added.begin() + 4, added.end(), 0), std::ptrdiff_t(kLocalTimeOffsetEntrySize - 4));
}

}  // namespace local_time_kept_bytes
