/*
 * Runs the block-wise upload and download of a configuration blob against a scripted unit, then
 * the file save and load built on them. In an upload the unit steers: each answer names the block
 * it wants next, and the sender finishes with an end datagram. In a download the caller learns the
 * size first and then asks for block after block until the end marker. Data replies carry no block
 * number, so a save compares two downloads before it replaces a file. Each test installs the
 * unit's rules before the call, then checks results, recorded datagrams or files.
 */
#include "core/ConfigBlob.h"

#include "core/AtomicFile.h"

#include "support/DeviceTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Each reply is awaited this long: enough for the unit's thread on a loaded
// machine, short enough for the cases that end in silence.
constexpr int kShortMs = 1000;
// The number the unit hands out at the start. Each later datagram of the same transfer repeats it,
// apart from the download's end marker.
const Bytes kTransfer = B({0xA1, 0xB2, 0xC3, 0xD4});

Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The values repeat only every 251 bytes, which divides none of the block sizes used here, so
// neighbouring blocks differ and a swapped or repeated one shows. `seed` shifts the sequence to
// give another blob.
Bytes Pattern(std::size_t n, int seed = 0)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed)) % 251);
    return b;
}

// The unit's upload answer: the block it wants next, then the transfer number.
Bytes WantBlock(int block, const Bytes& transfer = kTransfer)
{
    // The block number goes first, high byte before low: block 1 gives 00 01 A1 B2 C3 D4.
    return Join(B({block >> 8, block & 0xFF}), transfer);
}

// A unit taking an upload: the start is answered with `first` (-1: silence),
// the k-th data datagram with answers[k] (-1 or beyond the list: silence).
// Added to an answer of ScriptUpload: it comes twice.
constexpr int kTwice = 1 << 16;

// The rules tell the datagrams apart by their first bytes: 0x01 for data, 0x02 for the end, 0x47
// 0xB1 for the start. The start answer carries kTransfer whatever `transfer` says; the parameter
// changes only the answers to data.
void ScriptUpload(FakeDevice& dev, int first, std::vector<int> answers, Bytes transfer = kTransfer)
{
    // Captured values are const inside this lambda, and it may be copied. Counting through a
    // shared pointer gets round the first and lets all copies share one count.
    dev.onPrefix(B({0x01}), [answers, transfer, k = std::make_shared<std::size_t>(0)](const Bytes&) {
        const std::size_t i = (*k)++;
        if (i >= answers.size() || answers[i] < 0)
            return std::vector<FakeDevice::Reply>{};
        // The remainder strips the marker for a doubled answer: 1 + 65536 gives block 1 again.
        // Block numbers fit in 16 bits, so the marker can't collide with one.
        const FakeDevice::Reply reply{WantBlock(answers[i] % kTwice, transfer), {}, {}};
        if (answers[i] >= kTwice)
            return std::vector<FakeDevice::Reply>{reply, reply};
        return std::vector<FakeDevice::Reply>{reply};
    });
    // The end datagram gets no answer, so an upload can't make its result depend on one.
    dev.onPrefix(B({0x02}), FakeDevice::Silent());
    dev.onPrefix(B({0x47, 0xB1}), first < 0 ? FakeDevice::Silent() : FakeDevice::Fixed(WantBlock(first)));
}

// Keeps the order of arrival. It suits uploads only, since a download's block requests begin with
// the high byte of a block number instead of a type.
std::vector<Bytes> DataDatagrams(const FakeDevice& dev)
{
    std::vector<Bytes> out;
    for (const auto& r : dev.received())
        if (!r.bytes.empty() && r.bytes[0] == 0x01)
            out.push_back(r.bytes);
    return out;
}

// A unit giving a download: the start reply, then for each block request the
// answer of `block` (an empty optional: silence), sent twice for block `twice`.
using BlockAnswer = std::function<std::optional<Bytes>(int block)>;
void ScriptDownload(FakeDevice& dev, Bytes startReply, BlockAnswer answer, int twice = -1)
{
    dev.onAny([answer, twice](const Bytes& req) {
        // A block request starts with the block number, high byte first, so 00 02 asks for block
        // 2. A datagram too short to hold one counts as block -1.
        const int block = req.size() >= 2 ? (req[0] << 8 | req[1]) : -1;
        const auto a = answer(block);
        if (!a)
            return std::vector<FakeDevice::Reply>{};
        std::vector<FakeDevice::Reply> replies{{*a, {}, {}}};
        if (block == twice)
            replies.push_back(replies.front());
        return replies;
    });
    dev.onPrefix(B({0x47, 0xB0}), FakeDevice::Fixed(std::move(startReply)));
}

