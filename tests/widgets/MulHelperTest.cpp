// MulHelper against a unit on loopback, through a frame that speaks the
// commands of the 5-channel encoder-multiplexer.
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/ProgramListCodecs.h"
#include "platform/CatalogText.h"
#include "support/FakeDevice.h"
#include "support/qt/DialogScript.h"
#include "widgets/ItemData.h"
#include "widgets/MulHelper.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/TreeHelpers.h"

#include <QPixmap>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kTimeoutMs = 3000;
constexpr std::uint8_t kType = 0x87;

// The frame side: each operation is one exchange with the unit.
class MulFrame : public MulInterface {
public:
    explicit MulFrame(FakeDevice& dev) : dev_(dev) { helper.Init(&input, &output, 5); }

    // Differs from the read in ReadOutputChannel only in the last byte, 0x01 against 0x00. The
    // tests tell an applied channel from a re-read one by that byte.
    void ApplyChannel(int channel) override
    {
        u8 req[5] = {0x47, kType, 0x58, static_cast<u8>(channel), 0x01};
        Exchange(req, 5);
    }
    // Reloads the channels one by one, numbered from 1, with selection filter 1, and counts the
    // passes so that a test can tell whether the helper asked for a refresh.
    void RefreshOutputTree() override
    {
        ++outputRefreshes;
        for (int ch = 1; ch <= helper.ChannelCount(); ++ch)
            helper.RefreshOutputChannel(GetChannelNode(&output, ch), 1);
    }
    QTreeWidgetItem* FindProgramNode(int channel, int index) override
    {
        QTreeWidgetItem* ch = GetChannelNode(&input, channel);
        for (int i = 0; ch && i < ch->childCount(); ++i)
            if (NodeValue(ch->child(i)) == index)
                return ch->child(i);
        return nullptr;
    }
    // The reply lands in the same buffer that carried the request. The result is the reply's
    // length, or 0 when none came.
    int ReadInputChannel(int channel, std::span<std::uint8_t> buffer) override
    {
        u8 req[4] = {0x47, kType, 0x56, static_cast<u8>(channel)};
        return Read(req, 4, buffer);
    }
    int ReadOutputChannel(int channel, std::span<std::uint8_t> buffer) override
    {
        u8 req[5] = {0x47, kType, 0x58, static_cast<u8>(channel), 0x00};
        return Read(req, 5, buffer);
    }
    // The table follows a 9-byte head, so a reply needs at least 10 bytes: one of 169 bytes gives
    // a size of 160. On failure size keeps its old value and the buffer holds zeros.
    bool ReadSwitchTable(std::span<std::uint8_t> buffer, std::size_t& size) override
    {
        std::array<u8, 4096> reply{0x47, kType, 0x51, 0x02, 0x00};
        const int n = UdpRequest(dev_.ip(), dev_.port(), reply.data(), static_cast<int>(reply.size()), 5,
                                 kTimeoutMs);
        std::fill(buffer.begin(), buffer.end(), 0);
        if (n < 10)
            return false;
        size = std::min<std::size_t>(static_cast<std::size_t>(n) - 9, buffer.size());
        std::copy_n(reply.begin() + 9, size, buffer.begin());
        return true;
    }
    // Sends the whole table behind a 9-byte head. An answer counts as success whatever its
    // content; without one the result is false, which the test of the unanswered write relies on.
    bool WriteSwitchTable(std::span<const std::uint8_t> table) override
    {
        Bytes req{0x47, kType, 0x52, 0x02, 0x00, 0x01, 0x00, 0xA0, 0x00};
        req.insert(req.end(), table.begin(), table.end());
        return Exchange(req.data(), static_cast<int>(req.size()), writeTimeoutMs) > 0;
    }
    // Builds an 8-byte head with the packed program behind it. Bytes 4 and 5 hold the length of
    // what follows them, high byte first: the two remaining head bytes plus the packed size, so 20
    // packed bytes give 22, or 0x00 0x16. Byte 7 is the program's index counted from 1.
    void SendProgram(const ProgramRecord& record) override
    {
        std::array<u8, 8 + ProgramTlv::kMaxSize> req{};
        const int tlv = PackProgramTlv(record, std::span(req).subspan(8));
        req[0] = 0x47;
        req[1] = kType;
        req[2] = 0x57;
        req[3] = static_cast<u8>(record.channel);
        StoreUInt(&req[4], static_cast<std::uint32_t>(tlv + 2), 2, ByteOrder::BigEndian);
        req[7] = static_cast<u8>(record.index + 1);
        Exchange(req.data(), 8 + tlv);
    }
    QTreeWidgetItem* AddProgramNode(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                    const QString& name, int number) override
    {
        // The namespace is needed: without it the name would find this member function, which
        // would call itself without end.
        return vek::AddProgramNode(parent, image, record, name, number);
    }

