// The HD decoder's ISDB PID pass list and ISDB NIT against its emulated unit:
// the list read item by item with requests of their own index and written
// after the opening datagram; the NIT read and written in pieces.
#include "devices/encoder/TfmD78.h"

#include "devices/encoder/TfmD78Nit.h"
#include "editors/TransparentTransmitList.h"
#include "SptsEncoderFixture.h"
#include "support/RequestsSent.h"
#include "support/emulator/DecoderUnitD78.h"
#include "support/qt/DialogScript.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace vek;
using namespace vek::test;

namespace {

const Bytes kIsdbPidPassRead{0x47, 0x78, 0x58, 0x00};
const Bytes kIsdbPidPassWrite{0x47, 0x78, 0x58, 0x01};

class D78IsdbListTabsTest : public ::testing::Test {
protected:
    D78IsdbListTabsTest()
    {
        selection.selectUnit(TfmD78::kTreeKind, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
    }
    ~D78IsdbListTabsTest() override { GetDevMange().Remove(unit.ip(), TfmD78::kTreeKind); }

    std::vector<Bytes> sentWith(const Bytes& head) { return RequestsSentWith(unit, head); }

    HeadEndUnit unit{DecoderUnits::D78()};
    SelectionDouble selection;
    DialogScript dialogs;
    TfmD78 frame{nullptr};
    TfmIsdbTransparentTransmit& list = *frame.fmIsdbTransparentTransmit1;
};

TEST_F(D78IsdbListTabsTest, GetAsksEachIndexAnewAndListsTheItems)
{
    EXPECT_FALSE(list.btnSetTransparentTransmitTable->isEnabled());
    list.btnGetTransparentTransmitTable->click();
    const std::vector<Bytes> reads = sentWith(kIsdbPidPassRead);
    ASSERT_EQ(reads.size(), 3u);
    for (std::size_t i = 0; i < reads.size(); ++i)
        EXPECT_EQ(reads[i], (Bytes{0x47, 0x78, 0x58, 0x00, std::uint8_t(i), 0, 0, 0}));
    ASSERT_EQ(list.lvTransparentTransmit->topLevelItemCount(), 2);
    const QTreeWidgetItem* second = list.lvTransparentTransmit->topLevelItem(1);
    EXPECT_EQ(second->text(0), "0x0002");
    EXPECT_EQ(second->text(1), "B");
    EXPECT_EQ(second->text(3), "0x0200");
    EXPECT_EQ(second->text(4), "0x0210");
    EXPECT_TRUE(list.btnSetTransparentTransmitTable->isEnabled());
}

TEST_F(D78IsdbListTabsTest, SetWritesTheRowsBehindTheOpeningDatagramAndZeroRowsOnlyThat)
{
    list.btnGetTransparentTransmitTable->click();
    unit.device().clearReceived();
    list.btnSetTransparentTransmitTable->click();
    std::vector<Bytes> writes = sentWith(kIsdbPidPassWrite);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0], (Bytes{0x47, 0x78, 0x58, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(writes[2], (Bytes{0x47, 0x78, 0x58, 0x01, 1, 0, 0, 0, 1, 1, 1, 0, 0x00, 0x02, 0x10, 0x02}));

    list.btnClearClick();
    unit.device().clearReceived();
    list.btnSetTransparentTransmitTable->click();
    writes = sentWith(kIsdbPidPassWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].size(), 8u);
}

TEST_F(D78IsdbListTabsTest, SetSendsNothingBeforeAGoodGet)
{
    list.btnSetTransparentTransmitTable->click();
    EXPECT_TRUE(sentWith(kIsdbPidPassWrite).empty());
}

}  // namespace

namespace {

TEST_F(D78IsdbListTabsTest, NitTabReadsTheDecodersBlockShowsXyUnsignedAndWritesItBack)
{
    TfmD78Nit& nit = *frame.fmD78Nit1;
    nit.btnNit1Get->click();
    EXPECT_EQ(sentWith({0x47, 0x78, 0x5A, 0x00}).size(), 22u);
    EXPECT_EQ(nit.edtVersion_number->text(), "2");
    EXPECT_EQ(nit.edtNetwork_id->text(), "1234");
    ASSERT_EQ(nit.lvNit->topLevelItemCount(), 1);
    EXPECT_EQ(nit.lvNit->topLevelItem(0)->text(5), "3 40000");
    unit.device().clearReceived();
    nit.btnNit1Set->click();
    Bytes written;
    for (const Bytes& piece : sentWith({0x47, 0x78, 0x5B, 0x00}))
        written.insert(written.end(), piece.begin() + 12, piece.end());
    EXPECT_EQ(written, DecoderUnits::D78NitBlock());
}

}  // namespace
