// Small helpers shared by the core's tests: private temp folders, capturing
// what the core writes on standard output, a free discovery port, and reading
// a store file. Waiting on a condition and free ports come from tests/common.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "free_udp_port.h"
#include "wait.h"

namespace kovra::test {

// A new empty folder under the system temp location, removed with its
// contents when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return root; }
    std::string operator/(const std::string& name) const { return root + "/" + name; }

private:
    std::string root;
};

// Sends standard output (file descriptor 1) to a file while it lives, so the
// lines the core writes, from any thread, can be read back. Whatever was
// captured is passed on to the real standard output at the end.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::vector<std::string> lines() const;
    // Lines that begin with `prefix`.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;
    // Waits until at least `count` lines begin with `prefix`.
    bool waitForLines(const std::string& prefix, size_t count = 1) const;

private:
    std::string text() const;
    int savedStdout = -1;
    int captureFd = -1;
};

// Points KOVRA_DISCOVERY_PORT of this process at freeUdpPort(), so that a core
// under test never meets another one or a running player; the port.
uint16_t useFreeDiscoveryPort();

// Reads a whole file; "" when it cannot be read.
std::string readFile(const std::string& path);

// Read straight from a closed store file with LMDB: the names in its main
// database (with named buckets, the bucket list), and the keys and values of
// one bucket (none when it is absent).
std::set<std::string> storeTopLevelNames(const std::string& path);
std::optional<std::map<std::string, std::string>> storeBucket(const std::string& path,
                                                              const std::string& bucket);

}  // namespace kovra::test
