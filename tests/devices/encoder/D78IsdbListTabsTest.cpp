// The HD decoder's ISDB PID pass list, ISDB NIT and ISDB Mul against its
// emulated unit: the list read item by item with requests of their own index
// and written after the opening datagram; the NIT read and written in pieces;
// the programs placed in the output's layers.
#include "devices/encoder/TfmD78.h"

#include "devices/encoder/TfmD78Nit.h"
#include "devices/mux/TfmD78IsdbMul.h"
#include "editors/TransparentTransmitList.h"
#include "SptsEncoderFixture.h"
#include "support/RequestsSent.h"
#include "support/emulator/DecoderUnitD78.h"
#include "support/qt/DialogScript.h"

#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

using namespace vek;
using namespace vek::test;

namespace {

// The read and write heads differ only in their fourth byte, so all four bytes are needed to tell
// the two kinds of request apart.
const Bytes kIsdbPidPassRead{0x47, 0x78, 0x58, 0x00};
const Bytes kIsdbPidPassWrite{0x47, 0x78, 0x58, 0x01};

// Members are built in the order declared: the unit comes first because the constructor body needs
// its address, and the list reference follows the frame it points into. The destructor body runs
// before any member goes, so the unit can still give its IP.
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
    // The fifth byte counts 0, 1, 2. Three reads give two rows, so the request for index 2 adds
    // none.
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
    // The second row goes out under index 1. Its PIDs are sent low byte first: 0x0200 as 00 02 and
    // 0x0210 as 10 02.
    EXPECT_EQ(writes[2], (Bytes{0x47, 0x78, 0x58, 0x01, 1, 0, 0, 0, 1, 1, 1, 0, 0x00, 0x02, 0x10, 0x02}));

    list.btnClearClick();
    // Without this the three writes of the first Set would be counted with the one expected below.
    unit.device().clearReceived();
    list.btnSetTransparentTransmitTable->click();
    writes = sentWith(kIsdbPidPassWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].size(), 8u);
}

TEST_F(D78IsdbListTabsTest, SetSendsNothingBeforeAGoodGet)
{
    // The Set button starts disabled, and Qt ignores click() on a disabled button.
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
    // 40000 lies above 32767, so a signed 16-bit reading would show -25536 here.
    EXPECT_EQ(nit.lvNit->topLevelItem(0)->text(5), "3 40000");
    unit.device().clearReceived();
    nit.btnNit1Set->click();
    Bytes written;
    // The first 12 bytes of each piece are skipped and the rest joined in order of arrival, which
    // must give back the block that was read, byte for byte.
    for (const Bytes& piece : sentWith({0x47, 0x78, 0x5B, 0x00}))
        written.insert(written.end(), piece.begin() + 12, piece.end());
    EXPECT_EQ(written, DecoderUnits::D78NitBlock());
}

}  // namespace

namespace {

// Gives the first column of the direct children; a null node gives an empty list.
QStringList D78ChildTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

TEST_F(D78IsdbListTabsTest, IsdbMulTabPlacesTheUnitsProgramsInLayersAndShowsTheirImages)
{
    QStringList tabs;
    for (int i = 0; i < frame.PageControl1->count(); ++i)
        tabs << frame.PageControl1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Params", "Card", "Prgram Select", "Biss", "PID Pass", "ISDB", "ISDB Mul",
                                 "ISDB Parameters", "ISDB NIT", "Transparent Transmit"}));
    TImageList images;
    // Indexes 0 to 6 are needed because unplaced programs use image 6. Copies of a QIcon share its
    // cacheKey, so comparing keys tells which image a node was given.
    for (int k = 0; k < 7; ++k) {
        QPixmap pixmap(2, 2);
        pixmap.fill(QColor::fromHsv(k * 50, 255, 255));
        images << QIcon(pixmap);
    }
    frame.SetImageList(&images);
    TfmD78IsdbMul& mul = *frame.fmD78IsdbMul1;
    ASSERT_EQ(frame.PageControl1->indexOf(frame.tabIsdbMul), 6);

    // This pointer is used again after the refresh, so the test also relies on the channel node
    // being filled in place, not replaced.
    QTreeWidgetItem* ch = mul.tvInputProgram->topLevelItem(0)->child(0);
    mul.tvInputProgram->setCurrentItem(ch);
    mul.btnRefreshInput->click();
    ASSERT_EQ(ch->childCount(), 3);
    EXPECT_EQ(ch->icon(0).cacheKey(), images[3].cacheKey());
    // Placed programs are marked 4, the others 6.
    EXPECT_EQ(ch->child(0)->icon(0).cacheKey(), images[4].cacheKey());
    EXPECT_EQ(ch->child(1)->icon(0).cacheKey(), images[6].cacheKey());

    mul.tvInputProgram->setCurrentItem(ch->child(1));  // MOVIE
    mul.btnToC->click();
    EXPECT_EQ(ch->child(1)->icon(0).cacheKey(), images[4].cacheKey());
    // The output item has one child per layer, and the programs hang below the first child of
    // each. NEWS and SPORT are there without the test placing them; MOVIE comes from the click and
    // lands in the third layer.
    const QTreeWidgetItem* out = mul.tvOut1Program->topLevelItem(0);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->childCount(), 3);
    EXPECT_EQ(D78ChildTexts(out->child(0)->child(0)).size(), 1);
    EXPECT_TRUE(D78ChildTexts(out->child(0)->child(0)).first().contains("NEWS"));
    EXPECT_TRUE(D78ChildTexts(out->child(1)->child(0)).first().contains("SPORT"));
    EXPECT_TRUE(D78ChildTexts(out->child(2)->child(0)).first().contains("MOVIE"));
    EXPECT_EQ(out->child(2)->child(0)->icon(0).cacheKey(), images[3].cacheKey());
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());

    // Another unit's programs are never placed on this one.
    frame.SetAddress("127.0.0.2", unit.port());
    // Only the IP has changed, the port being the same, and that must be enough to drop the
    // programs. The input channel node stays but is emptied, while the output tree loses even its
    // top item.
    EXPECT_EQ(mul.tvInputProgram->topLevelItem(0)->child(0)->childCount(), 0);
    EXPECT_EQ(mul.tvOut1Program->topLevelItemCount(), 0);
}

}  // namespace