// Nine bytes in all: a zero, the transfer number and the size with its high byte first. A size of
// 1500 ends in 00 00 05 DC.
Bytes StartReply(std::uint32_t size, const Bytes& transfer = kTransfer)
{
    return Join(Join(B({0x00}), transfer),
                B({int(size >> 24), int(size >> 16 & 0xFF), int(size >> 8 & 0xFF), int(size & 0xFF)}));
}

// Block answers cutting `blob` into pieces of `piece` bytes, then the end marker.
BlockAnswer Serve(Bytes blob, std::size_t piece)
{
    // The lambda owns copies of the blob and the piece size, so the rule can outlive the
    // arguments. It keeps no state either: the same block number gets the same answer in a second
    // download.
    return [blob, piece](int block) -> std::optional<Bytes> {
        const std::size_t from = static_cast<std::size_t>(block) * piece;
        // With 1500 bytes in pieces of 1000, block 0 gives 1000 bytes, block 1 gives 500 and block
        // 2 the end marker. An empty blob gets the marker at block 0.
        if (from >= blob.size())
            return B({0x02});
        const auto to = std::min(blob.size(), from + piece);
        return Join(Join(B({0x00}), kTransfer), Bytes(blob.begin() + long(from), blob.begin() + long(to)));
    };
}

class ConfigBlobTest : public DeviceTest {};

}  // namespace

