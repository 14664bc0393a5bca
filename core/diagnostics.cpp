/*
 * Writes every line to either standard stream under one shared lock, and puts the local time in
 * front of error lines.
 */
#include "diagnostics.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace kovra {
namespace {
std::mutex& outputLock() {
    // A function-local static is built on first use, so the lock exists even for writers that run
    // during static initialisation.
    static std::mutex lock;
    return lock;
}

void writeLine(std::FILE* stream, const std::string& line) {
    std::lock_guard<std::mutex> guard(outputLock());
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

std::string localDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The stamp has 19 characters, well within the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return text;
}
}  // namespace

void writeOutputLine(const std::string& line) { writeLine(stdout, line); }

void writeTimedErrorLine(const std::string& text) {
    writeLine(stderr, localDateTime() + " " + text);
}

void checkError(const std::string& err) {
    if (!err.empty()) writeOutputLine("Error:  " + err);
}

}  // namespace kovra
