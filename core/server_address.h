// The start of every address the core builds for a media server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kovra {

// "http://" + host + ":" + port, with an IPv6 literal put in brackets (a zone
// "%" written as "%25"). The address comes from announcements and from the
// user, so a text that could change which host or path is asked (one holding
// "/", "?", "#", "@", a blank or a control character) or an empty one gives
// std::nullopt and is never sent.
std::optional<std::string> serverBaseUrl(const std::string& ipAddress, int32_t port);

}  // namespace kovra
