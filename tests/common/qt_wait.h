// Waiting on a condition while the thread's Qt events run, for tests of Qt
// objects, windows and child processes.
#pragma once

#include <QtCore/qtestsupport_core.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>

#include "wait.h"

namespace kovra::test {

// The patience in whole milliseconds, for Qt's own waits (QTRY_*, exposure).
constexpr int kTimeoutMs = static_cast<int>(patience.count());

// Runs the thread's events until `condition` holds or `timeout` has passed;
// its last answer. `poll`: the time between two looks at the condition, for
// conditions that are costly to ask (an X tool run each time); by default it
// looks after every pass of the event loop. Without a QCoreApplication there
// are no events to run, and it polls plainly.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds timeout = patience,
             std::chrono::milliseconds poll = std::chrono::milliseconds(0)) {
    if (!QCoreApplication::instance())
        return poll.count() > 0 ? waitUntil(condition, timeout, poll)
                                : waitUntil(condition, timeout);
    if (poll.count() <= 0) return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
    QDeadlineTimer deadline(timeout.count());
    while (!condition()) {
        if (deadline.hasExpired()) return condition();
        QTest::qWait(static_cast<int>(poll.count()));
    }
    return true;
}

}  // namespace kovra::test
