/*
 * Checks the encoder's multiplex page against a fake unit, byte by byte, and then the program
 * trees of whole frames. A page test tells the fake which reply belongs to which leading request
 * bytes, acts on the page, and compares the requests that arrived. The third byte is the command:
 * 0x51 reads the switch table, 0x52 writes it, 0x57 sends a program, 0x58 applies or reads a
 * channel. Replies have to be set up before the action that waits for them. The frame tests at the
 * end do without the fake unit and look at tree nodes and program tables in memory.
 */
#include "devices/encoder/EncoderMulPage.h"

#include "devices/encoder/TfmD66Encoder.h"
#include "devices/encoder/TfmD78.h"
#include "devices/encoder/TfmD99.h"
#include "devices/encoder/TfmDA0.h"
#include "devices/encoder/TfmNew4In1Encoder.h"
#include "devices/encoder/DA0MuxPage.h"
#include "devices/mux/EnMulMultiplexPart.h"
#include "devices/mux/EnMulProgramPage.h"
#include "devices/mux/TfmEn_Mul.h"

#include "core/ProgramListCodecs.h"
#include "frames/UnitAddress.h"
#include "platform/Convert.h"
#include "support/FakeDevice.h"
#include "support/qt/DialogScript.h"
#include "widgets/TreeHelpers.h"

#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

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
        // The echo WriteSwitchTable looks for; without it a write does not count as taken.
        dev.replyTo({0x47, 0x66, 0x52}, {0x47, 0x66, 0x52});
    }

    // Picks requests by their command byte. The size test comes first, so a datagram shorter than
    // 3 bytes is skipped and not read past its end.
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
        // The filler runs from 0x10 to 0x16, so no table byte equals the 1 of a switched program,
        // the 0 of a cleared buffer or the 0xEE guard, and neighbours differ, which shows up a
        // shifted copy.
        for (std::size_t i = 0; i < tableBytes; ++i)
            reply.push_back(static_cast<std::uint8_t>(0x10 + i % 7));
        return reply;
    }

    // The order matters: unit takes its address from dev, and page is built on unit, so each has
    // to be declared after the one it uses.
    FakeDevice dev;
    FixedUnitAddress unit{dev.ip(), dev.port()};
    EncoderMulPage page{unit, {.type = 0x66}, nullptr};
};

}  // namespace

// Follows a whole switch: read the table, change one byte, write it back, apply the channel, read
// the output channels. With 160 bytes for 5 channels, each has 32 entries, so channel 2 with
// zero-based index 3 is (2 - 1) * 32 + 3 = 35.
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
    // The write carries the reply's own header with just the command changed from 0x51 to 0x52.
    // The table starts behind those 9 bytes, so entry 35 is byte 44 of the request.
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

// The size goes in as the room in the buffer and comes out as the number of table bytes taken. A
// reply that is just a header fails and leaves the size as it was.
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
        // What the reply does not fill is zeroed, even when the read fails. With one table byte,
        // buffer[0] is 0x10 and bytes 1 to 159 are 0; with 200, the first 160 are kept.
        for (std::size_t i = 0; i < c.bufferSize; ++i)
            ASSERT_EQ(buffer[i], i < c.tableBytes && c.read ? reply[9 + i] : 0) << i;
        EXPECT_EQ(buffer[c.bufferSize], 0xEE) << "nothing written past the buffer";
    }
}

TEST_F(EncoderMulPageTest, ATableItsRequestCannotHoldIsNotSent)
{
    EXPECT_FALSE(page.WriteSwitchTable(Bytes(EncoderMulPage::kMaxSwitchTable + 1, 1)));
    EXPECT_TRUE(sent(0x52).empty()) << "a cut table switches every program behind the cut off";

    // The longest table brings the request to exactly 1024 bytes, so one byte more is refused as a
    // whole and not shortened.
    EXPECT_TRUE(page.WriteSwitchTable(Bytes(EncoderMulPage::kMaxSwitchTable, 1)));
    ASSERT_EQ(sent(0x52).size(), 1u);
    EXPECT_EQ(sent(0x52)[0].size(), 1024u);
}

