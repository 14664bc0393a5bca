// The bounded hand-over between the UDP reader and the discovery loop: one
// writer, one reader, room for three announcements.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace kovra {

struct serverMessageStruct {
    std::string message;  // the datagram's bytes as received
    std::string address;  // the sender's IP address, dotted decimal
};

class AnnouncementQueue {
public:
    explicit AnnouncementQueue(size_t capacity) : capacity(capacity) {}

    // Waits while the queue is full; false (and nothing queued) once closed.
    bool Push(serverMessageStruct element);

    // After Close, pushes fail and PopUntil drains what is left, then reports Closed.
    void Close();

    enum class PopResult { Element, Closed, Timeout };

    // Waits until an element is there (Element, and it is moved into
    // `element`), the queue is closed and empty (Closed), or `deadline` has
    // come (Timeout).
    PopResult PopUntil(std::chrono::steady_clock::time_point deadline,
                       serverMessageStruct& element);

private:
    const size_t capacity;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<serverMessageStruct> elements;  // -- guarded by lock
    bool closed = false;                       // -- guarded by lock
};

}  // namespace kovra