TEST_F(ConfigBlobTest, UploadFollowsTheBlocksTheUnitAsksFor)
{
    struct Case {
        const char* what;
        std::size_t size;
        int first;
        // Entry k is the block named after the k-th data datagram, so a run sends `first`, then
        // answers[0], answers[1] and so on until it ends.
        std::vector<int> answers;
        bool ok;
        std::vector<int> sentBlocks;
    };
    // Blocks hold 600 bytes, so 1300 bytes make blocks 0 to 2 and an answer of 3 means all were
    // taken. An answer may name the block just sent or the next one; anything else ends the
    // upload. One block goes out at most six times. Silence is accepted only once the last block
    // was sent, and a block that never went out makes the result false. An answer that merely
    // arrives twice must not cause a repeat.
    const std::vector<Case> cases = {
        {"in order", 1300, 0, {1, 2, 3}, true, {0, 1, 2}},
        {"unit repeats a block", 1300, 0, {1, 1, 2, 3}, true, {0, 1, 1, 2}},
        {"exact multiple of the block size", 1200, 0, {1, 2}, true, {0, 1}},
        {"unit starts at block 1: block 0 never goes out", 1300, 1, {2, 3}, false, {1, 2}},
        {"empty blob", 0, 0, {}, true, {}},
        {"unit stops answering after the second block", 1300, 0, {1}, false, {0, 1}},
        {"unit answers 0, 1, 2 and not the last block", 1300, 0, {1, 2}, true, {0, 1, 2}},
        {"unit asks for the last block again once it went out", 1300, 0, {1, 2, 2, 3}, true, {0, 1, 2, 2}},
        {"the last block asked again, then silence", 1300, 0, {1, 2, 2}, true, {0, 1, 2, 2}},
        {"the last block asked again and again", 1300, 0, {1, 2, 2, 2, 2, 2, 2, 2}, false, {0, 1, 2, 2, 2, 2, 2, 2}},
        {"after the last block the unit goes back", 1300, 0, {1, 2, 0}, false, {0, 1, 2}},
        {"after the last block the unit asks beyond the next", 1300, 0, {1, 2, 4}, false, {0, 1, 2}},
        {"a middle block asked again and again", 1300, 0, {1, 1, 1, 1, 1, 1, 1, 1}, false, {0, 1, 1, 1, 1, 1, 1}},
        {"a repeated block counts once", 1800, 0, {1, 1, 2, 2, 3}, true, {0, 1, 1, 2, 2}},
        {"the answer asking for block 1 comes twice", 1300, 0, {1 + kTwice, 2, 3}, true, {0, 1, 2}},
        {"the answer after the last block comes twice", 1300, 0, {1, 2, 3 + kTwice}, true, {0, 1, 2}},
        {"no start reply", 1300, -1, {}, false, {}},
        {"start names a block past the blob", 1300, 3, {}, false, {}},
        {"empty blob but a block is named", 0, 1, {}, false, {}},
        {"unit skips a block", 1300, 0, {2, 3}, false, {0}},
        {"unit goes back", 1300, 0, {1, 0}, false, {0, 1}},
    };
    for (const auto& c : cases) {
        // The rule of the previous case has already counted its datagrams, so each case needs
        // fresh rules as well as an empty record.
        dev.clearRules();
        dev.clearReceived();
        ScriptUpload(dev, c.first, c.answers);
        const Bytes blob = Pattern(c.size);
        EXPECT_EQ(UploadConfigBlob(ip(), port(), blob.data(), static_cast<std::uint32_t>(c.size), kShortMs), c.ok)
            << c.what;

        // The end datagram goes out last, without waiting for an answer.
        if (!dev.waitForRequests(2 + c.sentBlocks.size(), 1000ms)) {
            ADD_FAILURE() << c.what << ": fewer datagrams than expected";
            continue;
        }
        const auto got = dev.received();
        // 0x0258 is the block size, 600, and the size of the blob follows: 1300 is 00 00 05 14.
        EXPECT_EQ(got.front().bytes, Join(B({0x47, 0xB1, 0x02, 0x58}),
                                          B({0, 0, int(c.size >> 8), int(c.size & 0xFF)})))
            << c.what;
        // The end datagram closes every transfer, with the unit's number once it gave one.
        EXPECT_EQ(got.back().bytes, Join(B({0x02}), c.first < 0 ? B({0, 0, 0, 0}) : kTransfer)) << c.what;

        const auto data = DataDatagrams(dev);
        EXPECT_EQ(data.size(), c.sentBlocks.size()) << c.what;
        // The smaller of the two counts bounds the loop, so a wrong number of datagrams is
        // reported above without reading past either list.
        for (std::size_t i = 0; i < std::min(data.size(), c.sentBlocks.size()); ++i) {
            const std::size_t from = static_cast<std::size_t>(c.sentBlocks[i]) * 600;
            // The last block is sent short, not padded: block 2 of 1300 bytes covers 1200 to 1300.
            const std::size_t to = std::min(c.size, from + 600);
            EXPECT_EQ(data[i], Join(Join(B({0x01}), kTransfer), Bytes(blob.begin() + long(from), blob.begin() + long(to))))
                << c.what << ", datagram " << i;
        }
    }
}

TEST_F(ConfigBlobTest, UploadRejectsAForeignTransferNumberAndOversizeBlobs)
{
    // The reply to the first block carries another transfer number.
    dev.onPrefix(B({0x01}), FakeDevice::Fixed(WantBlock(1, B({9, 9, 9, 9}))));
    dev.onPrefix(B({0x47, 0xB1}), FakeDevice::Fixed(WantBlock(0)));
    const Bytes blob = Pattern(1300);
    // The answer asks for block 1, which would be in order, but its transfer number isn't the one
    // from the start. No second block follows, and the end datagram still goes out.
    EXPECT_FALSE(UploadConfigBlob(ip(), port(), blob.data(), 1300, kShortMs));
    ASSERT_TRUE(dev.waitForRequests(3, 1000ms)) << "start, one block, end";
    EXPECT_EQ(DataDatagrams(dev).size(), 1u);

    dev.clearReceived();
    // One byte above the limit is enough for a refusal before the start datagram.
    const Bytes huge(kMaxConfigBlobSize + 1, 0);
    EXPECT_FALSE(UploadConfigBlob(ip(), port(), huge.data(), kMaxConfigBlobSize + 1, kShortMs));
    EXPECT_FALSE(dev.waitForRequests(1, 50ms)) << "nothing is sent";
}

