// Several blocks of one unit behind one Get and one Set: all kept or none,
// and Set only while every block has a good read at the current address.
#include "frames/BlockGroup.h"

#include "core/MessageCatalog.h"
#include "frames/TfmBlockFrame.h"
#include "platform/Convert.h"
#include "platform/Guard.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <iterator>

using namespace vek;
using namespace vek::test;

namespace {

// The headers differ in length (4, 3 and 5 bytes), and a reply repeats the whole Get header before
// its block, so the size counts just the bytes behind that echo.
struct GroupWire {
    Bytes get;
    Bytes set;
    std::size_t size;
};

// An output block, a clock block and a table-layer block, as a unit of
// several outputs keeps them; each holds one number at its start.
const GroupWire kGroupWires[] = {
    {{0x47, 0x9B, 0x30, 0x00}, {0x47, 0x9B, 0x31, 0x00}, 4},
    {{0x47, 0x9B, 0x32}, {0x47, 0x9B, 0x33}, 2},
    {{0x47, 0x9B, 0x0C, 0x00, 0x00}, {0x47, 0x9B, 0x0C, 0x01, 0x00}, 3},
};

// Keeps the order of the wire table, so Block(i), edits[i] and kGroupWires[i] speak of the same
// block throughout.
std::vector<BlockExchange> GroupExchanges()
{
    std::vector<BlockExchange> out;
    for (const GroupWire& w : kGroupWires)
        out.push_back({.getRequest = w.get, .setHeader = w.set, .blockSize = w.size,
                       .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame,
                       .getTimeoutMs = kAnsweredWaitMs, .setTimeoutMs = kAnsweredWaitMs});
    return out;
}

class GroupFrame : public TfmBlockFrame {
public:
    // Binds byte 0 of each block to its own edit. The remaining bytes belong to no row, so a Set
    // has to send them back as they were read.
    GroupFrame() : TfmBlockFrame(nullptr, 0x9B, 0x9B, GroupExchanges())
    {
        for (std::size_t i = 0; i < edits.size(); ++i) {
            edits[i] = new QLineEdit(this);
            Block(i).SetFields({Integer(0, 1, edits[i])});
        }
    }

    QStringList shown() const { return {edits[0]->text(), edits[1]->text(), edits[2]->text()}; }

    // Its length must match the number of wires: the constructor calls Block(i) for each entry
    // here.
    std::array<QLineEdit*, 3> edits{};
};

// Copies the kept bytes so they can be compared as a whole. The two iterators come from separate
// LastRead() calls, so both calls have to refer to the same storage.
Bytes KeptBlock(BlockBinding& block) { return {block.LastRead().begin(), block.LastRead().end()}; }

class BlockGroupTest : public ::testing::Test {
protected:
    BlockGroupTest()
    {
        frame.SetAddress(dev.ip(), dev.port());
        // Just the writes are answered here. The reads stay unanswered until answerAll(), so a
        // test starts with no block read.
        for (const GroupWire& w : kGroupWires)
            dev.onPrefix(w.set, FakeDevice::EchoHead(w.set.size()));
    }
    // Every block answered, each starting with its number.
    void answerAll(std::uint8_t first)
    {
        // Numbers the blocks upwards: answerAll(10) starts them with 10, 11 and 12. The rest is
        // filled with A0, which shows later whether bytes without a row survive a Set.
        for (std::size_t i = 0; i < std::size(kGroupWires); ++i) {
            Bytes block(kGroupWires[i].size, 0xA0);
            block[0] = static_cast<std::uint8_t>(first + i);
            dev.onPrefix(kGroupWires[i].get, FakeDevice::EchoHead(kGroupWires[i].get.size(), block));
        }
    }
    // Compares whole headers, because the third block's Get and Set agree in their first three
    // bytes. No Set header begins another, so a datagram is listed at most once.
    std::vector<Bytes> setsSent() const
    {
        std::vector<Bytes> out;
        for (const auto& r : dev.received())
            for (const GroupWire& w : kGroupWires)
                if (StartsWith(r.bytes, w.set))
                    out.push_back(r.bytes);
        return out;
    }
    // Edits the exchanges in place, which leaves the good read standing. Tests call it before
    // making a block silent, so the failure comes after 50 ms instead of the full wait.
    void shortenWaits(int ms)
    {
        for (std::size_t i = 0; i < std::size(kGroupWires); ++i) {
            frame.Block(i).Exchange().getTimeoutMs = ms;
            frame.Block(i).Exchange().setTimeoutMs = ms;
        }
    }

    FakeDevice dev;
    GroupFrame frame;
};

}  // namespace

