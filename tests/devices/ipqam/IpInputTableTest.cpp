/*
 * Checks the IP input table and its rows against a scripted device: which rows and columns a
 * member gets, how row records are read and written back, and how a status reply becomes lamps,
 * gauge and texts. A test scripts the answers of dev, builds a table, then reads, writes or
 * refreshes it and compares the widgets or the requests received. Record builds the bytes for both
 * directions, so what was read can be compared with what is written. Rules and received requests
 * stay in dev between steps, so tests clear them where an earlier case would interfere.
 */
#include "devices/ipqam/IpInputRow.h"
#include "devices/ipqam/IpInputTable.h"
#include "platform/Colors.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"

#include "CardSubPageFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace vek;
using namespace vek::test;

namespace {

class IpInputTableTest : public CardSubPageTest {
protected:
    // Gives back a table with its rows built but not yet read, owned by the caller. That state
    // matters to the tests: a Set on it writes nothing until a Get has filled the rows.
    std::unique_ptr<IpInputTable> Table(int typeCode, int card = 1)
    {
        auto table = std::make_unique<IpInputTable>(IpqamMemberOf(typeCode), nullptr);
        table->Bind(Context(typeCode, card));
        table->BuildInputRows();
        return table;
    }
    static std::uint8_t T(int typeCode) { return static_cast<std::uint8_t>(typeCode); }
    // Scripts one row of card 1: a read returns the five head bytes and the record, a write just
    // the head. The record is fixed, so a write does not change what a later read returns.
    void RowHolds(int typeCode, int row, const Bytes& record)
    {
        dev.onPrefix(B({0x47, T(typeCode), 0x03, 1, row}), FakeDevice::EchoHead(5, record));
        dev.onPrefix(B({0x47, T(typeCode), 0x04, 1, row}), FakeDevice::EchoHead(5));
    }
    // Lists the row number, byte 4, of each write to card 1. A row tried without getting a reply
    // is listed too, because the request still arrived.
    std::vector<int> RowsWritten(int typeCode) const
    {
        std::vector<int> rows;
        for (const Bytes& r : Requests(B({0x47, T(typeCode), 0x04, 1})))
            rows.push_back(r[4]);
        return rows;
    }
};

// Port, 239.1.2.row, multicast, mode, and (20-byte records) the bitrate.
Bytes Record(int recordSize, int row, std::uint32_t multicast, std::uint32_t mode, std::uint32_t kbps = 38500)
{
    // For row 3 this gives port 5003 and the address EF010203. The address takes four bytes, so
    // with the two words that follow a record is 16 bytes, or 20 with the bitrate.
    Bytes r = Cat(Words({static_cast<std::uint32_t>(5000 + row)}), B({239, 1, 2, row}));
    r = Cat(r, Words({multicast, mode}));
    if (recordSize == 20)
        r = Cat(r, Words({kbps}));
    return r;
}

Bytes Status(std::initializer_list<std::uint32_t> words) { return Words(words); }

}  // namespace

