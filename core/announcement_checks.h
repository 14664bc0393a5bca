// Which announcements the core believes: discovery is for the local network,
// so a datagram from elsewhere is not a server of ours, and the address that a
// server gives for itself ends up inside request URLs.
#pragma once

#include <netinet/in.h>

#include <string>

namespace kovra {

// True for a loopback (127/8), link-local (169.254/16) or private (10/8,
// 172.16/12, 192.168/16) IPv4 sender.
bool isLocalNetworkSender(const in_addr& address);

// True for an IPv4 literal or a host name of ASCII letters, digits, '-' and
// '.' only; the whole text is read, so a NUL anywhere refuses it.
bool isAcceptableServerHost(const std::string& host);

}  // namespace kovra
