/*
 * Builds a media server's base URL from its address and port, refusing addresses that could change
 * the host or path.
 */
#include "server_address.h"

#include <cstring>

namespace kovra {

std::optional<std::string> serverBaseUrl(const std::string& ipAddress, int32_t port) {
    if (ipAddress.empty()) return std::nullopt;
    for (unsigned char c : ipAddress) {
        if (c <= 0x20 || c == 0x7F || std::strchr("/?#@", c) != nullptr) return std::nullopt;
    }

    std::string host = ipAddress;
    bool bracketed = host.front() == '[' && host.back() == ']';
    if (!bracketed && host.find(':') != std::string::npos) {
        std::string literal;
        for (char c : host) {
            if (c == '%') {
                literal += "%25";
            } else {
                literal.push_back(c);
            }
        }
        host = "[" + literal + "]";
    }
    return "http://" + host + ":" + std::to_string(port);
}

}  // namespace kovra
