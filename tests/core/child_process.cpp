/*
 * Starts a program with fork and execve, its standard streams on three pipes, and gathers stdout
 * and stderr on two reader threads into strings guarded by one mutex and condition variable. The
 * constructor lays the caller's variables over this process's environment. waitForLine sleeps on
 * the condition variable until a matching stdout line or the end of stdout. waitForExit polls
 * waitpid, then joins the readers so that all output is in. The destructor closes stdin and waits,
 * killing the child with SIGKILL if it has not ended.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

// environ is the POSIX list of this process's variables, as "NAME=value" strings.
extern char** environ;

namespace kovra::test {
namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment) {
    std::map<std::string, std::string> merged;
    // Entries without '=' are skipped, and the caller's values then replace inherited ones of the
    // same name.
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        size_t equals = text.find('=');
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment) merged[name] = value;
    // envp and argv point into envText and argCopy, so those strings must stay alive until execve.
    // They do, because they live to the end of the constructor.
    std::vector<std::string> envText;
    for (const auto& [name, value] : merged) envText.push_back(name + "=" + value);
    std::vector<char*> envp, argv;
    for (std::string& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = arguments;
    for (std::string& text : argCopy) argv.push_back(text.data());
    argv.push_back(nullptr);

    int in[2], out[2], err[2];
    // O_CLOEXEC closes every pipe end in the child at execve. dup2 clears that flag on the new
    // descriptors, so only standard input, output and error survive into the program.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe2 failed");
    pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // execve does not search PATH, so arguments[0] must be a path. If it fails, _exit(127)
        // leaves without running the parent's exit handlers or flushing its copied stdio buffers.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent closes the child's ends, so each reader sees end-of-file once the child's copies
    // close.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    stdinFd = in[1];
    // Only the stdout reader reports its end, which is what lets waitForLine stop waiting on a
    // child that has ended.
    stdoutReader = std::thread([this, fd = out[0]] { readInto(fd, stdoutText, &stdoutEnded); });
    stderrReader = std::thread([this, fd = err[0]] { readInto(fd, stderrText, nullptr); });
}

ChildProcess::~ChildProcess() {
    closeStdin();
    // Closing stdin first lets a child that reads until end-of-file finish on its own. A child
    // still running after the default wait is killed and reaped, so no zombie remains.
    if (!waitForExit()) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    if (stdoutReader.joinable()) stdoutReader.join();
    if (stderrReader.joinable()) stderrReader.join();
}

void ChildProcess::readInto(int fd, std::string& text, bool* ended) {
    char chunk[4096];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        // An interrupted read is retried; end-of-file or any other error ends the loop.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // The lock is held only while appending, never while blocked in read.
        std::lock_guard<std::mutex> guard(lock);
        text.append(chunk, static_cast<size_t>(got));
        grew.notify_all();
    }
    close(fd);
    if (!ended) return;
    // The flag is set under the lock and waiters are woken, so waitForLine re-checks its condition
    // and returns.
    std::lock_guard<std::mutex> guard(lock);
    *ended = true;
    grew.notify_all();
}

void ChildProcess::closeStdin() {
    // Sets the descriptor to -1, so a second call, such as the destructor's, closes nothing twice.
    if (stdinFd >= 0) close(stdinFd);
    stdinFd = -1;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    // Once reaped, the child cannot be waited for again, so the stored status answers every later
    // call.
    if (exitStatus) return exitStatus;
    int status = 0;
    bool ended = waitUntil(
        [&] {
            pid_t done = waitpid(pid, &status, WNOHANG);
            // With WNOHANG, waitpid returns 0 while the child runs; waitUntil asks again every 2
            // ms until the timeout.
            return done == pid;
        },
        timeout);
    if (!ended) return std::nullopt;
    // A child ended by a signal rather than by exit is reported as -1.
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // What the child wrote last may still be in the pipes: read to their end.
    if (stdoutReader.joinable()) stdoutReader.join();
    if (stderrReader.joinable()) stderrReader.join();
    return exitStatus;
}

bool ChildProcess::waitForLine(const std::string& line, bool prefix,
                               std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock);
    // getline also yields a final piece without a newline, so text that is still being written can
    // already match.
    auto found = [&] {
        for (const std::string& candidate : splitLines(stdoutText)) {
            if (candidate == line) return true;
            if (prefix && candidate.rfind(line, 0) == 0) return true;
        }
        return false;
    };
    // A child that ended (or crashed) writes nothing more.
    grew.wait_for(guard, timeout, [&] { return stdoutEnded || found(); });
    // The wait can also end through stdoutEnded or the timeout, so the match is checked once more
    // to tell those apart.
    return found();
}

// Each call returns a copy made under the lock, safe from the reader threads appending meanwhile.
std::vector<std::string> ChildProcess::stdoutLines() {
    std::lock_guard<std::mutex> guard(lock);
    return splitLines(stdoutText);
}

std::vector<std::string> ChildProcess::stderrLines() {
    std::lock_guard<std::mutex> guard(lock);
    return splitLines(stderrText);
}

}  // namespace kovra::test
