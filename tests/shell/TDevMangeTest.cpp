/*
 * Checks the registry of online devices, which holds pairs of address and type number. One test
 * walks a fixed sequence of adds and removes on a single registry, so a row's expected count
 * depends on the rows before it. The other lets a second thread change the list while the test's
 * own thread keeps querying it.
 */
#include "frames/TDevMange.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vek;

TEST(TDevMange, PairsComeAndGoOnceEach)
{
    TDevMange registry;
    struct Step {
        const char* what;
        bool add;  // else remove
        const char* ip;
        int type;
        bool result;
        int count;
    };
    const Step steps[] = {
        {"new pair comes online", true, "192.168.1.10", 0x4A, true, 1},
        {"same pair again", true, "192.168.1.10", 0x4A, false, 1},
        {"same address, other type: another entry", true, "192.168.1.10", 0x86, true, 2},
        {"other address, same type", true, "192.168.1.11", 0x4A, true, 3},
        {"remove an absent pair", false, "192.168.1.12", 0x4A, false, 3},
        {"remove a present pair", false, "192.168.1.10", 0x4A, true, 2},
        {"remove it again", false, "192.168.1.10", 0x4A, false, 2},
    };
    for (const Step& s : steps) {
        const bool result = s.add ? registry.Add(s.ip, s.type) : registry.Remove(s.ip, s.type);
        EXPECT_EQ(result, s.result) << s.what;
        EXPECT_EQ(registry.Count(), s.count) << s.what;
    }
    EXPECT_FALSE(registry.IsOnline("192.168.1.10", 0x4A));
    EXPECT_TRUE(registry.IsOnline("192.168.1.10", 0x86));
    EXPECT_TRUE(registry.IsOnline("192.168.1.11", 0x4A));
    // The key is the address value: insertion order decides the index.
    EXPECT_EQ(registry.IndexOf(inet_addr("192.168.1.10"), 0x86), 0);
    EXPECT_EQ(registry.IndexOf(inet_addr("192.168.1.11"), 0x4A), 1);
    EXPECT_EQ(registry.IndexOf(inet_addr("192.168.1.11"), 0x86), -1);
}

TEST(TDevMange, ReadersSeeAConsistentListWhileTheMonitorWrites)
{
    TDevMange registry;
    registry.Add("10.1.0.1", 1);  // stays online throughout
    std::atomic<bool> stop{false};
    std::thread monitor([&] {
        for (int round = 0; round < 2000; ++round) {
            for (int i = 2; i < 20; ++i)
                registry.Add("10.1.0." + std::to_string(i), i);
            for (int i = 2; i < 20; ++i)
                registry.Remove("10.1.0." + std::to_string(i), i);
        }
        stop = true;
    });
    int reads = 0;
    while (!stop) {
        ASSERT_TRUE(registry.IsOnline("10.1.0.1", 1));
        ASSERT_FALSE(registry.IsOnline("10.1.0.1", 2));
        ++reads;
    }
    monitor.join();
    EXPECT_GT(reads, 0);
    // Each round takes out the 18 pairs it put in, which leaves the one added before the thread
    // started.
    EXPECT_EQ(registry.Count(), 1);
}
