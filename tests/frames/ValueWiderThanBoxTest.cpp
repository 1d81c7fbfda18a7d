// A unit's value wider than the box that shows it: the box shows it whole
// and an untouched Set writes the unit's own bytes, in every kit row that
// fills a line edit; only what the operator types is bounded by the box.
#include "frames/BlockBinding.h"

#include "frames/CodedRows.h"
#include "frames/HexKeyRow.h"
#include "frames/SideValues.h"
#include "frames/TfmDev.h"
#include "support/FakeDevice.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

const Bytes kWideGet{0x47, 0x98, 0x03};
const Bytes kWideSet{0x47, 0x98, 0x04};
constexpr std::size_t kWideSize = 40;

Bytes WideJoined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

QLineEdit* NarrowBox(QWidget* parent, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    return edit;
}

// Each row's box is narrower than the widest value its bytes hold:
//   0-1 integer | 2-5 thousandths | 6-9 hex number | 10 sign-magnitude
//   11-14 address | 15-22 text | 27-33 counted text | 34-37 hex key
//   38-39 a hex key shown in part
class NarrowBoxes : public TfmDev {
public:
    NarrowBoxes()
        : TfmDev(nullptr), edtInt(NarrowBox(this, 4)), edtScaled(NarrowBox(this, 6)), edtHex(NarrowBox(this, 4)),
          edtSigned(NarrowBox(this, 2)), edtIp(NarrowBox(this, 7)), edtText(NarrowBox(this, 4)),
          edtCounted(NarrowBox(this, 3)), edtKey(NarrowBox(this, 4)), edtPartKey(NarrowBox(this, 2)),
          block(*this, {.getRequest = kWideGet, .setHeader = kWideSet, .blockSize = kWideSize,
                        .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame})
    {
        block.SetFields({
            Integer(0, 2, edtInt).Big(),
            Scaled(2, 4, edtScaled, 3).Big(),
            HexNumber(6, 4, edtHex).Big().Unpadded(),
            SignMagnitude(10, edtSigned),
            Ipv4(11, edtIp).Big(),
            Text(15, 8, edtText),
            CountedText(27, 6, edtCounted),
            HexKey(34, 4, 4, edtKey),
            HexKey(38, 2, 1, edtPartKey),
        });
    }

    QLineEdit* edtInt;
    QLineEdit* edtScaled;
    QLineEdit* edtHex;
    QLineEdit* edtSigned;
    QLineEdit* edtIp;
    QLineEdit* edtText;
    QLineEdit* edtCounted;
    QLineEdit* edtKey;
    QLineEdit* edtPartKey;
    BlockBinding block;
};

}  // namespace

TEST(ValueWiderThanBox, ShowsWholeAndAnUntouchedSetWritesTheUnitsBytes)
{
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        QLineEdit* NarrowBoxes::* box;
        QString shown;
    };
    const Case cases[] = {
        {"an integer that fits", 0, {0x04, 0xD2}, &NarrowBoxes::edtInt, "1234"},
        {"a 16-bit integer", 0, {0x30, 0x39}, &NarrowBoxes::edtInt, "12345"},
        {"thousandths that fit", 2, {0, 0, 0x30, 0x39}, &NarrowBoxes::edtScaled, "12.345"},
        {"thousandths of a large rate", 2, {0, 0x01, 0x87, 0x1D}, &NarrowBoxes::edtScaled, "100.125"},
        {"a hex number past four digits", 6, {0, 0x01, 0x23, 0x45}, &NarrowBoxes::edtHex, "12345"},
        {"a sign-magnitude byte", 10, {128 + 100}, &NarrowBoxes::edtSigned, "-100"},
        {"an address", 11, {192, 168, 100, 200}, &NarrowBoxes::edtIp, "192.168.100.200"},
        {"a text that fills its field", 15, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 0}, &NarrowBoxes::edtText,
         "ABCDEFG"},
        {"a counted text", 27, {6, 'A', 'B', 'C', 'D', 'E', 'F'}, &NarrowBoxes::edtCounted, "ABCDEF"},
        {"a text with a zero inside", 15, {0x10, 0, 9, 'A', 'B', 0, 0, 0}, &NarrowBoxes::edtText, "\x10"},
        {"a counted text with a zero inside", 27, {4, 0x10, 0, 9, 'A'}, &NarrowBoxes::edtCounted,
         QString::fromLatin1("\x10\0\x09" "A", 4)},
        {"a hex key", 34, {0xDE, 0xAD, 0xBE, 0xEF}, &NarrowBoxes::edtKey, "DEADBEEF"},
        {"a hex key shown in part", 38, {0xAB, 0xCD}, &NarrowBoxes::edtPartKey, "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes unit(kWideSize, 0);
        std::copy(c.bytes.begin(), c.bytes.end(), unit.begin() + std::ptrdiff_t(c.offset));
        FakeDevice dev;
        dev.onPrefix(kWideGet, FakeDevice::EchoHead(3, unit));
        dev.onPrefix(kWideSet, FakeDevice::EchoHead(3));
        NarrowBoxes frame;
        frame.SetAddress(dev.ip(), dev.port());
        ASSERT_TRUE(frame.block.Get());
        EXPECT_EQ((frame.*c.box)->text(), c.shown);

        dev.clearReceived();
        BlockBinding::SetResult result{};
        EXPECT_NO_THROW(result = frame.block.Set());
        EXPECT_EQ(result, BlockBinding::SetResult::Sent);
        EXPECT_EQ(dev.received().empty() ? Bytes{} : dev.received()[0].bytes, WideJoined(kWideSet, unit));
    }
}

// A value beside a block shows whole in a narrow box, and what the operator
// types afterwards is bounded by the box again.
TEST(ValueWiderThanBox, ASideValueShowsWholeAndTypingStaysBounded)
{
    QLineEdit edit;
    edit.setMaxLength(2);
    ShowValue(&edit, 12);
    EXPECT_EQ(edit.text(), "12");
    ShowValue(&edit, 12345);
    EXPECT_EQ(edit.text(), "12345");
    EXPECT_EQ(KnownInt(&edit), 12345);
    edit.clear();
    edit.insert("98765");
    EXPECT_EQ(edit.text(), "98");
}