TEST_F(BlockGroupTest, AFailedBlockLeavesEveryBlockAndControlAsItWas)
{
    answerAll(10);
    ASSERT_TRUE(frame.Blocks().Get());
    EXPECT_EQ(frame.shown(), (QStringList{"10", "11", "12"}));
    EXPECT_TRUE(frame.btnSet->isEnabled());

    // The failing block is the last one while the other two answer with new numbers, so a Get that
    // kept blocks one by one would give itself away with 20 and 21.
    const Bytes& last = kGroupWires[2].get;
    struct Failure {
        const char* what;
        FakeDevice::Responder responder;
    };
    // The second reply brings two of three bytes. The third has the full length and differs just
    // in the last byte of its echo, so length alone cannot decide.
    const Failure failures[] = {
        {"no answer", FakeDevice::Silent()},
        {"one byte short", FakeDevice::EchoHead(last.size(), B({99, 0}))},
        {"another command's echo", FakeDevice::Fixed(B({0x47, 0x9B, 0x0C, 0x00, 0x01, 99, 0, 0}))},
    };
    shortenWaits(50);
    for (const Failure& f : failures) {
        // Renews all three answers first; the line after then spoils the last one for this case.
        answerAll(20);
        dev.onPrefix(last, f.responder);
        EXPECT_FALSE(frame.Blocks().Get()) << f.what;
        EXPECT_EQ(frame.shown(), (QStringList{"10", "11", "12"})) << f.what;
        EXPECT_EQ(KeptBlock(frame.Block(0)), B({10, 0xA0, 0xA0, 0xA0})) << f.what << ": the first block as before";
        EXPECT_EQ(KeptBlock(frame.Block(1)), B({11, 0xA0})) << f.what;
        // The earlier good read still stands, so a failed Get does not take Set away.
        EXPECT_TRUE(frame.btnSet->isEnabled()) << f.what;
    }
}

TEST_F(BlockGroupTest, SetWaitsForEveryBlockReadAtTheCurrentAddress)
{
    EXPECT_FALSE(frame.btnSet->isEnabled());
    EXPECT_EQ(frame.Blocks().Set(), BlockBinding::SetResult::NotRead);

    // One block read alone opens nothing.
    answerAll(10);
    // Reads through the single binding and not through the group, which leaves the other two
    // blocks unread.
    ASSERT_TRUE(frame.Block(0).Get());
    EXPECT_FALSE(frame.btnSet->isEnabled());
    EXPECT_EQ(frame.Blocks().Set(), BlockBinding::SetResult::NotRead);
    EXPECT_TRUE(setsSent().empty());

    ASSERT_TRUE(frame.Blocks().Get());
    EXPECT_TRUE(frame.btnSet->isEnabled());
    frame.edits[1]->setText("77");
    ASSERT_EQ(frame.Blocks().Set(), BlockBinding::SetResult::Sent);
    // Each header is followed by its block: the typed 77 in the second, the numbers as read in the
    // others, and A0 in the bytes without a row.
    EXPECT_EQ(setsSent(), (std::vector<Bytes>{B({0x47, 0x9B, 0x31, 0x00, 10, 0xA0, 0xA0, 0xA0}),
                                              B({0x47, 0x9B, 0x33, 77, 0xA0}),
                                              B({0x47, 0x9B, 0x0C, 0x01, 0x00, 12, 0xA0, 0xA0})}));

    // A control that does not convert stops Set before the first block.
    dev.clearReceived();
    // The bad text sits in the third block, while the first two would convert. That nothing is
    // sent shows that all the blocks are built before the first goes out.
    frame.edits[2]->setText("x");
    EXPECT_THROW(static_cast<void>(frame.Blocks().Set()), ConvertError);
    EXPECT_TRUE(setsSent().empty());

    // Another unit: what was read belongs to the old one.
    frame.edits[2]->setText("1");
    // The port alone makes it another unit. The third edit converts again by now, so the refusal
    // below is due to the address.
    frame.SetAddress(dev.ip(), dev.port() + 1);
    EXPECT_FALSE(frame.btnSet->isEnabled());
    EXPECT_EQ(frame.Blocks().Set(), BlockBinding::SetResult::NotRead);
    EXPECT_TRUE(setsSent().empty());
}

TEST_F(BlockGroupTest, TheFrameButtonsReadAllAndReportAnUnansweredBlock)
{
    answerAll(10);
    ASSERT_TRUE(frame.Blocks().Get());
    shortenWaits(50);
    dev.onPrefix(kGroupWires[1].set, FakeDevice::Silent());
    {
        // This scope ends the first recording, so the one further down holds just the message of
        // the Get.
        DialogScript dialogs;
        frame.btnSetClick();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromStdString(Msg(MsgId::SettingFailure))});
    }
    // Unlike side rows, where an unanswered write stops the Set, a group goes on through all its
    // blocks and reports the failure once.
    EXPECT_EQ(setsSent().size(), 3u) << "the blocks after the unanswered one still go out";

    dev.onPrefix(kGroupWires[0].get, FakeDevice::Silent());
    DialogScript dialogs;
    frame.btnGetClick();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromStdString(Msg(MsgId::GettingFailure))});
}

TEST_F(BlockGroupTest, AQuietRereadRenewsEveryBlockOrNoneAndShowsNothing)
{
    answerAll(10);
    ASSERT_TRUE(frame.Blocks().Get());
    frame.edits[0]->setText("5");  // the operator's edit survives a poll

    shortenWaits(50);
    answerAll(30);
    // The blocks on either side of this one do answer, with 30 and 32, and still must not replace
    // what is kept.
    dev.onPrefix(kGroupWires[1].get, FakeDevice::Silent());
    EXPECT_FALSE(frame.Blocks().Reread());
    EXPECT_EQ(KeptBlock(frame.Block(0)), B({10, 0xA0, 0xA0, 0xA0})) << "none renewed";

    answerAll(30);
    ASSERT_TRUE(frame.Blocks().Reread());
    // The unit now holds 30, 31 and 32, but a reread touches just the kept bytes: the typed 5 and
    // the older 11 and 12 stay on show.
    EXPECT_EQ(frame.shown(), (QStringList{"5", "11", "12"}));
    EXPECT_EQ(KeptBlock(frame.Block(0)), B({30, 0xA0, 0xA0, 0xA0}));
    EXPECT_EQ(KeptBlock(frame.Block(2)), B({32, 0xA0, 0xA0}));
}
