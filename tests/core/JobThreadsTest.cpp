/*
 * Checks the bytes of a job progress request, the decoding of its reply, and the timing of
 * CAThread, which calls a callback once per period on its own thread. The thread tests count calls
 * in an atomic that the callback captures by reference, so it is declared before the thread and
 * outlives it.
 */
#include "core/CAThread.h"
#include "core/JobProgress.h"
#include "support/FakeDevice.h"
#include "support/JobStateReply.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

TEST(JobProgress, RequestAndReplyLayout)
{
    const std::array<u8, 6> req = JobProgressRequest(0x11223344);
    EXPECT_EQ(std::vector<u8>(req.begin(), req.end()), B({0x47, 0xAA, 0x44, 0x33, 0x22, 0x11}));

    const Bytes running = JobStateReply(1, 40);
    struct Case {
        const char* what;
        Bytes reply;
        std::optional<JobState> state;
        std::optional<int> position;
    };
    // A state of 0x0100 has a low byte of 0, so a decoder looking at that byte alone would report
    // Finished instead of Running. A reply cut to 10 bytes still gives its state, with an empty
    // position rather than 0.
    const Case cases[] = {
        {"running at 40 %", JobStateReply(1, 40), JobState::Running, 40},
        {"finished", JobStateReply(0, 100), JobState::Finished, 100},
        {"failed (2)", JobStateReply(2, 10), JobState::Failed, 10},
        {"failed (3)", JobStateReply(3, 10), JobState::Failed, 10},
        {"other states run", JobStateReply(0x0100, 55), JobState::Running, 55},
        {"position beyond 100 is full", JobStateReply(1, 1000), JobState::Running, 100},
        {"state without position", Bytes(running.begin(), running.begin() + 10),
         JobState::Running, std::nullopt},
        {"too short for the state", B({0x47, 0xAA, 0, 0, 0, 0, 1}), std::nullopt, std::nullopt},
        {"empty", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<JobPoll> poll = DecodeJobProgress(c.reply.data(), static_cast<int>(c.reply.size()));
        ASSERT_EQ(poll.has_value(), c.state.has_value()) << c.what;
        if (!poll)
            continue;
        EXPECT_EQ(poll->state, *c.state) << c.what;
        EXPECT_EQ(poll->position, c.position) << c.what;
    }
}

TEST(CAThread, CallsItsCallbackEachPeriodUntilTerminated)
{
    std::atomic<int> calls{0};
    CAThread thread(true, [&] { ++calls; }, 10);
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(calls.load(), 0) << "created suspended";
    const auto resumed = std::chrono::steady_clock::now();
    thread.Resume();
    // Waits for three calls however busy the machine is; the period bounds
    // how many there can have been meanwhile.
    const auto deadline = resumed + 10s;
    while (calls.load() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    thread.Terminate();
    const auto ran = std::chrono::steady_clock::now() - resumed;
    const int afterStop = calls.load();
    EXPECT_GE(afterStop, 3);
    // The division drops the fraction, and the 2 leaves room for that and for a call right at the
    // start: 25 ms allows 2 + 2 = 4 calls, where calls at 0, 10 and 20 ms make 3.
    EXPECT_LE(afterStop, ran / 10ms + 2) << "one call per period, not a busy loop";
    EXPECT_FALSE(thread.Running());
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(calls.load(), afterStop);
}

TEST(CAThread, TerminateWakesItFromItsSleep)
{
    std::atomic<int> calls{0};
    // With a period of 60 seconds, a Terminate that waited out the sleep would break the 500 ms
    // limit by far. The count of 1 also shows that waking the thread brings no extra call.
    CAThread thread(false, [&] { ++calls; }, 60000);
    while (calls.load() == 0)
        std::this_thread::sleep_for(1ms);
    const auto start = std::chrono::steady_clock::now();
    thread.Terminate();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(calls.load(), 1);
}

TEST(CAThread, AFailingCallbackDoesNotEndTheLoop)
{
    std::atomic<int> calls{0};
    CAThread thread(false, [&] {
        // Counting comes before the throw, so the count reaches 3 only if the loop outlives the
        // first two exceptions.
        ++calls;
        throw std::runtime_error("device gone");
    }, 5);
    while (calls.load() < 3)
        std::this_thread::sleep_for(1ms);
    thread.Terminate();
    EXPECT_GE(calls.load(), 3);
}
