#include "devices/encoder/EncoderMulPage.h"

#include "core/ProgramListCodecs.h"
#include "frames/UnitAddress.h"
#include "platform/Convert.h"
#include "support/FakeDevice.h"
#include "support/qt/DialogScript.h"
#include "widgets/TreeHelpers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>

using namespace vek;
using namespace vek::test;

namespace {

class EncoderMulPageTest : public ::testing::Test {
protected:
    EncoderMulPageTest()
    {
        page.InitMuxPage();
        // Every list read is answered: a silent unit would hold a test for the whole minute.
        dev.replyTo({0x47, 0x66, 0x58}, {0x47, 0x66, 0x58});
        dev.replyTo({0x47, 0x66, 0x52}, {0x47, 0x66, 0x52});
    }

    std::vector<Bytes> sent(std::uint8_t cmd) const
    {
        std::vector<Bytes> out;
        for (const auto& r : dev.received())
            if (r.bytes.size() >= 3 && r.bytes[2] == cmd)
                out.push_back(r.bytes);
        return out;
    }
    // The unit's switch-table reply: its 9-byte header, then the table.
    static Bytes SwitchReply(std::size_t tableBytes)
    {
        Bytes reply = {0x47, 0x66, 0x51, 0x02, 0x00, 0x01, 0x00, 0xA0, 0x00};
        for (std::size_t i = 0; i < tableBytes; ++i)
            reply.push_back(static_cast<std::uint8_t>(0x10 + i % 7));
        return reply;
    }

    FakeDevice dev;
    FixedUnitAddress unit{dev.ip(), dev.port()};
    EncoderMulPage page{unit, {.type = 0x66}, nullptr};
};

}  // namespace

TEST_F(EncoderMulPageTest, SelectingProgramFourOfChannelTwoSwitchesTableByte35)
{
    dev.replyTo({0x47, 0x66, 0x51}, SwitchReply(160));
    ProgramRecord record{};
    record.channel = 2;
    record.index = 3;
    std::strcpy(record.name, "News");
    QTreeWidgetItem* node =
        page.AddProgramNode(GetChannelNode(page.tvInputProgram, 2), MulHelper::kImageUnselected, record, "News", 4);
    page.tvInputProgram->setCurrentItem(node);

    page.btnSelectPrg->click();

    const std::vector<Bytes> writes = sent(0x52);
    ASSERT_EQ(writes.size(), 1u);
    Bytes expected = SwitchReply(160);
    expected[2] = 0x52;
    expected[9 + 35] = 1;
    EXPECT_EQ(writes[0], expected) << "one byte changed, the rest as the unit had it";
    const std::vector<Bytes> channelCmds = sent(0x58);
    ASSERT_EQ(channelCmds.size(), 6u);
    EXPECT_EQ(channelCmds[0], B({0x47, 0x66, 0x58, 0x02, 0x01})) << "the channel is applied";
    for (std::uint8_t n = 1; n <= 5; ++n)
        EXPECT_EQ(channelCmds[n], B({0x47, 0x66, 0x58, n, 0x00})) << "then every output channel read";
}

TEST_F(EncoderMulPageTest, ASwitchTableNeedsOneByteBehindItsHeaderAndIsCutToTheBuffer)
{
    struct Case {
        const char* name;
        std::size_t tableBytes;
        std::size_t bufferSize;
        bool read;
        std::size_t size;
    };
    const Case cases[] = {
        {"header alone", 0, 160, false, 160},
        {"one byte", 1, 160, true, 1},
        {"whole table", 160, 160, true, 160},
        {"longer than the buffer", 200, 160, true, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev.replyTo({0x47, 0x66, 0x51}, SwitchReply(c.tableBytes));
        Bytes buffer(c.bufferSize + 8, 0xEE);
        std::size_t size = c.bufferSize;
        EXPECT_EQ(page.ReadSwitchTable(std::span(buffer).first(c.bufferSize), size), c.read);
        EXPECT_EQ(size, c.size);
        const Bytes reply = SwitchReply(c.tableBytes);
        for (std::size_t i = 0; i < c.bufferSize; ++i)
            ASSERT_EQ(buffer[i], i < c.tableBytes && c.read ? reply[9 + i] : 0) << i;
        EXPECT_EQ(buffer[c.bufferSize], 0xEE) << "nothing written past the buffer";
    }
}

TEST_F(EncoderMulPageTest, ATableItsRequestCannotHoldIsNotSent)
{
    EXPECT_FALSE(page.WriteSwitchTable(Bytes(EncoderMulPage::kMaxSwitchTable + 1, 1)));
    EXPECT_TRUE(sent(0x52).empty()) << "a cut table switches every program behind the cut off";

    EXPECT_TRUE(page.WriteSwitchTable(Bytes(EncoderMulPage::kMaxSwitchTable, 1)));
    ASSERT_EQ(sent(0x52).size(), 1u);
    EXPECT_EQ(sent(0x52)[0].size(), 1024u);
}

TEST_F(EncoderMulPageTest, AProgramGoesOutBehindItsLengthAndIndexWithFourFillBytes)
{
    ProgramRecord record{};
    record.channel = 2;
    record.index = 0;
    record.pmtPid = 0x100;
    record.pcrPid = 0x101;
    record.programNumber = 7;
    std::strcpy(record.name, "Sport");
    Bytes tags(1024, 0);
    const int length = PackProgramTlv(record, tags);
    ASSERT_GT(length, 0);

    page.SendProgram(record);
    ASSERT_TRUE(dev.waitForRequestsWith({0x47, 0x66, 0x57}, 1, std::chrono::seconds(5)));
    const Bytes request = sent(0x57).at(0);
    ASSERT_EQ(request.size(), static_cast<std::size_t>(length) + 12);
    const auto field = static_cast<std::uint16_t>(length + 2);
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 8),
              B({0x47, 0x66, 0x57, 0x02, static_cast<std::uint8_t>(field >> 8), static_cast<std::uint8_t>(field),
                 0x00, 0x01}));
    EXPECT_EQ(Bytes(request.begin() + 8, request.end() - 4), Bytes(tags.begin(), tags.begin() + length));
    EXPECT_EQ(Bytes(request.end() - 4, request.end()), B({0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(EncoderMulPageTest, ATimeoutThatIsNoNumberStopsTheReadBeforeItIsSent)
{
    page.edtTimeout->setText("5s");
    Bytes buffer(2048, 0);
    EXPECT_THROW(page.ReadInputChannel(1, buffer), ConvertError);
    EXPECT_TRUE(dev.received().empty());
}
