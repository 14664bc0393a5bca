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
#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "free_udp_port.h"
#include "qt_wait.h"

namespace kovra::apptest {

using kovra::test::freeUdpPort;
using kovra::test::patience;
using kovra::test::waitFor;

// XDG_DATA_HOME, XDG_RUNTIME_DIR (0700), TMPDIR and KOVRA_DISCOVERY_PORT of one
// test, in a folder removed with the object; for child processes also
// KOVRA_UPDATE_URL on 127.0.0.1, where nothing answers over TCP.
class TestEnvironment {
public:
    TestEnvironment();
    QString dataHome() const { return root.path() + "/data"; }
    QString runtimeDir() const { return root.path() + "/runtime"; }
    QString tempDir() const { return root.path() + "/tmp"; }
    uint16_t discoveryPort() const { return port; }
    // The folder in which the program keeps kovra.db.
    QString appDataFolder() const { return dataHome() + "/Kovra/Kovra Media Player"; }
    // The four variables, added to this process's environment.
    QProcessEnvironment processEnvironment() const;
    // Sets the four variables in this process (before Qt reads them).
    void applyToThisProcess() const;

private:
    QTemporaryDir root;
    uint16_t port;
};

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
    QString run(const QString& tool, const QStringList& arguments, int* exitCode = nullptr) const;
    // The program's visible top-level windows (xdotool ids), "" when none yet.
    QString visibleWindowOf(qint64 pid) const;
    // Width and height of a window, or -1 each.
    std::pair<int, int> windowSize(const QString& window) const;

private:
    std::unique_ptr<QProcess> server, manager;
    QString display;
    bool isReady = false;
};

}  // namespace kovra::apptest
