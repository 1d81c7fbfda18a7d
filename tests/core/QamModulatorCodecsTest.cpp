// The first-generation QAM modulator's status rate, PID list and filter, and
// its parameter file: whole replies with their echo only, files read whole.
#include "core/QamModulatorCodecs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

using namespace vek;

namespace {

using QamBytes = std::vector<std::uint8_t>;

// A 22-byte set request. Its third byte, 0x04, is what the parameter file reader looks for.
QamBytes QamSetRequestBytes()
{
    return {0x47, 0x44, 0x04, 0x37, 0xB9, 0, 0, 0xDB, 0x1A, 0, 0, 1, 1, 0, 2, 15, 2, 1, 0x5A, 1, 0, 1};
}

QamBytes QamFile(QamBytes magic, QamBytes request)
{
    magic.insert(magic.end(), request.begin(), request.end());
    return magic;
}

TEST(QamStatus, RateFromAWholeReplyWithItsEcho)
{
    struct Case {
        QamBytes reply;
        std::optional<int> kbps;
    };
    // The rate is a little-endian word at byte 2: E8 03 is 1000, times 1504 is 1504000. Both
    // shifts drop their remainder, so 1468 x 125 >> 7 gives 1433, and merging the steps could
    // change the result. A byte behind the word is ignored.
    const Case cases[] = {
        {{0x47, 0x96, 0xE8, 0x03}, 1433},  // (1504000 >> 10) x 125 >> 7
        {{0x47, 0x96, 0xF4, 0x01}, 716},
        {{0x47, 0x96, 0x00, 0x00}, 0},
        {{0x47, 0x96, 0xFF, 0xFF, 0x00}, 93998},
        {{0x47, 0x96, 0xE8}, std::nullopt},
        {{0xFF, 0xFF, 0xE8, 0x03}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        EXPECT_EQ(QamStatusKbps(c.reply), c.kbps);
    }
}

TEST(QamPidList, FlagsOfOneAreThePidsAndAShortReplyIsNone)
{
    QamBytes reply(kQamPidReplySize, 0);
    reply[0] = 0x47;
    reply[1] = 0x44;
    reply[2] = 0x05;
    // The flag of a PID sits at 3 + PID, so PID 8191 is byte 8194. They are set out of order here,
    // yet the list comes back ascending because it follows the flags.
    for (int pid : {8191, 0, 300})
        reply[3 + pid] = 1;
    reply[3 + 17] = 2;  // only 1 names a PID
    EXPECT_EQ(ReadQamPidFlags(reply), (std::vector<std::uint16_t>{0, 300, 8191}));

    EXPECT_FALSE(ReadQamPidFlags(std::span(reply).first(kQamPidReplySize - 1)))
        << "a short reply is no list with zeros behind it";
    // The length is right again, so only the command byte in the echo can cause this refusal.
    reply[2] = 0x06;
    EXPECT_FALSE(ReadQamPidFlags(reply));
}

TEST(QamPidList, FilterRequestFlagsExactlyThePidsGiven)
{
    // 9000 is past the last flag and must be dropped, not written behind the 8195-byte request.
    const std::vector<std::uint16_t> pids{0, 16, 8191, 9000};
    const QamBytes request = QamPidFilterRequest(pids);
    ASSERT_EQ(request.size(), 8195u);
    EXPECT_EQ(QamBytes(request.begin(), request.begin() + 3), (QamBytes{0x47, 0x44, 0x06}));
    // Adding up the flag bytes catches stray ones as well: PIDs 0, 16 and 8191 give 3.
    int flagged = 0;
    for (std::size_t i = 3; i < request.size(); ++i)
        flagged += request[i];
    EXPECT_EQ(flagged, 3) << "a PID beyond 8191 flags nothing";
    EXPECT_EQ(request[3 + 16], 1);
    EXPECT_EQ(request[3 + 8191], 1);
    const QamBytes none = QamPidFilterRequest(std::vector<std::uint16_t>{});
    EXPECT_EQ(std::count(none.begin() + 3, none.end(), 0), 8192) << "none: all zero";

    // Two echoed bytes are enough here, unlike the PID list, which needs its full size and a third
    // matching byte.
    EXPECT_TRUE(QamFilterTaken(QamBytes{0x47, 0x44}));
    EXPECT_FALSE(QamFilterTaken(QamBytes{0x47}));
    EXPECT_FALSE(QamFilterTaken(QamBytes{0x47, 0x45, 0x06}));
}

TEST(QamParamFile, RoundTripsAndRefusesAnyOtherFile)
{
    const QamBytes magic{0x03, 0x4D, 0x41, 0x51};
    QamSetRequest request{};
    const QamBytes requestBytes = QamSetRequestBytes();
    std::copy(requestBytes.begin(), requestBytes.end(), request.begin());
    const QamBytes file = QamParamFileBytes(request);
    // The file is the 4 magic bytes followed directly by the request, with no length or checksum
    // between or behind them, so the exact size is part of the check.
    EXPECT_EQ(file, QamFile(magic, requestBytes));
    ASSERT_TRUE(ReadQamParamFile(file));
    EXPECT_EQ(*ReadQamParamFile(file), request);

    // Magic and length stay right here, so the refusal has to come from the command byte of the
    // request inside the file.
    QamBytes getRequest = requestBytes;
    getRequest[2] = 0x03;
    QamBytes longer = file;
    longer.push_back(0);
    // A file one byte too long is refused just like one cut short, so nothing behind the request
    // is silently dropped.
    const struct {
        const char* what;
        QamBytes bytes;
    } refused[] = {
        {"other magic", QamFile({0x03, 0x4D, 0x41, 0x52}, requestBytes)},
        {"cut short", QamBytes(file.begin(), file.end() - 1)},
        {"longer", longer},
        {"not a set request", QamFile(magic, getRequest)},
        {"magic only", magic},
        {"empty", {}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(ReadQamParamFile(r.bytes));
    }
}

}  // namespace
