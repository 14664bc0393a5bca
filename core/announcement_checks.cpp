/*
 * Two filters for discovery announcements. A sender is tested against the loopback, link-local and
 * private IPv4 blocks, and a server's self-given host is accepted only as an IPv4 literal or a
 * plain name.
 */
#include "announcement_checks.h"

#include <arpa/inet.h>

#include <cstdint>

namespace kovra {

bool isLocalNetworkSender(const in_addr& address) {
    const uint32_t a = ntohl(address.s_addr);
    auto within = [a](uint32_t network, int prefix) {
        const uint32_t mask = prefix == 0 ? 0 : ~uint32_t{0} << (32 - prefix);
        return (a & mask) == network;
    };
    return within(0x7F000000, 8) ||   // 127.0.0.0/8
           within(0xA9FE0000, 16) ||  // 169.254.0.0/16
           within(0x0A000000, 8) ||   // 10.0.0.0/8
           within(0xAC100000, 12) ||  // 172.16.0.0/12
           within(0xC0A80000, 16);    // 192.168.0.0/16
}

bool isAcceptableServerHost(const std::string& host) {
    // The whole text counts: inet_pton would stop at a NUL.
    if (host.empty() || host.find('\0') != std::string::npos) return false;
    in_addr literal{};
    // A text that inet_pton accepts as a literal skips the character test.
    if (inet_pton(AF_INET, host.c_str(), &literal) == 1) return true;
    for (unsigned char c : host) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace kovra
