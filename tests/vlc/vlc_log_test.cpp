// libVLC's log as the program writes it: secrets in addresses are masked,
// the error lines themselves still come through.
#include "vlc_log.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace kovra::test {
namespace {

TEST(RedactAddressSecrets, MasksTokensAndUserInfoOnly) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"unable to open the MRL 'http://10.0.0.2:8080/localshare/v1/playback/7?token=abc123'",
         "unable to open the MRL 'http://10.0.0.2:8080/localshare/v1/playback/7?token=***'"},
        {"http://h/p?a=1&token=s3cr3t&b=2", "http://h/p?a=1&token=***&b=2"},
        {"http://h/p?TOKEN=s3cr3t#frag", "http://h/p?TOKEN=***#frag"},
        {"http://h/p?token=", "http://h/p?token=***"},
        {"two: http://h/?token=one and http://h/?token=two",
         "two: http://h/?token=*** and http://h/?token=***"},
        {"rtsp://user:pass@cam.local/stream", "rtsp://***@cam.local/stream"},
        {"http://a@b@host:1/x?token=t", "http://***@host:1/x?token=***"},
        {"http://host/path@not-user-info", "http://host/path@not-user-info"},
        {"access_token=kept mytoken=kept", "access_token=kept mytoken=kept"},
        {"no address here", "no address here"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vlc::redact_address_secrets(c.text), c.expected) << c.text;
}

// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

struct ChildRun {
    int status = -1;
    std::string error;  // standard error
};

// Standard output is dropped; the child ends by itself within its own 60 s.
// Under AddressSanitizer its leak check is off: libVLC's plugins keep blocks
// till exit, and this child is about its log only.
ChildRun runChild(const std::string& url, const char* mode) {
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + KOVRA_VLC_LOG_CHILD +
                                "' '" + url + "' " + mode + " 2>&1 >/dev/null";
    ChildRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.error.append(buffer, n);
    run.status = ::pclose(pipe);
    return run;
}

TEST(VlcLog, ARefusedAddressIsLoggedWithoutItsToken) {
    const std::string token = "T0k3nThatMustNotBeLogged";
    RefusingPort refusing;
    const std::string url = "http://127.0.0.1:" + std::to_string(refusing.port) +
                            "/localshare/v1/playback/42?token=" + token;
    for (const char* mode : {"quiet", "verbose"}) {
        const ChildRun run = runChild(url, mode);
        ASSERT_TRUE(WIFEXITED(run.status)) << mode;
        ASSERT_EQ(WEXITSTATUS(run.status), 0) << mode << ": no error event\n" << run.error;
        EXPECT_EQ(run.error.find(token), std::string::npos) << mode << "\n" << run.error;
        // The error itself is still said, with the masked address.
        EXPECT_NE(run.error.find("error: "), std::string::npos) << mode << "\n" << run.error;
        EXPECT_NE(run.error.find("/localshare/v1/playback/42?token=***"), std::string::npos)
            << mode << "\n"
            << run.error;
        // Only verbose logging writes the lower levels.
        EXPECT_EQ(run.error.find(" debug: ") != std::string::npos, std::string(mode) == "verbose")
            << mode;
    }
}

}  // namespace
}  // namespace kovra::test