    QTreeWidget input;
    QTreeWidget output;
    // Declared after the two trees, so it is destroyed while they still exist.
    MulHelper helper{*this};
    int outputRefreshes = 0;
    int writeTimeoutMs = kTimeoutMs;  // a test of an unanswered write keeps it short
    int readTimeoutMs = kTimeoutMs;   // and one of an unanswered list its read

private:
    // UdpRequest uses one buffer for request and reply, so the request is first copied into one
    // with room for the answer. len must not exceed the 4096 bytes of that buffer.
    int Exchange(const u8* req, int len, int timeoutMs = kTimeoutMs)
    {
        std::array<u8, 4096> buf{};
        std::memcpy(buf.data(), req, static_cast<std::size_t>(len));
        return UdpRequest(dev_.ip(), dev_.port(), buf.data(), static_cast<int>(buf.size()), len, timeoutMs);
    }
    int Read(const u8* req, int len, std::span<std::uint8_t> buffer)
    {
        std::memcpy(buffer.data(), req, static_cast<std::size_t>(len));
        const int n = UdpRequest(dev_.ip(), dev_.port(), buffer.data(), static_cast<int>(buffer.size()), len,
                                 readTimeoutMs);
        return n > 0 ? n : 0;
    }
    FakeDevice& dev_;
};

// A program in the older list form: A0 A1 A2, no ECM PIDs.
void AppendProgram(Bytes& list, std::uint8_t selection, std::uint16_t number, const char* name)
{
    const std::size_t nameLen = std::strlen(name);
    // A0's length spans the whole record after its own three bytes: 8 bytes of fields, A1 with 2 +
    // 3 bytes, and A2 with 2 bytes and the name. For " Prg1 ", 6 characters, that is 15 + 6 = 21.
    const std::uint16_t a0Len = static_cast<std::uint16_t>(8 + 2 + 3 + 2 + nameLen);
    // The PMT PID is the fixed pair 0x01 0x00 after the selection and a zero byte, and the program
    // number follows it. The modify test finds its edited PID at the same place in the packed
    // record.
    list.insert(list.end(), {0xA0, static_cast<u8>(a0Len >> 8), static_cast<u8>(a0Len), selection, 0x00, 0x01,
                             0x00, static_cast<u8>(number >> 8), static_cast<u8>(number), 0x01, 0x01});
    list.insert(list.end(), {0xA1, 0x03, 0x02, 0x01, 0x01});
    list.insert(list.end(), {0xA2, static_cast<u8>(nameLen)});
    list.insert(list.end(), name, name + nameLen);
}

// Builds a list reply: an 8-byte head with the program count in its last byte, then one program
// per selection value. Programs are numbered from 1, and their names carry a blank on both sides
// so that a test can see the trimming.
Bytes ListReply(std::uint8_t cmd, std::uint8_t channel, std::initializer_list<std::uint8_t> selections)
{
    Bytes list{0x47, kType, cmd, channel, 0, 0, 0, static_cast<u8>(selections.size())};
    int i = 0;
    for (std::uint8_t s : selections) {
        ++i;
        AppendProgram(list, s, static_cast<std::uint16_t>(i), (" Prg" + std::to_string(i) + " ").c_str());
    }
    return list;
}

// Repeats the pattern 1, 0, 0 behind the 9-byte head. The mixed values make a write to the wrong
// byte, or a table rebuilt from nothing, visible in a comparison.
Bytes SwitchTableReply(std::size_t tableBytes)
{
    Bytes reply{0x47, kType, 0x51, 0x02, 0x00, 0, 0, 0, 0};
    for (std::size_t i = 0; i < tableBytes; ++i)
        reply.push_back(static_cast<u8>(i % 3 == 0));
    return reply;
}

std::vector<Bytes> RequestsWithPrefix(const FakeDevice& dev, const Bytes& prefix)
{
    std::vector<Bytes> out;
    for (const auto& r : dev.received())
        if (r.bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), r.bytes.begin()))
            out.push_back(r.bytes);
    return out;
}

