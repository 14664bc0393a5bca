/*
 * Helpers for tests that run the core driver as a separate process and read back what it printed
 * and stored. CoreDriverTest builds the driver's argument list and environment from the test's own
 * folders, port and fixed settings, ChildProcess runs it, and run() gathers the exit status with
 * the standard output and standard error lines into a DriverRun. DriverRun's accessors pick their
 * lines out of standard output by prefix. expectedToken and decipherStoredValue work out tokens
 * and stored passwords with OpenSSL calls made here, so tests compare the core's results with code
 * apart from it. isDatedLine checks the timestamped form of error lines.
 */
#include "entry_test_support.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <regex>

namespace kovra::test {
namespace {

// Turns each pair of hex digits into one byte, so "0a0b" gives two bytes; a trailing odd digit is
// ignored, and a non-hex pair makes std::stoi throw.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

// Splits each "REPORT\t<serverList>\t<manualList>" line at its second tab; 7 is the length of the
// "REPORT\t" prefix, so the search for that tab starts just past it. Lines without the prefix are
// skipped, and the lines keep their printed order.
std::vector<std::pair<std::string, std::string>> DriverRun::reports() const {
    std::vector<std::pair<std::string, std::string>> result;
    for (const std::string& line : out) {
        if (line.rfind("REPORT\t", 0) != 0) continue;
        size_t tab = line.find('\t', 7);
        result.emplace_back(line.substr(7, tab - 7), line.substr(tab + 1));
    }
    return result;
}

std::vector<std::string> DriverRun::tokens() const {
    std::vector<std::string> result;
    for (const std::string& line : out)
        if (line.rfind("TOKEN\t", 0) == 0) result.push_back(line.substr(6));
    return result;
}

std::vector<std::string> DriverRun::afterMark() const {
    // Only the first "MARK" line counts; without one the result is empty.
    auto mark = std::find(out.begin(), out.end(), "MARK");
    return mark == out.end() ? std::vector<std::string>{}
                             : std::vector<std::string>(mark + 1, out.end());
}

// root is declared before dataFolder and tempFolder, so it is built first and both paths can be
// made from it. The data folder itself is left for the driver to create.
CoreDriverTest::CoreDriverTest()
    : dataFolder(root / "appdata/Kovra/Kovra Media Player"),
      tempFolder(root / "systemp"),
      discoveryPort(freeUdpPort()) {
    // The temp folder is made up front with owner-only mode; the driver is expected to make its
    // children inside it.
    mkdir(tempFolder.c_str(), 0700);
}

void CoreDriverTest::sendAnnouncement(const std::string& text) const {
    // A fresh, unbound UDP socket per datagram is enough, since nothing is read back on it.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(discoveryPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(fd);
}

std::unique_ptr<ChildProcess> CoreDriverTest::start(
    const std::vector<std::string>& commands,
    const std::map<std::string, std::string>& environment) {
    // The driver takes its data folder and temp folder as its first two arguments and its commands
    // after them.
    std::vector<std::string> arguments{KOVRA_CORE_DRIVER, dataFolder, tempFolder};
    arguments.insert(arguments.end(), commands.begin(), commands.end());
    std::map<std::string, std::string> settings{
        {"KOVRA_TOKEN_SALT", testSalt},
        {"KOVRA_STORE_KEY", testStoreKeyHex},
        {"KOVRA_STORE_IV", testStoreIvHex},
        {"KOVRA_DISCOVERY_PORT", std::to_string(discoveryPort)}};
    // Entries in `environment` replace the defaults with the same name, so a test passing
    // KOVRA_DISCOVERY_PORT overrides the port chosen for it.
    for (const auto& [name, value] : environment) settings[name] = value;
    return std::make_unique<ChildProcess>(arguments, settings);
}

DriverRun CoreDriverTest::run(const std::vector<std::string>& commands,
                              const std::map<std::string, std::string>& environment) {
    auto child = start(commands, environment);
    // Standard input is closed before waiting, so a command that waits on input sees end of input
    // and the run finishes.
    child->closeStdin();
    DriverRun result;
    result.status = child->waitForExit();
    result.out = child->stdoutLines();
    result.err = child->stderrLines();
    return result;
}

std::string expectedToken(const std::string& password) {
    // The salt comes before the password, as the token's definition in the header says.
    const std::string input = testSalt + password;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr);
    // MD5 gives 16 bytes, which encode to 24 Base64 characters ending in "==", so 64 bytes is
    // enough room, including the terminating NUL that EVP_EncodeBlock writes.
    unsigned char encoded[64] = {};
    int written = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    std::string token(reinterpret_cast<char*>(encoded), static_cast<size_t>(written));
    // Swapping '+' and '/' for '-' and '_' gives the URL-safe alphabet while keeping the padding.
    std::replace(token.begin(), token.end(), '+', '-');
    std::replace(token.begin(), token.end(), '/', '_');
    return token;
}

std::string decipherStoredValue(const std::string& stored, const std::string& keyHex) {
    // The IV is always the test IV; only the key can be changed by the caller.
    const std::string key = fromHex(keyHex), iv = fromHex(testStoreIvHex);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    EVP_DecryptInit_ex(context.get(), EVP_aes_128_cfb128(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    // CFB128 works as a stream cipher, so the plain text is exactly as long as the stored bytes
    // and no final block call is needed.
    std::string plain(stored.size(), '\0');
    int written = 0;
    EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &written,
                      reinterpret_cast<const unsigned char*>(stored.data()),
                      static_cast<int>(stored.size()));
    plain.resize(static_cast<size_t>(written));
    return plain;
}

bool isDatedLine(const std::string& line, const std::string& text) {
    // regex_match must cover the whole line: the date, a time with seconds, one space, then at
    // least one character of text.
    static const std::regex dated(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} (.+))");
    std::smatch match;
    if (!std::regex_match(line, match, dated)) return false;
    // An empty `text` accepts any message; otherwise the message after the timestamp must equal it
    // exactly.
    return text.empty() || match[1] == text;
}

}  // namespace kovra::test
