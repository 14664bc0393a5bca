/*
 * Runs child processes for the shell's tests and gives a test an X display of its own. Program
 * starts its child when constructed and keeps everything read from standard output and error in
 * two growing strings. Its waits poll in short steps inside waitFor, so Qt events keep running,
 * and its destructor ends a child that still runs. IsolatedDisplay starts Xvfb, then openbox on
 * it, and counts as ready once the window manager has announced itself; its queries go through the
 * shared X tool helpers on that display.
 */
#include "app_test_support.h"

#include <unistd.h>

#include "x_windows.h"

namespace kovra::apptest {

namespace {
// Drops to another user in the child, before the program runs.
class UserProcess : public QProcess {
public:
    // A negative uid leaves the child as the current user.
    explicit UserProcess(int uid) : uid(uid) {}

protected:
    void setupChildProcess() override {
        if (uid < 0) return;
        // The group is set first, to the same number as the user, because after setuid drops root,
        // setgid is no longer permitted. Exit code 126 means the program never ran.
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    }

private:
    int uid;
};
}  // namespace

Program::Program(const QString& path, const QStringList& arguments, const QProcessEnvironment& env,
                 int runAsUid)
    : process(std::make_unique<UserProcess>(runAsUid)) {
    process->setProcessEnvironment(env);
    process->start(path, arguments);
    // Waits at most patience for the child to start.
    process->waitForStarted(static_cast<int>(patience.count()));
}

Program::~Program() {
    // With endByClosingInput, the child gets ten seconds to end once its input closes. Otherwise,
    // or when it outlives that, it is killed and reaped.
    if (process->state() == QProcess::NotRunning) return;
    if (gentleEnd) {
        process->closeWriteChannel();
        if (process->waitForFinished(10000)) return;
    }
    killHard();
}

qint64 Program::pid() const { return process->processId(); }

// Appends whatever is buffered, so out and err hold the whole history and each reader sees earlier
// lines too.
void Program::drain() {
    out += QString::fromUtf8(process->readAllStandardOutput());
    err += QString::fromUtf8(process->readAllStandardError());
}

int Program::countLines(const QString& line) {
    drain();
    // Compares whole lines exactly, across all output read so far, not only the newest.
    return out.split('\n').count(line);
}

bool Program::waitForLine(const QString& line, int count, std::chrono::milliseconds timeout) {
    return waitFor(
        [&] {
            // Waits at most 5 ms for data each round, so waitFor can run Qt events between reads.
            process->waitForReadyRead(5);
            return countLines(line) >= count;
        },
        timeout);
}

int Program::waitForExit(std::chrono::milliseconds timeout) {
    const bool ended = waitFor(
        [&] {
            process->waitForFinished(5);
            return process->state() == QProcess::NotRunning;
        },
        timeout);
    drain();
    // Draining first keeps the output complete in every case. Then -2 for a child still running,
    // -1 for a crash, and otherwise the exit code.
    if (!ended) return -2;
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

void Program::killHard() {
    process->kill();
    process->waitForFinished(static_cast<int>(patience.count()));
    drain();
}

void Program::closeInput() { process->closeWriteChannel(); }

QString Program::standardError() {
    drain();
    return err;
}

QString Program::standardOutput() {
    drain();
    return out;
}

IsolatedDisplay::IsolatedDisplay() {
    // Xvfb chooses a free display number and writes it to the descriptor.
    // -noreset: by default it resets when its last client leaves (an xprop
    // below), dropping every connection still being set up, openbox's too.
    server = std::make_unique<QProcess>();
    // Separate channels keep Xvfb's error messages out of standard output, which carries the
    // display number.
    server->setProcessChannelMode(QProcess::SeparateChannels);
    server->start("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", "1920x1080x24",
                           "-nolisten", "tcp"});
    // Reads until a full line arrives or Xvfb exits. If waitFor runs out of time, display keeps
    // its partial text and ready() stays false.
    if (!waitFor([&] {
            server->waitForReadyRead(5);
            display += QString::fromLatin1(server->readAllStandardOutput());
            return display.contains('\n') || server->state() == QProcess::NotRunning;
        }))
        return;
    // An answer of "99\n" becomes ":99". An empty answer leaves ":" and the setup stops.
    display = ":" + display.trimmed();
    if (display == ":") return;

    manager = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    manager->setProcessEnvironment(env);
    // --sm-disable keeps openbox from seeking a session manager.
    manager->start("openbox", {"--sm-disable"});
    // Managing once the root window names its window manager.
    isReady = waitFor([&] {
        return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
    });
}

IsolatedDisplay::~IsolatedDisplay() {
    // The manager ends before the server. Each gets ten seconds after SIGTERM before SIGKILL, and
    // processes never started or already ended are skipped.
    for (QProcess* p : {manager.get(), server.get()}) {
        if (!p || p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(10000)) {
            p->kill();
            p->waitForFinished();
        }
    }
}

QString IsolatedDisplay::run(const QString& tool, const QStringList& arguments, int* exitCode,
                             bool* xError) const {
    return kovra::test::runXTool(tool, arguments, display, exitCode, xError);
}

QString IsolatedDisplay::visibleWindowOf(qint64 pid) const {
    const QStringList ids = kovra::test::visibleWindowsOf(pid, display);
    // When several windows match, the last id is returned.
    return ids.isEmpty() ? QString() : ids.last();
}

std::pair<int, int> IsolatedDisplay::windowSize(const QString& window) const {
    // "WIDTH=1100" and "HEIGHT=600" lines.
    const QString text = run("xdotool", {"getwindowgeometry", "--shell", window});
    int width = -1, height = -1;
    for (const QString& line : text.split('\n')) {
        // mid skips the key and its '='. A value that is not a number gives 0 through toInt, and a
        // missing line leaves -1.
        if (line.startsWith("WIDTH=")) width = line.mid(6).toInt();
        if (line.startsWith("HEIGHT=")) height = line.mid(7).toInt();
    }
    return {width, height};
}

}  // namespace kovra::apptest