// Sets the answers the tests start from. Only channel 2 has programs: five on the input, where
// indices 1 and 4 are selected, and three on the output, where indices 0 and 2 have selection 1.
// dev comes before frame, because the frame keeps a reference to it.
struct MulHelperTest : ::testing::Test {
    MulHelperTest()
    {
        dev.replyTo({0x47, kType, 0x56, 0x02}, ListReply(0x56, 2, {0, 1, 0, 0, 1}));
        // Channel 2's list read gets its own answer on the next line; other 0x58 requests come
        // back as sent. For a list read that is 5 bytes, less than the 8-byte head of a list.
        dev.onPrefix({0x47, kType, 0x58}, FakeDevice::Echo());
        dev.replyTo({0x47, kType, 0x58, 0x02, 0x00}, ListReply(0x58, 2, {1, 2, 1}));
        dev.onPrefix({0x47, kType, 0x52}, FakeDevice::EchoHead(9));
        dev.onPrefix({0x47, kType, 0x57}, FakeDevice::EchoHead(8));
        dev.replyTo({0x47, kType, 0x51}, SwitchTableReply(160));
    }
    QTreeWidgetItem* InputChannel(int ch) { return GetChannelNode(&frame.input, ch); }

    FakeDevice dev;
    MulFrame frame{dev};
};

}  // namespace

TEST_F(MulHelperTest, InitBuildsChannelNodesUnderBothRoots)
{
    MulFrame four(dev);
    // The constructor has already built five channels, so this also shows that a second Init
    // replaces the old nodes instead of adding to them.
    four.helper.Init(&four.input, &four.output, 4);
    for (QTreeWidget* tree : {&four.input, &four.output}) {
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        EXPECT_TRUE(root->isExpanded());
        ASSERT_EQ(root->childCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(root->child(i)->text(0), QString("CH%1").arg(i + 1));
            EXPECT_EQ(NodeImage(root->child(i)), MulHelper::kImageChannel);
            EXPECT_NE(four.helper.TableOf(root->child(i)), nullptr);
        }
    }
    EXPECT_EQ(four.input.topLevelItem(0)->text(0), "Input Program Information");
    EXPECT_EQ(four.output.topLevelItem(0)->text(0), "Output Program Information");
    EXPECT_NE(four.helper.TableOf(GetChannelNode(&four.input, 1)),
              four.helper.TableOf(GetChannelNode(&four.output, 1)));
    EXPECT_EQ(four.helper.TableOf(four.input.topLevelItem(0)), nullptr);
}

TEST_F(MulHelperTest, InputRefreshShowsEveryProgramWithItsSelectionImage)
{
    frame.helper.RefreshInputChannel(InputChannel(2));
    QTreeWidgetItem* ch = InputChannel(2);
    EXPECT_EQ(ch->text(0), "CH2 Program Count5");
    ASSERT_EQ(ch->childCount(), 5);
    EXPECT_EQ(ch->child(0)->text(0), "Program 1 Prg1");  // blanks around the name removed
    EXPECT_EQ(NodeImage(ch->child(0)), MulHelper::kImageUnselected);
    EXPECT_EQ(NodeImage(ch->child(1)), MulHelper::kImageSelected);
    EXPECT_TRUE(ch->isExpanded());
}

TEST_F(MulHelperTest, OutputRefreshWithFilterCountsOnlyMatchingPrograms)
{
    // The selections on this output are 1, 2 and 1, so filter 1 keeps the first and the third
    // program. Names keep the numbers of the full list: the second row is Program 3.
    frame.helper.RefreshOutputChannel(GetChannelNode(&frame.output, 2), 1);
    QTreeWidgetItem* ch = GetChannelNode(&frame.output, 2);
    EXPECT_EQ(ch->text(0), "CH2 Program Count2");
    ASSERT_EQ(ch->childCount(), 2);
    EXPECT_EQ(ch->child(1)->text(0), "Program 3 Prg3");
}

TEST_F(MulHelperTest, OutputRefreshWithoutReplyKeepsThePreviousPrograms)
{
    QTreeWidgetItem* ch = GetChannelNode(&frame.output, 2);
    // Filter -1 shows the programs whatever their selection, here all three.
    frame.helper.RefreshOutputChannel(ch, -1);
    dev.replyTo({0x47, kType, 0x58, 0x02, 0x00}, {0x47}, -1);  // too short to be a list
    frame.helper.RefreshOutputChannel(ch, -1);
    EXPECT_EQ(ch->childCount(), 3);
}

