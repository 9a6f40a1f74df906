// The live-device list's lock: threads that update a shared word under it
// never lose an update, even when a holder gives up its processor midway.
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "session/yielding_lock.h"

namespace {

TEST(YieldingLock, LetsOneHolderIn) {
    constexpr int kThreads = 4, kRounds = 20000;
    qnvfw::YieldingLock lock;
    volatile int count = 0;
    // All contend from the first round. A plain counter, not std::latch:
    // this MinGW libstdc++'s atomic wait can miss its wake-up and hang.
    std::atomic<int> arriving{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            arriving.fetch_sub(1);
            while (arriving.load() > 0) SwitchToThread();
            for (int i = 0; i < kRounds; ++i) {
                qnvfw::Acquire(lock);
                const int seen = count;
                if (i % 8 == 0) SwitchToThread();  // the others run and must wait
                count = seen + 1;
                qnvfw::Release(lock);
            }
        });
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(count, kThreads * kRounds);
}

}  // namespace
