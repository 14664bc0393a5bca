// Waiting on a condition with a deadline, for tests without an event loop
// (the core, the libVLC wrapper): tests wait on conditions, never on time.
#pragma once

#include <chrono>
#include <thread>

namespace kovra::test {

// Generous: a loaded machine running every test at once, under a sanitizer
// too, must still pass.
constexpr std::chrono::milliseconds patience{60000};

// Polls `condition` every `poll` until it holds or `timeout` has passed; its
// last answer.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = patience,
               std::chrono::milliseconds poll = std::chrono::milliseconds(2)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(poll);
    }
    return true;
}

}  // namespace kovra::test
