// Helpers for the shell's tests: a private environment per test (data,
// runtime and temporary folders, discovery port), the real program or the
// probe as a child process, and an X display of a test's own with a window
// manager. Waiting on conditions while Qt's events run and free ports come
// from tests/common.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "free_udp_port.h"
#include "private_locations.h"
#include "qt_wait.h"

namespace kovra::apptest {

using kovra::test::freeUdpPort;
using kovra::test::patience;
using kovra::test::waitFor;

// The program's folders, discovery port and update check of one test.
using TestEnvironment = kovra::test::PrivateLocations;

// A child process with its standard streams read into memory.
class Program {
public:
    Program(const QString& path, const QStringList& arguments, const QProcessEnvironment& env,
            int runAsUid = -1);
    ~Program();  // ends the process if it still runs
    // End by closing standard input (the probe then ends normally and
    // releases its marker) rather than by SIGKILL.
    void endByClosingInput() { gentleEnd = true; }

    qint64 pid() const;
    // Waits until standard output holds `line` at least `count` times.
    bool waitForLine(const QString& line, int count = 1,
                     std::chrono::milliseconds timeout = patience);
    int countLines(const QString& line);
    // Exit code once it ended normally; -1 for a crash, -2 when it still runs.
    int waitForExit(std::chrono::milliseconds timeout = patience);
    void killHard();  // SIGKILL, then reaps it
    void closeInput();
    QString standardError();
    QString standardOutput();

private:
    void drain();
    std::unique_ptr<QProcess> process;
    QString out, err;
    bool gentleEnd = false;
};

// An X display of its own (Xvfb 1920x1080) managed by openbox, for the real
// program: closing a window and raising it are the window manager's to do.
class IsolatedDisplay {
public:
    IsolatedDisplay();
    ~IsolatedDisplay();
    bool ready() const { return isReady; }
    QString name() const { return display; }  // ":<n>"

    // Runs xdotool (or another X tool) on this display; its standard output.
    // `xError`: whether it reported an X error (the tool then ends).
    QString run(const QString& tool, const QStringList& arguments, int* exitCode = nullptr,
                bool* xError = nullptr) const;
    // The program's visible top-level windows (xdotool ids), "" when none yet.
    QString visibleWindowOf(qint64 pid) const;
    // Width and height of a window, or -1 each.
    std::pair<int, int> windowSize(const QString& window) const;
    // Asks the window manager to add (or remove) one or two states of a
    // window, by their _NET_WM_STATE names, as a task bar or a shortcut of
    // the window manager does. False when the request could not be sent.
    bool requestWindowStates(const QString& window, bool add, const QStringList& states) const;
    // The window's states as the window manager has set them, sorted.
    QStringList windowStates(const QString& window) const;

private:
    std::unique_ptr<QProcess> server, manager;
    QString display;
    bool isReady = false;
};

}  // namespace kovra::apptest
