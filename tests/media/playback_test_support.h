// Helpers for the tests that play media: waiting on conditions, the
// program's playback settings, and generated media by location.
#ifndef KOVRA_TESTS_MEDIA_PLAYBACK_TEST_SUPPORT_H
#define KOVRA_TESTS_MEDIA_PLAYBACK_TEST_SUPPORT_H

#include <QString>
#include <QtTest/QTest>

namespace kovra::test {

// Generous, for a loaded machine running the suite in parallel (and under a
// sanitizer); tests wait on conditions, never on time.
constexpr int kTimeoutMs = 60000;

// Runs the thread's events until pred() holds; false at the time-out.
template <typename Pred>
bool waitFor(Pred pred, int timeoutMs = kTimeoutMs) {
    return QTest::qWaitFor(pred, timeoutMs);
}

// The settings the shell gives the playback module at start (adjust,
// marquee and logo filters on, verbose logging off). Call once, before the
// first player is made.
void configurePlayback();

// The location (file:// URL) of a generated test clip.
QString mediaUrl(const QString& name);

}  // namespace kovra::test

#endif  // KOVRA_TESTS_MEDIA_PLAYBACK_TEST_SUPPORT_H
