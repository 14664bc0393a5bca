// Giving freed heap back from several threads at once, as the frame pool's
// clean-up on libVLC's threads and the file listing's pool tasks do. Runs
// under AddressSanitizer and ThreadSanitizer too, whose allocators leave
// glibc's heap unused.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "kovra_heap.h"

namespace {

// The process's first give-backs, from several threads at the same moment.
void giveBackAtOnce() {
    constexpr int kThreads = 2;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&ready] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            kovra_give_back_freed_heap();
        });
    }
    for (auto& thread : threads) thread.join();
}

using HeapDeathTest = ::testing::Test;

TEST_F(HeapDeathTest, FirstGiveBacksFromSeveralThreadsAtOnceDoNotCrash) {
    // Each try in a fresh process of its own, where nothing gave back yet: a
    // race in a one-time set-up shows only on the first calls, and not on
    // every run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int attempt = 0; attempt < 20; ++attempt) {
        EXPECT_EXIT(
            {
                giveBackAtOnce();
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << "attempt " << attempt;
    }
}

}  // namespace