// Only the unit's echo of the write is its answer: a datagram that answers
// something else leaves the programs switched as they were.
TEST_F(EncoderMulPageTest, ASwitchWriteIsTakenOnlyWhenTheUnitEchoesIt)
{
    struct Case {
        const char* what;
        Bytes reply;
        bool taken;
    };
    // Bytes behind the first three do not spoil an echo, but 0x51 in place of 0x52 does, and a
    // single byte is too short to hold the command.
    const Case cases[] = {
        {"the echo", {0x47, 0x66, 0x52}, true},
        {"the echo of the whole header", {0x47, 0x66, 0x52, 0x02, 0x00, 0x01, 0x00, 0xA0, 0x00}, true},
        {"the answer to a read, late", {0x47, 0x66, 0x51, 0x02, 0x00}, false},
        {"one byte", {0x47}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.replyTo({0x47, 0x66, 0x52}, c.reply);
        EXPECT_EQ(page.WriteSwitchTable(Bytes(160, 1)), c.taken);
    }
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
    // The expected tags come from PackProgramTlv itself, so this test checks the framing around
    // them and not the tags.
    const int length = PackProgramTlv(record, tags);
    ASSERT_GT(length, 0);

    page.SendProgram(record);
    ASSERT_TRUE(dev.waitForRequestsWith({0x47, 0x66, 0x57}, 1, std::chrono::seconds(5)));
    const Bytes request = sent(0x57).at(0);
    ASSERT_EQ(request.size(), static_cast<std::size_t>(length) + 12);
    // The length counts the 2 index bytes as well as the tags, high byte first: 40 bytes of tags
    // would give 42, sent as 00 2A, in a request of 52 bytes. Index 0 goes out as 00 01.
    const auto field = static_cast<std::uint16_t>(length + 2);
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 8),
              B({0x47, 0x66, 0x57, 0x02, static_cast<std::uint8_t>(field >> 8), static_cast<std::uint8_t>(field),
                 0x00, 0x01}));
    EXPECT_EQ(Bytes(request.begin() + 8, request.end() - 4), Bytes(tags.begin(), tags.begin() + length));
    EXPECT_EQ(Bytes(request.end() - 4, request.end()), B({0xFF, 0xFF, 0xFF, 0xFF}));
}

// A program its encoder refuses (here a provider of 254 bytes, one more than
// the A5 length byte counts) goes out not at all, and the operator is told.
TEST_F(EncoderMulPageTest, AProgramItsEncoderRefusesIsToldAndNotSent)
{
    EncoderMulPage withProvider{unit, {.type = 0x66, .packProgram = PackProgramTlvCa2}, nullptr};
    ProgramRecord record{};
    record.channel = 2;
    std::strcpy(record.name, "Sport");
    std::memset(record.serviceProvider, 'p', kMaxSentProviderChars + 1);
    DialogScript dialogs;
    withProvider.SendProgram(record);
    EXPECT_TRUE(sent(0x57).empty());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"The program does not fit into one datagram; nothing was sent."});
}

// The timeout text is converted before anything goes out, so "5s" ends in an exception and not in
// a wait. The empty list covers the fixture too: InitMuxPage may not send anything either.
TEST_F(EncoderMulPageTest, ATimeoutThatIsNoNumberStopsTheReadBeforeItIsSent)
{
    page.edtTimeout->setText("5s");
    Bytes buffer(2048, 0);
    EXPECT_THROW(page.ReadInputChannel(1, buffer), ConvertError);
    EXPECT_TRUE(dev.received().empty());
}

// The program trees of the frames that multiplex their own programs show the
// main window's images, whether the list comes before or after the captions
// build the trees.
namespace {

constexpr int kChannelImage = 3;

// Each icon comes from its own pixmap and so has its own cacheKey, which a copied QIcon keeps;
// that is how the test recognises an image in a node.
TImageList MulTreeImages()
{
    TImageList images;
    for (int k = 0; k < 8; ++k) {
        QPixmap pixmap(2, 2);
        pixmap.fill(QColor::fromHsv(k * 40, 255, 255));
        images << QIcon(pixmap);
    }
    return images;
}

TEST(MulTreeImages, EveryFramesChannelNodesShowTheChannelImage)
{
    struct Case {
        const char* frame;
        std::function<std::unique_ptr<TfmDev>()> make;
    };
    const Case cases[] = {
        {"0x66", [] { return std::make_unique<TfmD66Encoder>(nullptr); }},
        {"0x87", [] { return std::make_unique<TfmD87>(nullptr); }},
        {"0x9A", [] { return std::make_unique<TfmD99>(nullptr); }},
        {"0xA0", [] { return std::make_unique<TfmDA0>(nullptr); }},
        {"new 4-in-1", [] { return std::make_unique<TfmNew4In1Encoder>(nullptr); }},
        {"0x78", [] { return std::make_unique<TfmD78>(nullptr); }},
    };
    const TImageList images = MulTreeImages();
    for (const Case& c : cases) {
        for (const bool imagesFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.frame) + (imagesFirst ? ", images first" : ", captions first"));
            const std::unique_ptr<TfmDev> frame = c.make();
            if (imagesFirst)
                frame->SetImageList(&images);
            frame->LoadCaptions();
            if (!imagesFirst)
                frame->SetImageList(&images);
            // Counts the nodes compared, so that a frame whose trees are all still empty fails
            // instead of passing without a single check.
            int channels = 0;
            for (const char* name : {"tvInputProgram", "tvOut1Program"}) {
                const QList<QTreeWidget*> trees = frame->findChildren<QTreeWidget*>(name);
                ASSERT_FALSE(trees.isEmpty()) << name;
                for (QTreeWidget* tree : trees) {
                    const QTreeWidgetItem* root = tree->topLevelItem(0);
                    if (!root)
                        continue;  // an output tree built by its first refresh
                    for (int i = 0; i < root->childCount(); ++i, ++channels)
                        EXPECT_EQ(root->child(i)->icon(0).cacheKey(), images[kChannelImage].cacheKey())
                            << name << " " << root->child(i)->text(0).toStdString();
                }
            }
            EXPECT_GT(channels, 0);
        }
    }
}

