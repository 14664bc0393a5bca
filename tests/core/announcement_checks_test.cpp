// Which senders and which announced addresses discovery accepts.
#include "announcement_checks.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace kovra {
namespace {

// inet_pton returns 1 only for a valid dotted quad, so a mistyped table entry fails the test
// rather than testing a zeroed address.
in_addr ipv4(const char* text) {
    in_addr address{};
    EXPECT_EQ(inet_pton(AF_INET, text, &address), 1) << text;
    return address;
}

// Both edges of each accepted range (127/8, 169.254/16, 10/8, 172.16/12, 192.168/16) are paired
// with addresses just outside them. Public, shared (100.64), multicast, unspecified and broadcast
// addresses must be refused.
TEST(AnnouncementChecks, AcceptsOnlyLocalNetworkSenders) {
    const struct {
        const char* address;
        bool accepted;
    } cases[] = {
        {"127.0.0.1", true},       {"127.255.255.254", true}, {"169.254.0.1", true},
        {"169.254.255.255", true}, {"10.0.0.1", true},        {"10.255.255.255", true},
        {"172.16.0.1", true},      {"172.31.255.255", true},  {"192.168.0.1", true},
        {"192.168.255.255", true}, {"172.15.255.255", false}, {"172.32.0.0", false},
        {"169.253.0.1", false},    {"192.169.0.1", false},    {"11.0.0.1", false},
        {"8.8.8.8", false},        {"0.0.0.0", false},        {"255.255.255.255", false},
        {"100.64.0.1", false},     {"224.0.0.1", false},      {"128.0.0.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLocalNetworkSender(ipv4(c.address)), c.accepted) << c.address;
}

TEST(AnnouncementChecks, AcceptsIpv4LiteralsAndPlainHostNames) {
    const struct {
        std::string host;
        bool accepted;
    } cases[] = {
        {"192.168.1.20", true},
        {"8.8.8.8", true},
        {"media-server.local", true},
        {"NAS-2.home", true},
        {"NAS_2", false},
        {"100%25", false},
        {"caf\xc3\xa9", false},
        {"192.168.1.5" + std::string(1, '\0') + "/anything", false},
        {std::string(1, '\0'), false},
        {"", false},
        {"host/path", false},
        {"host?x=1", false},
        {"host#frag", false},
        {"user@host", false},
        {"host:8080", false},
        {"::1", false},
        {"fe80::1", false},
        {"two words", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {"nul" + std::string(1, '\0') + "x", false},
        {"del\x7f", false},
        {"1.2.3.4/evil", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isAcceptableServerHost(c.host), c.accepted) << c.host;
}

}  // namespace
}  // namespace kovra
