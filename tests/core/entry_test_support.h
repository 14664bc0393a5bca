// Runs the core driver (a real process with the core's process-wide state)
// against a private data folder and temp folder.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "test_support.h"

namespace kovra::test {

// Settings the driver runs with; tests decipher and check with them.
inline const std::string testSalt = "TestSaltAbcd1234";
inline const std::string testStoreKeyHex = "000102030405060708090a0b0c0d0e0f";
inline const std::string testStoreIvHex = "f0e0d0c0b0a090807060504030201000";

struct DriverRun {
    std::optional<int> status;
    std::vector<std::string> out;
    std::vector<std::string> err;

    // The server-list reports, in order: {serverListJson, manuallyAddedServerListJson}.
    std::vector<std::pair<std::string, std::string>> reports() const;
    // The printed tokens, in order.
    std::vector<std::string> tokens() const;
    // Standard output lines after the line "MARK".
    std::vector<std::string> afterMark() const;
};

class CoreDriverTest : public testing::Test {
protected:
    CoreDriverTest();

    // Starts the driver with `commands`, in the test's folders.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& commands,
                                        const std::map<std::string, std::string>& environment = {});
    // Runs the driver to its end with standard input closed.
    DriverRun run(const std::vector<std::string>& commands,
                  const std::map<std::string, std::string>& environment = {});

    std::string databasePath() const { return dataFolder + "/kovra.db"; }

    // Sends one datagram to the driver's discovery port on 127.0.0.1.
    void sendAnnouncement(const std::string& text) const;

    TempFolder root;
    std::string dataFolder;  // missing until the first start makes it
    std::string tempFolder;
    // The driver's KOVRA_DISCOVERY_PORT: a free port of its own, unless a
    // test's environment says otherwise.
    uint16_t discoveryPort;
};

// Base64url with padding of MD5(salt + password), made with OpenSSL alone.
std::string expectedToken(const std::string& password);

// The stored password map deciphered with OpenSSL alone (AES-128-CFB128).
std::string decipherStoredValue(const std::string& stored,
                                const std::string& keyHex = testStoreKeyHex);

// "YYYY/MM/DD HH:MM:SS <text>"
bool isDatedLine(const std::string& line, const std::string& text = "");

}  // namespace kovra::test