TEST_F(ConfigBlobTest, UploadStartDatagramCarriesTheSizeBigEndian)
{
    dev.onAny(FakeDevice::Silent());
    // 70000 is 0x00011170 and needs more than 16 bits, so a size field with only its lower half
    // filled would be noticed.
    const Bytes blob(70000, 0x5A);
    EXPECT_FALSE(UploadConfigBlob(ip(), port(), blob.data(), 70000, 50));
    // The unit's thread may not have taken the datagram yet when the upload gives up.
    ASSERT_TRUE(dev.waitForRequests(1, 1000ms));
    EXPECT_EQ(dev.received()[0].bytes, B({0x47, 0xB1, 0x02, 0x58, 0x00, 0x01, 0x11, 0x70}));
}

TEST_F(ConfigBlobTest, DownloadAssemblesTheBlocksAndChangesTheHolderOnlyOnSuccess)
{
    const Bytes blob = Pattern(1500, 3);
    struct Case {
        const char* what;
        Bytes start;
        BlockAnswer answer;
        bool ok;
        Bytes expect;
        int twice = -1;  // the block whose reply comes twice
    };
    // A doubled reply is taken as the answer to the next request, and the later ones slip by one
    // place. With 500-byte blocks and block 0 doubled, 1500 bytes have arrived after block 1, and
    // the next reply is block 2 where the end marker is due. So the marker is required even when
    // the size is complete. Surplus bytes inside the block that completes the size are merely
    // dropped: of 1000 + 500 bytes, 1200 are kept.
    const std::vector<Case> cases = {
        {"blocks of 1000 bytes", StartReply(1500), Serve(blob, 1000), true, blob},
        {"blocks of 7 bytes", StartReply(1500), Serve(blob, 7), true, blob},
        {"empty blob", StartReply(0), Serve({}, 1000), true, {}},
        {"bytes beyond the size in the last block are ignored", StartReply(1200), Serve(blob, 1000), true,
         Bytes(blob.begin(), blob.begin() + 1200)},
        {"a data block once every byte arrived", StartReply(1000), Serve(blob, 1000), false, {}},
        {"a block reply delivered twice", StartReply(1500), Serve(blob, 500), false, {}, 0},
        {"the last block's reply delivered twice", StartReply(1500), Serve(blob, 500), false, {}, 2},
        {"a block of 7 bytes delivered twice", StartReply(1500), Serve(blob, 7), false, {}, 100},
        {"start reply one byte short", [] { Bytes b = StartReply(1500); b.pop_back(); return b; }(), Serve(blob, 1000), false, {}},
        {"announced size above the limit", StartReply(kMaxConfigBlobSize + 1), Serve(blob, 1000), false, {}},
        {"end marker before all bytes", StartReply(1600), Serve(blob, 1000), false, {}},
        {"unit stops answering", StartReply(1500),
         [&](int block) -> std::optional<Bytes> { return block == 0 ? Serve(blob, 1000)(0) : std::nullopt; }, false, {}},
        {"foreign transfer number", StartReply(1500),
         [&](int block) -> std::optional<Bytes> {
             // Block 0 is valid and the foreign number comes only afterwards, so the number has to
             // be checked on later replies too, not just on the first.
             return block == 0 ? Serve(blob, 1000)(0) : Join(B({0, 9, 9, 9, 9}), Bytes(500, 1));
         }, false, {}},
        {"reply too short for the transfer number", StartReply(1500),
         [](int) -> std::optional<Bytes> { return B({0x00, 0xA1, 0xB2}); }, false, {}},
    };
    for (const auto& c : cases) {
        dev.clearRules();
        dev.clearReceived();
        ScriptDownload(dev, c.start, c.answer, c.twice);
        TData holder;
        // The old content must survive a failed download, so the bytes have to be gathered
        // elsewhere and handed over at the end.
        holder.data = B({0xEE, 0xEE});
        const std::uint32_t size = DownloadConfigBlob(ip(), port(), holder, kShortMs);
        // A size of 0 is returned both for a failure and for an empty blob. The holder tells them
        // apart: it is emptied in one case and unchanged in the other.
        EXPECT_EQ(size, c.ok ? c.expect.size() : 0u) << c.what;
        EXPECT_EQ(holder.data, c.ok ? c.expect : B({0xEE, 0xEE})) << c.what;
        std::vector<u8> fetched;
        // This form reports success apart from the size, so an empty blob gives true.
        EXPECT_EQ(FetchConfigBlob(ip(), port(), fetched, kShortMs), c.ok) << c.what;
    }
}