// A channel whose list never came counts nothing: no rows, its name alone,
// never "Program Count0" for a unit that gave no count.
TEST_F(MulHelperTest, AListThatNeverCameShowsTheChannelsNameAlone)
{
    struct Case {
        const char* what;
        bool input;
        Bytes request;
    };
    const Case cases[] = {
        {"input list", true, {0x47, kType, 0x56, 0x04}},
        {"output list", false, {0x47, kType, 0x58, 0x04, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MulFrame fresh(dev);
        fresh.readTimeoutMs = 50;
        dev.silentTo(c.request);
        QTreeWidgetItem* channel = GetChannelNode(c.input ? &fresh.input : &fresh.output, 4);
        if (c.input)
            fresh.helper.RefreshInputChannel(channel);
        else
            fresh.helper.RefreshOutputChannel(channel, -1);
        EXPECT_EQ(channel->text(0), "CH4");
        EXPECT_EQ(channel->childCount(), 0);
    }
    // The control: a list that came counts its programs.
    dev.replyTo({0x47, kType, 0x56, 0x04}, ListReply(0x56, 4, {1, 0}));
    frame.helper.RefreshInputChannel(InputChannel(4));
    EXPECT_EQ(InputChannel(4)->text(0), "CH4 Program Count2");
}

// A frame may name its channel nodes itself; forgetting a unit gives each
// node the name it had before a list counted programs there.
TEST_F(MulHelperTest, ForgettingTheUnitShowsEachChannelNodeAsBuilt)
{
    GetChannelNode(&frame.output, 3)->setText(0, "Encoder 3");
    dev.replyTo({0x47, kType, 0x58, 0x03, 0x00}, ListReply(0x58, 3, {1}));
    frame.helper.RefreshInputChannel(InputChannel(2));
    for (int ch : {2, 3})
        frame.helper.RefreshOutputChannel(GetChannelNode(&frame.output, ch), 1);
    ASSERT_EQ(InputChannel(2)->text(0), "CH2 Program Count5");
    ASSERT_EQ(GetChannelNode(&frame.output, 2)->text(0), "CH2 Program Count2");
    // The counted text is built from the channel number, not from the name the frame gave. That
    // name must therefore be kept elsewhere until ForgetPrograms puts it back.
    ASSERT_EQ(GetChannelNode(&frame.output, 3)->text(0), "CH3 Program Count1");

    frame.helper.ForgetPrograms();
    EXPECT_EQ(InputChannel(2)->text(0), "CH2");
    EXPECT_EQ(InputChannel(2)->childCount(), 0);
    EXPECT_EQ(GetChannelNode(&frame.output, 2)->text(0), "CH2");
    EXPECT_EQ(GetChannelNode(&frame.output, 3)->text(0), "Encoder 3");
    EXPECT_EQ(GetChannelNode(&frame.output, 1)->text(0), "CH1") << "never counted";

    frame.helper.RefreshOutputChannel(GetChannelNode(&frame.output, 2), 1);
    EXPECT_EQ(GetChannelNode(&frame.output, 2)->text(0), "CH2 Program Count2") << "counted again for the next unit";
}

TEST_F(MulHelperTest, SelectChangesOneSwitchByteAndMovesToTheNextProgram)
{
    frame.helper.RefreshInputChannel(InputChannel(2));
    QTreeWidgetItem* program = InputChannel(2)->child(3);  // index 3 of channel 2
    dev.clearReceived();

    EXPECT_TRUE(frame.helper.SelectProgram(program, 32, 1));

    const auto writes = RequestsWithPrefix(dev, {0x47, kType, 0x52});
    ASSERT_EQ(writes.size(), 1u);
    Bytes expected = SwitchTableReply(160);
    expected.erase(expected.begin(), expected.begin() + 9);
    // Channel 2 starts one stride into the table, so index 3 lies at (2 - 1) * 32 + 3 = 35. The
    // pattern has 0 there, since 35 % 3 is 2, and setting it to 1 is the one change allowed.
    expected[35] = 1;
    EXPECT_EQ(Bytes(writes[0].begin() + 9, writes[0].end()), expected);
    EXPECT_EQ(RequestsWithPrefix(dev, {0x47, kType, 0x58, 0x02, 0x01}).size(), 1u);  // applied
    EXPECT_EQ(frame.outputRefreshes, 1);
    EXPECT_EQ(NodeImage(program), MulHelper::kImageSelected);
    EXPECT_EQ(frame.input.currentItem(), InputChannel(2)->child(4));
}

TEST_F(MulHelperTest, RemoveFromOutputSelectsTheNeighbourAfterTheRebuild)
{
    frame.helper.RefreshInputChannel(InputChannel(2));
    frame.RefreshOutputTree();
    // With filter 1 the output's rows hold indices 0 and 2. The refresh inside SelectProgram
    // builds the rows again, so this pointer must not be used after the call; the checks ask the
    // tree for its current item instead.
    QTreeWidgetItem* program = GetChannelNode(&frame.output, 2)->child(0);  // index 0
    EXPECT_TRUE(frame.helper.SelectProgram(program, 32, 0));
    EXPECT_EQ(NodeImage(InputChannel(2)->child(0)), MulHelper::kImageUnselected);
    QTreeWidgetItem* current = frame.output.currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(ChannelOfNode(current), 2);
    EXPECT_EQ(NodeValue(current), 2);  // the next program shown on output 1
}

TEST_F(MulHelperTest, NothingIsWrittenWithoutTheUnitsSwitchTable)
{
    frame.helper.RefreshInputChannel(InputChannel(2));
    // SelectProgram needs a table that reaches the program's byte, here 35: a 3-byte reply gives
    // no table, and 20 bytes end too early. With a stride of 3, index 3 would fall on byte 3 + 3 =
    // 6, the first of channel 3, so it is refused, and without a message.
    const struct {
        const char* what;
        Bytes reply;
        int stride;
        int row;
        bool told;
    } cases[] = {
        {"no switch table", {0x47, kType, 0x51}, 32, 3, true},
        {"table too short for the program", SwitchTableReply(20), 32, 3, true},
        {"index beyond the stride", SwitchTableReply(160), 3, 3, false},
    };
    for (const auto& c : cases) {
        dev.replyTo({0x47, kType, 0x51}, c.reply);
        dev.clearReceived();
        DialogScript dialogs;
        EXPECT_FALSE(frame.helper.SelectProgram(InputChannel(2)->child(c.row), c.stride, 1)) << c.what;
        EXPECT_TRUE(RequestsWithPrefix(dev, {0x47, kType, 0x52}).empty()) << c.what;
        EXPECT_TRUE(RequestsWithPrefix(dev, {0x47, kType, 0x58}).empty()) << c.what;
        EXPECT_EQ(dialogs.messageTexts().size(), c.told ? 1 : 0) << c.what;
    }
}

// Select and Cancel whose switch-table write the unit never answers: the
// program keeps the image read last, nothing is applied or re-read, and the
// failure is told.
TEST_F(MulHelperTest, AnUnansweredSwitchWriteIsToldAndChangesNothingShown)
{
    frame.helper.RefreshInputChannel(InputChannel(2));
    frame.RefreshOutputTree();
    frame.writeTimeoutMs = 100;
    dev.silentTo({0x47, kType, 0x52});
    const struct {
        const char* what;
        QTreeWidget* tree;  // holds program index 0 of channel 2 as its first
        std::uint8_t value;
    } cases[] = {
        {"select", &frame.input, 1},
        {"cancel", &frame.output, 0},
    };
    for (const auto& c : cases) {
        // Taken before the call, because the test is about nothing changing, whatever the earlier
        // reads left.
        const int refreshes = frame.outputRefreshes;
        const int image = NodeImage(InputChannel(2)->child(0));
        dev.clearReceived();
        DialogScript dialogs;
        EXPECT_FALSE(frame.helper.SelectProgram(GetChannelNode(c.tree, 2)->child(0), 32, c.value)) << c.what;
        EXPECT_EQ(RequestsWithPrefix(dev, {0x47, kType, 0x52}).size(), 1u) << c.what;
        EXPECT_TRUE(RequestsWithPrefix(dev, {0x47, kType, 0x58}).empty()) << c.what;
        EXPECT_EQ(frame.outputRefreshes, refreshes) << c.what;
        EXPECT_EQ(NodeImage(InputChannel(2)->child(0)), image) << c.what;
        EXPECT_EQ(dialogs.messageTexts(), QStringList{CatalogText(MsgId::SettingFailure)}) << c.what;
    }
}

TEST_F(MulHelperTest, SelectOnAChannelNodeDoesNothing)
{
    dev.clearReceived();
    EXPECT_FALSE(frame.helper.SelectProgram(InputChannel(1), 32, 1));
    // Not even the switch table is read, as the node is found to be no program before the unit is
    // asked.
    EXPECT_EQ(dev.receivedCount(), 0u);
}

TEST_F(MulHelperTest, ModifySendsTheEditedCopyAndKeepsTheTable)
{
    frame.RefreshOutputTree();
    QTreeWidgetItem* program = GetChannelNode(&frame.output, 2)->child(1);  // index 2
    ProgramTable* table = frame.helper.TableOf(GetChannelNode(&frame.output, 2));
    // The editor changes the record through its reference and returns true to have it sent, or
    // false to cancel.
    frame.helper.SetProgramEditor([](ProgramRecord& r) {
        r.pmtPid = 0x0222;
        return true;
    });
    dev.clearReceived();
    frame.helper.ModifyProgram(program);

    const auto sent = RequestsWithPrefix(dev, {0x47, kType, 0x57});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][3], 2);  // channel
    EXPECT_EQ(sent[0][7], 3);  // index + 1
    EXPECT_EQ(sent[0][13], 0x02);
    EXPECT_EQ(sent[0][14], 0x22);  // the edited PMT PID
    EXPECT_EQ(table->programs[2].pmtPid, 0x0100);
    // One pass was asked for by the test itself above, the other by ModifyProgram after sending.
    EXPECT_EQ(frame.outputRefreshes, 2);
}

