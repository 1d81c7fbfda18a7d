/*
 * Checks that a UDP request waits for its reply through an installable hook. The hook gets the
 * unit's address, the head of the request and the time left to wait, and its result decides
 * whether the request goes on to read or ends as a timeout. The hook is a plain function shared by
 * the whole process, so the recording lives in namespace variables and the fixture resets both
 * around a test.
 */
#include "core/DeviceLink.h"

#include "support/FakeDevice.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace vek;
using namespace vek::test;

namespace {

std::mutex seenMutex;
std::vector<ReplyWait> seen;

// Records the wait, then does a real poll so the request behaves as usual. The lock is released
// before the poll, which may block for the whole timeout.
int RecordingWait(const ReplyWait& wait)
{
    {
        std::lock_guard lock(seenMutex);
        seen.push_back(wait);
    }
    return PollReadable(wait.handle, wait.timeoutMs);
}

// A wait that gives up at once, as a hook may for an application that quits.
int GiveUp(const ReplyWait&) { return 0; }

class ReplyWaitHookTest : public ::testing::Test {
protected:
    ReplyWaitHookTest() { seen.clear(); }
    // Without this, a hook would stay installed for later tests.
    ~ReplyWaitHookTest() override { SetReplyWaitHook(nullptr); }

    // The buffer has 64 bytes and its size is passed apart from the request's length; a request
    // must fit in it.
    int Ask(const Bytes& request, int timeoutMs)
    {
        u8 buf[64] = {};
        std::copy(request.begin(), request.end(), buf);
        return UdpRequest(dev.ip(), dev.port(), buf, sizeof buf, static_cast<int>(request.size()),
                          timeoutMs);
    }

    FakeDevice dev;
};

}  // namespace

TEST_F(ReplyWaitHookTest, EveryReceiveWaitsThroughTheHookWithTheRequestItAnswers)
{
    dev.onPrefix(B({0x47, 0x4A, 0x03}), FakeDevice::Echo({0x11, 0x22}));
    dev.silentTo(B({0x47, 0x4A, 0x01}));
    SetReplyWaitHook(&RecordingWait);

    // Five request bytes echoed plus two of payload make 7.
    EXPECT_EQ(Ask(B({0x47, 0x4A, 0x03, 0x02, 0x09}), 1000), 7) << "the reply still comes through";
    EXPECT_EQ(Ask(B({0x47, 0x4A, 0x01}), 50), -1) << "and a silent unit still times out";

    // One request may wait more than once, so the count is a lower bound and only the first and
    // last waits are compared.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().ip, dev.ip());
    EXPECT_EQ(seen.front().requestLen, 4) << "the head of a longer request";
    EXPECT_EQ(Bytes(seen.front().request, seen.front().request + 4), B({0x47, 0x4A, 0x03, 0x02}));
    EXPECT_LE(seen.front().timeoutMs, 1000);
    EXPECT_GT(seen.front().timeoutMs, 0);
    EXPECT_EQ(seen.back().requestLen, 3);
    EXPECT_EQ(Bytes(seen.back().request, seen.back().request + 3), B({0x47, 0x4A, 0x01}));
    EXPECT_LE(seen.back().timeoutMs, 50);
}

TEST_F(ReplyWaitHookTest, AHookThatGivesUpEndsTheRequestAsATimeout)
{
    // The reply comes after 50 ms, far inside the 1000 ms allowed, so a -1 can only stem from the
    // hook giving up.
    dev.onPrefix(B({0x47, 0x4A}), FakeDevice::Echo({0x01}, std::chrono::milliseconds(50)));
    SetReplyWaitHook(&GiveUp);
    EXPECT_EQ(Ask(B({0x47, 0x4A, 0x03}), 1000), -1);
    SetReplyWaitHook(nullptr);
    EXPECT_EQ(Ask(B({0x47, 0x4A, 0x03}), 1000), 4) << "the plain wait again";
}
