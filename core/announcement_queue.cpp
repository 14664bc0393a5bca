/*
 * A mutex-guarded deque with one condition variable shared by waiting pushers and poppers, which
 * is why every change calls notify_all.
 */
#include "announcement_queue.h"

namespace kovra {

bool AnnouncementQueue::Push(serverMessageStruct element) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return closed || elements.size() < capacity; });
    if (closed) return false;
    elements.push_back(std::move(element));
    changed.notify_all();
    return true;
}

void AnnouncementQueue::Close() {
    std::lock_guard<std::mutex> guard(lock);
    closed = true;
    changed.notify_all();
}

AnnouncementQueue::PopResult AnnouncementQueue::PopUntil(
    std::chrono::steady_clock::time_point deadline, serverMessageStruct& element) {
    std::unique_lock<std::mutex> guard(lock);
    // wait_until returns false only when the predicate still fails at the deadline, so a closed
    // queue with elements left still yields them.
    if (!changed.wait_until(guard, deadline, [this] { return closed || !elements.empty(); }))
        return PopResult::Timeout;
    if (elements.empty()) return PopResult::Closed;
    element = std::move(elements.front());
    elements.pop_front();
    // Wakes a pusher that is blocked on a full queue.
    changed.notify_all();
    return PopResult::Element;
}

}  // namespace kovra
