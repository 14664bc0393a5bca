// A program run as a child process with pipes on its standard streams, for
// tests that need a real process: restarts, the database lock, exit status.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace kovra::test {

class ChildProcess {
public:
    // Starts `arguments[0]` with `arguments`, in this process's environment
    // with `environment` added or replaced.
    ChildProcess(const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment);
    // Ends standard input and waits for the child; kills it when it does
    // not end by itself.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void closeStdin();

    // The exit status once the child has ended normally, -1 when a signal
    // ended it, or none when it has not ended within `timeout`. Once it has
    // ended, everything it wrote can be read.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = patience);

    // Waits until standard output holds a line equal to `line`, or one that
    // begins with it when `prefix` is set; false at the time-out or as soon
    // as the child has closed its standard output without it.
    bool waitForLine(const std::string& line, bool prefix = false,
                     std::chrono::milliseconds timeout = patience);

    std::vector<std::string> stdoutLines();
    std::vector<std::string> stderrLines();

private:
    // `ended` (when given) is set once the pipe has closed.
    void readInto(int fd, std::string& text, bool* ended);

    pid_t pid = -1;
    int stdinFd = -1;
    std::optional<int> exitStatus;
    std::mutex lock;
    std::condition_variable grew;
    std::string stdoutText;    // -- guarded by lock
    std::string stderrText;    // -- guarded by lock
    bool stdoutEnded = false;  // -- guarded by lock
    std::thread stdoutReader, stderrReader;
};

}  // namespace kovra::test