TEST_F(ConfigBlobTest, DownloadRequestsCountBlocksWithTheTransferNumber)
{
    ScriptDownload(dev, StartReply(1500), Serve(Pattern(1500), 1000));
    TData holder;
    ASSERT_EQ(DownloadConfigBlob(ip(), port(), holder, kShortMs), 1500u);
    const auto got = dev.received();
    // The start, two requests for data and a third that fetches the end marker: blocks of 1000 and
    // 500 bytes complete the size, but the download still asks once more.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].bytes, B({0x47, 0xB0, 0x00, 0x00}));
    EXPECT_EQ(got[1].bytes, Join(B({0x00, 0x00}), kTransfer));
    EXPECT_EQ(got[2].bytes, Join(B({0x00, 0x01}), kTransfer));
    EXPECT_EQ(got[3].bytes, Join(B({0x00, 0x02}), kTransfer));

    // A unit that never ends: every request is answered with more data.
    dev.clearRules();
    // Each reply brings one byte, so ten of them reach the announced size. The next is data again
    // instead of the end marker, and the download fails.
    ScriptDownload(dev, StartReply(10), [](int) -> std::optional<Bytes> { return Join(B({0}), Join(kTransfer, Bytes(1, 1))); });
    std::vector<u8> blob;
    EXPECT_FALSE(FetchConfigBlob(ip(), port(), blob, kShortMs)) << "block numbers run out";

    // A unit answering with blocks that carry no data while bytes are missing
    // makes no progress: the download ends at the first such block.
    dev.clearRules();
    dev.clearReceived();
    // The reply has a valid header and transfer number but no bytes behind them.
    ScriptDownload(dev, StartReply(10), [](int) -> std::optional<Bytes> { return Join(B({0}), kTransfer); });
    EXPECT_FALSE(FetchConfigBlob(ip(), port(), blob, kShortMs));
    ASSERT_TRUE(dev.waitForRequests(2, 1000ms));
    EXPECT_EQ(dev.receivedCount(), 2u) << "the start and one block request";
}