TEST_F(IpInputTableTest, EachMemberBuildsItsRowsAndShowsItsColumns)
{
    struct Case {
        int type;
        int rows;
        bool bitrate;
        bool jitter;
        bool editable;
        const char* firstMode;
    };
    const Case cases[] = {
        {0x86, 14, false, false, true, "pll"},  {0x90, 10, true, true, true, "Enable"},
        {0x91, 12, true, true, true, "Enable"}, {0x4A, 12, true, true, true, "Enable"},
        {0x4C, 8, true, true, true, "Enable"},  {0x4D, 8, true, true, false, "Enable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto table = Table(c.type);
        ASSERT_EQ(table->RowCount(), c.rows);
        IpInputRow& last = *table->Row(c.rows);
        EXPECT_EQ(last.lblIp->text(), QString::asprintf("IN%02d", c.rows));
        EXPECT_EQ(last.edtInputBitrateset != nullptr, c.bitrate);
        EXPECT_EQ(last.lblJitter != nullptr, c.jitter);
        EXPECT_EQ(last.cbMode->currentText(), c.firstMode);
        EXPECT_FALSE(last.ipEdit->isEnabled()) << "until multicast is ticked";
        // isHidden tells whether the widget itself was hidden; isVisible would be false for all of
        // them here, as the table is never shown.
        EXPECT_EQ(!last.edtPort->isHidden(), c.editable);
        EXPECT_EQ(!table->pnlButtons->isHidden(), c.editable);
        EXPECT_FALSE(last.shpTsLock->isHidden()) << "the TS lamp is always shown";
        // The first field of the address takes 224 to 239, the range of IPv4 multicast addresses.
        EXPECT_EQ(last.ipEdit->GetFieldRange(0), TIPEdit::FieldRange(224, 239));
    }
    auto list = Table(0x4F);
    ASSERT_EQ(list->RowCount(), 256);
    EXPECT_EQ(list->Row(256)->lblIp->text(), "IN256");
    // The list rows have no port edit at all, whereas the 0x4D rows have one and keep it hidden.
    // Code that handles both has to test the pointer first.
    EXPECT_EQ(list->Row(256)->edtPort, nullptr);
    EXPECT_TRUE(list->pnlButtons->isHidden());
}

TEST_F(IpInputTableTest, RowsReadAndWriteTheirRecordsPerMember)
{
    for (int type : {0x86, 0x90, 0x91, 0x4A, 0x4C}) {
        SCOPED_TRACE(type);
        dev.clearRules();
        dev.clearReceived();
        const IpqamMember& m = IpqamMemberOf(type);
        // Odd rows get multicast 1 and even rows 0, so rows 3 and 2 below show both states; the
        // mode is 1 in all of them.
        for (int row = 1; row <= m.inputs.rows; ++row)
            RowHolds(type, row, Record(m.inputs.recordSize, row, row % 2, 1));
        auto table = Table(type);
        table->btnGet->click();
        IpInputRow& r3 = *table->Row(3);
        EXPECT_EQ(r3.edtPort->text(), "5003");
        EXPECT_EQ(r3.ipEdit->GetIP(), 0xEF010203u);
        EXPECT_TRUE(r3.chkMulticast->isChecked());
        EXPECT_TRUE(r3.ipEdit->isEnabled());
        EXPECT_FALSE(table->Row(2)->ipEdit->isEnabled()) << "multicast off";
        EXPECT_EQ(r3.cbMode->currentIndex(), 1);
        if (r3.edtInputBitrateset) {
            EXPECT_EQ(r3.edtInputBitrateset->text(), "38.5");
        }

        table->btnSet->click();
        const std::vector<Bytes> writes = Requests(B({0x47, T(type), 0x04, 1}));
        // Some members are written twice, which doubles the count. The third write is row 3's in
        // either case, so rows 1 and 2 are not repeated before row 3 has had its first write.
        ASSERT_EQ(writes.size(), static_cast<std::size_t>(m.inputs.rows * (m.inputs.writeTwice ? 2 : 1)));
        EXPECT_EQ(writes[2], Cat(B({0x47, T(type), 0x04, 1, 3}), Record(m.inputs.recordSize, 3, 1, 1)));
    }
}

TEST_F(IpInputTableTest, TypedValuesGoOutExactly)
{
    for (int row = 1; row <= 12; ++row)
        RowHolds(0x4A, row, Record(20, row, 0, 0));
    auto table = Table(0x4A);
    table->btnGet->click();
    IpInputRow& r1 = *table->Row(1);
    r1.edtInputBitrateset->setText("38.5");
    r1.edtPort->setText("1234");
    r1.chkMulticast->click();
    r1.ipEdit->SetIP(0xE0000001);
    dev.clearReceived();
    table->btnSet->click();
    ASSERT_FALSE(Requests(B({0x47, 0x4A, 0x04, 1, 1})).empty());
    // The words are port, address, multicast, mode and bitrate, with 38.5 Mbit/s sent as 38500.
    // Mode 0 had disabled the bitrate edit on this member, yet its text still goes out.
    EXPECT_EQ(Requests(B({0x47, 0x4A, 0x04, 1, 1}))[0],
              Cat(B({0x47, 0x4A, 0x04, 1, 1}), Words({1234, 0xE0000001, 1, 0, 38500})));
}

TEST_F(IpInputTableTest, TheFirstRowWithoutAReplyEndsTheReadAndTheWrite)
{
    // The unit answers rows 1 to 7; row 5 takes no writes.
    for (int row = 1; row <= 7; ++row)
        RowHolds(0x91, row, Record(20, row, 1, 0));
    dev.silentTo(B({0x47, 0x91, 0x04, 1, 5}));
    auto table = Table(0x91);
    // Row 8 has no answer, so the read stops there; the marker text proves that a row which failed
    // to read keeps what it showed.
    table->Row(8)->edtPort->setText("old");
    table->btnGet->click();
    EXPECT_EQ(table->Row(7)->edtPort->text(), "5007");
    EXPECT_EQ(table->Row(8)->edtPort->text(), "old");
    EXPECT_EQ(Requests(B({0x47, 0x91, 0x03})).size(), 8u) << "rows 1 to 8 asked";

    table->btnSet->click();
    // Row 5 is in the list because its write was sent; the missing reply then keeps rows 6 and 7
    // from being written, although both had been read.
    EXPECT_EQ(RowsWritten(0x91), (std::vector<int>{1, 2, 3, 4, 5}));

    // A row never read is never written: the unit gets nothing the operator did not see.
    dev.clearRules();
    dev.onAny(FakeDevice::Silent());
    auto unread = Table(0x91);
    dev.clearReceived();
    unread->btnSet->click();
    EXPECT_TRUE(RowsWritten(0x91).empty());
}

TEST_F(IpInputTableTest, MulticastAndJitterModeEnableTheirEdits)
{
    struct Case {
        int type;
        bool modeRuleOnRead;
    };
    for (const Case c : {Case{0x91, true}, Case{0x4A, true}, Case{0x4D, true}, Case{0x90, false}, Case{0x4C, false}}) {
        SCOPED_TRACE(c.type);
        dev.clearRules();
        RowHolds(c.type, 1, Record(20, 1, 0, 0));
        auto table = Table(c.type);
        IpInputRow& row = *table->Row(1);
        ASSERT_TRUE(row.Read(Context(c.type)));
        EXPECT_FALSE(row.ipEdit->isEnabled());
        // After a read of mode 0 the members split: 0x91, 0x4A and 0x4D disable the bitrate edit
        // at once, while 0x90 and 0x4C leave it enabled until the mode is changed.
        EXPECT_EQ(row.edtInputBitrateset->isEnabled(), !c.modeRuleOnRead) << "mode 0 after the read";
        row.chkMulticast->click();
        EXPECT_TRUE(row.ipEdit->isEnabled());
        row.cbMode->setCurrentIndex(1);
        EXPECT_TRUE(row.edtInputBitrateset->isEnabled());
        EXPECT_TRUE(row.lblInputBitrateset->isEnabled());
        // Having gone to 1 first makes this a real change back to 0. From here on the members
        // agree, and the edit is disabled on 0x90 and 0x4C too.
        row.cbMode->setCurrentIndex(0);
        EXPECT_FALSE(row.edtInputBitrateset->isEnabled());
    }
    // 0x86 has no such rule, and a mode no item carries shows unknown and
    // goes back as read.
    dev.clearRules();
    RowHolds(0x86, 1, Record(16, 1, 1, 7));
    auto d86 = Table(0x86);
    ASSERT_TRUE(d86->Row(1)->Read(Context(0x86)));
    EXPECT_EQ(d86->Row(1)->cbMode->currentIndex(), -1);
    EXPECT_EQ(d86->Row(1)->cbMode->placeholderText(), "unknown");
    dev.clearReceived();
    d86->Row(1)->Write(Context(0x86));
    const std::vector<Bytes> writes = Requests(B({0x47, 0x86, 0x04, 1}));
    ASSERT_FALSE(writes.empty());
    // The mode goes back as 7, although the box shows no item. An index of -1 must never be what
    // is written.
    EXPECT_EQ(writes[0], Cat(B({0x47, 0x86, 0x04, 1, 1}), Record(16, 1, 1, 7)));
}

TEST_F(IpInputTableTest, AnotherUnitShowsTheRowsAsBuilt)
{
    for (int type : {0x91, 0x4A, 0x4D, 0x90}) {
        SCOPED_TRACE(type);
        dev.clearRules();
        // The previous case ended on another address, so the frame has to return to the scripted
        // device before the row can be read.
        frame.SetAddress(dev.ip(), dev.port());
        RowHolds(type, 1, Record(20, 1, 1, 0));
        auto table = Table(type);
        IpInputRow& row = *table->Row(1);
        ASSERT_TRUE(row.Read(Context(type)));
        ASSERT_TRUE(row.ipEdit->isEnabled()) << "multicast";
        frame.SetAddress(dev.ip(), dev.port());  // the same unit: nothing changes
        EXPECT_TRUE(row.ipEdit->isEnabled());

        frame.SetAddress("127.0.0.9", dev.port());
        EXPECT_FALSE(row.ipEdit->isEnabled());
        // On 0x91, 0x4A and 0x4D the read of mode 0 had disabled this edit, so being enabled again
        // means the row is back in its built state. On 0x90 it stayed enabled throughout.
        EXPECT_TRUE(row.edtInputBitrateset->isEnabled());
        EXPECT_TRUE(row.lblInputBitrateset->isEnabled());
    }
}

TEST_F(IpInputTableTest, StatusFillsLampsGaugeAndTextsOfTheRowsCarried)
{
    auto table = Table(0x4A);
    // A row takes seven words, 28 bytes: IP lock, TS lock, overflow, buffer level, valid rate,
    // total rate and jitter. The 3 here and the 2 in the next row show that a lamp lights for
    // values other than 1 as well.
    Bytes payload = Status({1, 0, 3, 20000, 38500, 5000, 1500});
    payload = Cat(payload, Status({0, 2, 0, 8192, 0, 123456, 25}));
    // 27 bytes are one short of a row, so row 3 has to keep its text while rows 1 and 2 are still
    // taken.
    payload.resize(payload.size() + 27, 0);  // row 3 cut short
    table->Row(3)->lblTotal->setText("kept");
    dev.onPrefix(B({0x47, 0x4A, 0x05, 1}), FakeDevice::EchoHead(4, payload));
    table->RefreshInputStatus();

    IpInputRow& r1 = *table->Row(1);
    EXPECT_EQ(ToBgr(r1.shpIpLock->brushColor()), bgr::Green);
    EXPECT_EQ(ToBgr(r1.shpTsLock->brushColor()), bgr::Silver);
    EXPECT_EQ(ToBgr(r1.shpOverflow->brushColor()), bgr::Red);
    EXPECT_EQ(r1.pbBuffer->value(), 16384) << "the gauge ends at its scale";
    EXPECT_EQ(r1.lblValid->text(), "38.50");
    EXPECT_EQ(r1.lblTotal->text(), " 5.00");
    EXPECT_EQ(r1.lblJitter->text(), " 1.500ms");
    IpInputRow& r2 = *table->Row(2);
    EXPECT_EQ(ToBgr(r2.shpTsLock->brushColor()), bgr::Green);
    EXPECT_EQ(r2.pbBuffer->value(), 8192);
    // 123456 is rounded to two decimals. Shorter values are padded on the left, as in " 5.00", and
    // longer ones are not cut.
    EXPECT_EQ(r2.lblTotal->text(), "123.46");
    EXPECT_EQ(r2.lblJitter->text(), " 0.025ms");
    EXPECT_EQ(table->Row(3)->lblTotal->text(), "kept");

    // An echo alone changes nothing.
    dev.onPrefix(B({0x47, 0x4A, 0x05, 1}), FakeDevice::EchoHead(4));
    table->RefreshInputStatus();
    EXPECT_EQ(r1.lblValid->text(), "38.50");
}

TEST_F(IpInputTableTest, The86ShowsRatesInMbpsWithoutJitter)
{
    auto table = Table(0x86);
    EXPECT_EQ(table->Row(1)->lblTotal->text(), "0Mbps");
    // This member's row has six words, as there is no jitter. Rates lose their trailing zeros, so
    // 38000 reads "38Mbps" where the 0x4A would show two decimals.
    dev.onPrefix(B({0x47, 0x86, 0x05, 1}), FakeDevice::EchoHead(4, Status({1, 1, 0, 0, 38500, 38000})));
    table->RefreshInputStatus();
    EXPECT_EQ(table->Row(1)->lblValid->text(), "38.5Mbps");
    EXPECT_EQ(table->Row(1)->lblTotal->text(), "38Mbps");
}

TEST_F(IpInputTableTest, TheListStatusIsReadInSixteenChunksAndTakenWholeOrNotAtAll)
{
    auto table = Table(0x4F);
    // Entry n reports a total rate of n Mbit/s.
    dev.onPrefix(B({0x47, 0x4F, 0x2D, 1}), [](const Bytes& request) {
        // Byte 4 of the request is the first entry wanted, counted from 1. The reply repeats the
        // five head bytes and adds 16 entries of seven words, with the entry number times 1000 as
        // the total rate.
        Bytes reply(request.begin(), request.begin() + 5);
        for (int entry = request[4]; entry < request[4] + 16; ++entry)
            reply = Cat(reply, Words({1, 1, 0, 0, 0, static_cast<std::uint32_t>(entry * 1000), 0}));
        return std::vector<FakeDevice::Reply>{{reply, {}, {}}};
    });
    table->RefreshInputStatus();
    const std::vector<Bytes> chunks = Requests(B({0x47, 0x4F, 0x2D}));
    ASSERT_EQ(chunks.size(), 16u);
    EXPECT_EQ(chunks[1], B({0x47, 0x4F, 0x2D, 1, 17}));
    // Chunks start at 1, 17, 33 and so on; the sixteenth starts at 1 + 15 * 16 = 241 and ends with
    // entry 256.
    EXPECT_EQ(chunks[15], B({0x47, 0x4F, 0x2D, 1, 241}));
    EXPECT_EQ(table->Row(1)->lblTotal->text(), " 1.00");
    EXPECT_EQ(table->Row(256)->lblTotal->text(), "256.00");

    // The chunk of entries 17 to 32 one byte short: no entry changes, not even 1 to 16.
    dev.onPrefix(B({0x47, 0x4F, 0x2D, 1, 17}), FakeDevice::EchoHead(5, Bytes(447, 0)));
    table->RefreshInputStatus();
    EXPECT_EQ(table->Row(1)->lblTotal->text(), " 1.00");
    EXPECT_EQ(table->Row(256)->lblTotal->text(), "256.00");
}