// Every frame that multiplexes its own programs drops what it read from one
// unit when another is selected: nothing of the last unit can be selected,
// cancelled or edited for the next one.
TEST(MulTreesOnAChangeOfUnit, NoFrameKeepsTheLastUnitsPrograms)
{
    struct Case {
        const char* frame;
        std::function<std::unique_ptr<TfmDev>()> make;
        std::function<MulHelper&(TfmDev&)> helper;
    };
    // The pointer cast gives null for another type and lets the second be tried; the reference
    // cast throws std::bad_cast if that fails too.
    const auto encoderMul = [](TfmDev& f) -> MulHelper& {
        if (auto* d66 = dynamic_cast<TfmD66Encoder*>(&f))
            return d66->mux->Helper();
        return dynamic_cast<TfmNew4In1Encoder&>(f).mux->Helper();
    };
    const Case cases[] = {
        {"0x66", [] { return std::make_unique<TfmD66Encoder>(nullptr); }, encoderMul},
        {"0x87", [] { return std::make_unique<TfmD87>(nullptr); }, encoderMul},
        {"new 4-in-1", [] { return std::make_unique<TfmNew4In1Encoder>(nullptr); }, encoderMul},
        {"0xA0", [] { return std::make_unique<TfmDA0>(nullptr); },
         [](TfmDev& f) -> MulHelper& { return dynamic_cast<TfmDA0&>(f).Mux()->Helper(); }},
        {"0x9A", [] { return std::make_unique<TfmD99>(nullptr); },
         [](TfmDev& f) -> MulHelper& { return dynamic_cast<TfmD99&>(f).multiplex->mux->Helper(); }},
        {"0x48", [] { return std::make_unique<TfmEn_Mul>(nullptr); },
         [](TfmDev& f) -> MulHelper& { return dynamic_cast<TfmEn_Mul&>(f).multiplex->mux->Helper(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const std::unique_ptr<TfmDev> frame = c.make();
        frame->SetAddress("127.0.0.1", 40001);
        frame->LoadCaptions();
        MulHelper& mul = c.helper(*frame);

        // One program of the first unit in every channel of both trees.
        std::vector<QTreeWidgetItem*> channels;
        for (const char* name : {"tvInputProgram", "tvOut1Program"})
            for (QTreeWidget* tree : frame->findChildren<QTreeWidget*>(name))
                for (int ch = 1; ch <= mul.ChannelCount(); ++ch)
                    if (QTreeWidgetItem* node = GetChannelNode(tree, ch); node && mul.TableOf(node))
                        channels.push_back(node);
        // Both trees have to give a node with a table for each channel; a missing one would
        // otherwise go unchecked below.
        ASSERT_EQ(channels.size(), 2u * static_cast<std::size_t>(mul.ChannelCount()));
        for (QTreeWidgetItem* node : channels) {
            ProgramTable& table = *mul.TableOf(node);
            table.programCount = 1;
            table.programs[0].outputSelection = 1;
            std::strcpy(table.programs[0].name, "First");
            ASSERT_EQ(mul.FillChannelTree(table, node, ChannelNumberOf(node), -1), 1);
        }

        // Just the port differs, and that already makes it another unit. The node pointers
        // gathered above are used again afterwards, so the frame has to empty its channel nodes
        // and tables in place; rebuilding the trees would leave the pointers dangling.
        frame->SetAddress("127.0.0.1", 40002);
        for (QTreeWidgetItem* node : channels) {
            EXPECT_EQ(node->childCount(), 0) << node->text(0).toStdString();
            EXPECT_EQ(mul.TableOf(node)->programCount, 0u) << node->text(0).toStdString();
        }
    }
}

}  // namespace