namespace {

// Gives each test an empty folder of its own, so the files in it can be counted.
class ConfigFileTest : public ConfigBlobTest {
protected:
    void SetUp() override
    {
        // The process number and the test name keep test processes running side by side out of
        // each other's folder.
        dir = fs::temp_directory_path() / ("vek-configblob-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an aborted run may have left under the same name, since such files would
        // upset the counts.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char* name) const { return (dir / name).string(); }
    static void Write(const std::string& p, const Bytes& b)
    {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the caller goes on.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
    }
    static Bytes Read(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        // A file that can't be opened also gives an empty result; tests that care about the
        // difference ask fs::exists as well.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Counts every entry, so a temporary file left beside the target raises the number.
    std::size_t FilesInDir() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    fs::path dir;
};

}  // namespace

TEST_F(ConfigFileTest, SavingReplacesTheFileOnlyAfterAGoodDownload)
{
    const Bytes blob = Pattern(1300, 5);
    const Bytes old = B({1, 2, 3});
    using Save = ConfigFileResult (*)(const std::string&, const std::string&, int, int);
    struct Case {
        const char* what;
        Save save;
        bool fileBefore;
        Bytes start;
        BlockAnswer answer;
        ConfigFileResult result;
        // No value means that no file may exist afterwards, while an empty value means a file of
        // zero bytes.
        std::optional<Bytes> fileAfter;
        int twice = -1;  // the block whose reply comes twice
    };
    // The start is still answered, so the download breaks after the unit has announced a size.
    const auto silent = [](int) -> std::optional<Bytes> { return std::nullopt; };
    // The two save functions differ on an empty blob: the first writes an empty file and reports
    // Done, the second reports Empty and leaves the target as it was. After a broken download both
    // keep the old file, and neither creates one.
    const std::vector<Case> cases = {
        {"save, good download", SaveDeviceConfigToFile, true, StartReply(1300), Serve(blob, 1000), ConfigFileResult::Done, blob},
        {"save2, good download", SaveDeviceConfigToFile2, true, StartReply(1300), Serve(blob, 1000), ConfigFileResult::Done, blob},
        {"save, new file", SaveDeviceConfigToFile, false, StartReply(1300), Serve(blob, 1000), ConfigFileResult::Done, blob},
        {"save, broken download", SaveDeviceConfigToFile, true, StartReply(1300), silent, ConfigFileResult::DeviceFailed, old},
        {"save2, broken download", SaveDeviceConfigToFile2, true, StartReply(1300), silent, ConfigFileResult::DeviceFailed, old},
        {"save, broken download, no file", SaveDeviceConfigToFile, false, StartReply(1300), silent, ConfigFileResult::DeviceFailed, std::nullopt},
        {"save, empty blob", SaveDeviceConfigToFile, true, StartReply(0), Serve({}, 1000), ConfigFileResult::Done, Bytes{}},
        {"save2, empty blob", SaveDeviceConfigToFile2, true, StartReply(0), Serve({}, 1000), ConfigFileResult::Empty, old},
        {"save2, empty blob, no file", SaveDeviceConfigToFile2, false, StartReply(0), Serve({}, 1000), ConfigFileResult::Empty, std::nullopt},
        {"save2, a block delivered twice", SaveDeviceConfigToFile2, true, StartReply(1300), Serve(blob, 600), ConfigFileResult::DeviceFailed, old, 1},
    };
    for (const auto& c : cases) {
        const std::string file = path("unit.cfg");
        fs::remove(file);
        if (c.fileBefore)
            Write(file, old);
        dev.clearRules();
        ScriptDownload(dev, c.start, c.answer, c.twice);
        EXPECT_EQ(c.save(file, ip(), port(), kShortMs), c.result) << c.what;
        EXPECT_EQ(fs::exists(file), c.fileAfter.has_value()) << c.what;
        if (c.fileAfter) {
            EXPECT_EQ(Read(file), *c.fileAfter) << c.what;
        }
        EXPECT_EQ(FilesInDir(), c.fileAfter ? 1u : 0u) << "no temporary file is left: " << c.what;
    }
}

namespace {

// A unit whose download number `slipped` (from 0) sends the reply to block 1
// twice and loses the one to block 2: the data replies carry no block number,
// so that download completes with block 1 in block 2's place.
void ScriptSlippedDownload(FakeDevice& dev, const Bytes& blob, std::size_t piece, int slipped)
{
    // Each start request raises the number before any block is asked for, so the first download is
    // number 0. A `slipped` of -1 therefore matches none of them.
    auto downloads = std::make_shared<int>(-1);
    dev.onAny([downloads, slipped, serve = Serve(blob, piece)](const Bytes& req) {
        const int block = req.size() >= 2 ? (req[0] << 8 | req[1]) : -1;
        const bool slips = *downloads == slipped;
        // With 1500 bytes in pieces of 500, the spare copy of block 1 answers the request for
        // block 2, which itself gets nothing. Block 3 then brings the end marker on time, so size
        // and ending look right and only the content is wrong.
        if (slips && block == 2)
            return std::vector<FakeDevice::Reply>{};
        // The answer from Serve always holds a value, either data or the end marker, so it is
        // dereferenced without a test.
        std::vector<FakeDevice::Reply> replies{{*serve(block), {}, {}}};
        if (slips && block == 1)
            replies.push_back(replies.front());
        return replies;
    });
    dev.onPrefix(B({0x47, 0xB0}), [downloads, size = std::uint32_t(blob.size())](const Bytes&) {
        ++*downloads;
        return std::vector<FakeDevice::Reply>{{StartReply(size), {}, {}}};
    });
}

}  // namespace

TEST_F(ConfigFileTest, ASaveKeepsTheOldFileUnlessTwoDownloadsGiveTheSameBytes)
{
    const Bytes blob = Pattern(1500, 4);
    const Bytes old = B({1, 2, 3});
    using Save = ConfigFileResult (*)(const std::string&, const std::string&, int, int);
    struct Case {
        const char* what;
        Save save;
        int slipped;  // the download that slips; -1: none
        ConfigFileResult result;
        Bytes fileAfter;
    };
    // Two differing downloads don't tell which one is wrong, so a slip in either gives Unsteady
    // and the old file stays.
    const Case cases[] = {
        {"no download slips", SaveDeviceConfigToFile2, -1, ConfigFileResult::Done, blob},
        {"the first download slips", SaveDeviceConfigToFile2, 0, ConfigFileResult::Unsteady, old},
        {"the second download slips", SaveDeviceConfigToFile2, 1, ConfigFileResult::Unsteady, old},
        {"the first download slips, empty blobs written", SaveDeviceConfigToFile, 0, ConfigFileResult::Unsteady, old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("unit.cfg");
        Write(file, old);
        dev.clearRules();
        ScriptSlippedDownload(dev, blob, 500, c.slipped);
        EXPECT_EQ(c.save(file, ip(), port(), kShortMs), c.result);
        EXPECT_EQ(Read(file), c.fileAfter);
        // Only the target may remain, also when the downloaded bytes were rejected.
        EXPECT_EQ(FilesInDir(), 1u);
    }
}

TEST_F(ConfigFileTest, SavingIntoAMissingFolderIsAFileError)
{
    // The unit serves a complete download, so the error can come only from the file side: a
    // missing folder isn't created.
    ScriptDownload(dev, StartReply(3), Serve(B({1, 2, 3}), 1000));
    EXPECT_EQ(SaveDeviceConfigToFile(path("missing/unit.cfg"), ip(), port(), kShortMs), ConfigFileResult::FileError);
}

TEST_F(ConfigFileTest, LoadingUploadsTheWholeFile)
{
    const Bytes blob = Pattern(700, 9);
    Write(path("unit.cfg"), blob);
    // 700 bytes make a block of 600 and one of 100. The answer 2 after block 1 names the block
    // past the end, which confirms the upload.
    ScriptUpload(dev, 0, {1, 2});
    EXPECT_EQ(LoadConfigFileToDevice(path("unit.cfg"), ip(), port(), kShortMs), ConfigFileResult::Done);
    ASSERT_TRUE(dev.waitForRequests(4, 1000ms)) << "start, two blocks, end";
    auto data = DataDatagrams(dev);
    ASSERT_EQ(data.size(), 2u);
    // Five bytes are skipped in each datagram: the type byte and the four of the transfer number.
    EXPECT_EQ(Join(Bytes(data[0].begin() + 5, data[0].end()), Bytes(data[1].begin() + 5, data[1].end())), blob);

    dev.clearRules();
    dev.clearReceived();
    // The start is answered but the first block isn't. Block 1 never goes out, so this silence is
    // a failure.
    ScriptUpload(dev, 0, {});
    EXPECT_EQ(LoadConfigFileToDevice2(path("unit.cfg"), ip(), port(), kShortMs), ConfigFileResult::DeviceFailed);
    // Waiting for the end datagram also keeps it from arriving after the record is cleared, where
    // it would spoil the check for silence below.
    ASSERT_TRUE(dev.waitForRequests(3, 1000ms)) << "start, one block, end";

    dev.clearReceived();
    EXPECT_EQ(LoadConfigFileToDevice(path("none.cfg"), ip(), port(), kShortMs), ConfigFileResult::FileError);
    EXPECT_EQ(LoadConfigFileToDevice2(path("none.cfg"), ip(), port(), kShortMs), ConfigFileResult::FileError);
    // An oversize file counts as a file error, not a device failure, because it is refused before
    // the unit is contacted.
    Write(path("huge.cfg"), Bytes(kMaxConfigBlobSize + 1, 0));
    EXPECT_EQ(LoadConfigFileToDevice(path("huge.cfg"), ip(), port(), kShortMs), ConfigFileResult::FileError);
    Write(path("empty.cfg"), {});
    // Both load functions report Empty here, unlike the two save functions, which treat an empty
    // blob differently.
    EXPECT_EQ(LoadConfigFileToDevice(path("empty.cfg"), ip(), port(), kShortMs), ConfigFileResult::Empty);
    EXPECT_EQ(LoadConfigFileToDevice2(path("empty.cfg"), ip(), port(), kShortMs), ConfigFileResult::Empty);
    EXPECT_FALSE(dev.waitForRequests(1, 50ms)) << "nothing is sent for a missing, oversize or empty file";
}
