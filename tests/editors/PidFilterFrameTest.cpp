/*
 * Feeds packed tables to the PID filter frame, reads or clicks its check list and packs the table
 * again. The packed form is a count byte, a zero byte and three bytes per entry: a flag byte whose
 * top bit is the check, then the PID with its high byte first.
 */
#include "editors/TfrPidFilter.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace vek;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes Pack(TfrPidFilter& frame, int expectedCount)
{
    std::array<std::uint8_t, CPidFilterTable::kMaxPackedBytes> out{};
    // Starts below zero so that a PackTable that never sets the length gives an empty result
    // instead of unwritten zeros.
    int length = -1;
    EXPECT_EQ(frame.PackTable(out, length), expectedCount);
    return Bytes(out.begin(), out.begin() + std::max(length, 0));
}

}  // namespace

TEST(PidFilterFrame, CaptionsFromTheCatalog)
{
    TfrPidFilter frame;
    EXPECT_EQ(frame.lblTitle->text(), "PID Filter Table");
    EXPECT_EQ(frame.btnGetPidFilterTable->text(), "Refresh");
    EXPECT_EQ(frame.btnWritePidFilterTable->text(), "Setting");
    EXPECT_TRUE(frame.btnWritePidFilterTable->isDefault());
}

TEST(PidFilterFrame, ShowsOneCheckLinePerDescriptor)
{
    TfrPidFilter frame;
    frame.ShowTable(Bytes{0x03, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x01, 0x80, 0x01, 0x00});
    ASSERT_EQ(frame.cklbPidFilter->count(), 3);
    EXPECT_EQ(frame.cklbPidFilter->item(0)->text(), "PAT");
    EXPECT_EQ(frame.cklbPidFilter->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(frame.cklbPidFilter->item(1)->text(), "CAT");
    EXPECT_EQ(frame.cklbPidFilter->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(frame.cklbPidFilter->item(2)->text(), "PMT:0x0100");
}

TEST(PidFilterFrame, PackTakesTheChecksAndKeepsTheOtherFlagBits)
{
    const Bytes shown{0x02, 0x00, 0x85, 0x00, 0x10, 0x03, 0x00, 0x11};
    TfrPidFilter frame;
    frame.ShowTable(shown);
    EXPECT_EQ(Pack(frame, 2), shown);  // round trip unchanged

    // A check sets the top bit alone, so the flag byte 0x03 becomes 0x83.
    frame.cklbPidFilter->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(Pack(frame, 2), (Bytes{0x02, 0x00, 0x85, 0x00, 0x10, 0x83, 0x00, 0x11}));

    // Clearing works the same way: 0x85 goes to 0x05 and 0x83 back to 0x03.
    frame.btnUnselectall->click();
    EXPECT_EQ(Pack(frame, 2), (Bytes{0x02, 0x00, 0x05, 0x00, 0x10, 0x03, 0x00, 0x11}));
}

TEST(PidFilterFrame, EmptyTablePacksTwoBytes)
{
    TfrPidFilter frame;
    EXPECT_EQ(Pack(frame, 0), (Bytes{0x00, 0x00}));
}

TEST(PidFilterFrame, EachFramePacksItsOwnTable)
{
    TfrPidFilter first;
    TfrPidFilter second;
    first.ShowTable(Bytes{0x01, 0x00, 0x80, 0x00, 0x12});
    // Shown after the first frame's table, so a table shared between frames would come out below.
    second.ShowTable(Bytes{0x02, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x11});
    EXPECT_EQ(Pack(first, 1), (Bytes{0x01, 0x00, 0x80, 0x00, 0x12}));
}

TEST(PidFilterFrame, ShortOutputWritesNothing)
{
    TfrPidFilter frame;
    frame.ShowTable(Bytes{0x01, 0x00, 0x80, 0x00, 0x12});
    // One byte short: the single entry needs 2 + 3 = 5.
    std::array<std::uint8_t, 4> out{};
    int length = 99;
    EXPECT_EQ(frame.PackTable(out, length), -1);
    EXPECT_EQ(length, 99);
}