TEST_F(MulHelperTest, ModifyWarnsWithoutAProgramAndSendsNothingWhenCancelled)
{
    DialogScript dialogs;
    frame.helper.ModifyProgram(GetChannelNode(&frame.output, 1));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Please Select Program Number"});

    frame.RefreshOutputTree();
    frame.helper.SetProgramEditor([](ProgramRecord&) { return false; });
    dev.clearReceived();
    frame.helper.ModifyProgram(GetChannelNode(&frame.output, 2)->child(0));
    EXPECT_TRUE(RequestsWithPrefix(dev, {0x47, kType, 0x57}).empty());
}

TEST_F(MulHelperTest, TheNodesShowTheirImagesAfterEveryChange)
{
    QList<QIcon> images;
    for (int k = 0; k < 7; ++k) {
        QPixmap pixmap(2, 2);
        pixmap.fill(QColor::fromHsv(k * 50, 255, 255));
        images << QIcon(pixmap);
    }
    // Copies of a QIcon share its cache key, so equal keys mean that the node shows this very
    // image. A null node counts as not showing it.
    const auto shows = [&images](const QTreeWidgetItem* node, int image) {
        return node && node->icon(0).cacheKey() == images[image].cacheKey();
    };
    frame.helper.SetImages(&images);
    EXPECT_TRUE(shows(InputChannel(2), MulHelper::kImageChannel));
    EXPECT_TRUE(shows(GetChannelNode(&frame.output, 5), MulHelper::kImageChannel));

    frame.helper.RefreshInputChannel(InputChannel(2));
    EXPECT_TRUE(shows(InputChannel(2)->child(0), MulHelper::kImageUnselected));
    EXPECT_TRUE(shows(InputChannel(2)->child(1), MulHelper::kImageSelected));

    // Select, then cancel from the output: the input node's icon follows both.
    QTreeWidgetItem* program = InputChannel(2)->child(0);  // index 0
    ASSERT_TRUE(frame.helper.SelectProgram(program, 32, 1));
    EXPECT_TRUE(shows(program, MulHelper::kImageSelected));
    // The output rows exist only since the selection above, whose refresh read the output lists
    // for the first time in this test.
    QTreeWidgetItem* out = GetChannelNode(&frame.output, 2)->child(0);  // index 0
    EXPECT_TRUE(shows(out, MulHelper::kImageSelected));
    ASSERT_TRUE(frame.helper.SelectProgram(out, 32, 0));
    EXPECT_TRUE(shows(program, MulHelper::kImageUnselected));

    // Trees built again keep showing the images given before.
    frame.helper.Init(&frame.input, &frame.output, 5);
    EXPECT_TRUE(shows(InputChannel(1), MulHelper::kImageChannel));
}
