// Helpers for the tests that play media: the program's playback settings and
// generated media by location, with waiting on conditions (waitFor,
// kTimeoutMs) from tests/common.
#ifndef KOVRA_TESTS_MEDIA_PLAYBACK_TEST_SUPPORT_H
#define KOVRA_TESTS_MEDIA_PLAYBACK_TEST_SUPPORT_H

#include <QString>
#include <QtTest/QTest>
#include <chrono>

#include "qt_wait.h"

namespace kovra::test {

// The settings the shell gives the playback module at start (adjust,
// marquee and logo filters on, verbose logging off), with the outputs of
// useOutputsWithoutDevices(). Call once, before the first player is made.
void configurePlayback();

// libVLC's outputs for tests, whatever plugins and sound server the machine
// has: a player without our video output draws into libVLC's dummy output
// (no display, no system library), and sound goes to ALSA, whose default
// device the tests make a null one (KovraTestMedia.cmake). Call before the
// first player is made.
void useOutputsWithoutDevices();

// libVLC loads all its plugins with the first instance of a process and
// unloads them with the last, a second or more each way on a busy machine.
// Holds an instance of the test's own until the process ends, so that
// players made and destroyed one after another still make and release the
// shared instance, without loading the plugins again each time.
void keepLibvlcPluginsLoaded();

// libVLC's input thread confirms some values (delays, the selected tracks) a
// moment after they are given, and may confirm an older one in between; one
// has been seen to stay. Gives the value, and again while `held` is false,
// until `held` is true.
template <typename Give, typename Held>
bool giveUntilHeld(Give give, Held held) {
    give();
    return waitFor(
        [&] {
            if (held()) return true;
            give();
            return false;
        },
        patience, std::chrono::milliseconds(200));
}

// The location (file:// URL) of a generated test clip.
QString mediaUrl(const QString& name);

}  // namespace kovra::test

#endif  // KOVRA_TESTS_MEDIA_PLAYBACK_TEST_SUPPORT_H
