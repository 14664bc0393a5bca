// Sends server announcements the way a media server on the LAN does, but only
// to 127.0.0.1.
#pragma once

#include <cstdint>
#include <string>

namespace kovra::test {

// One UDP datagram from 127.0.0.1 to 127.0.0.1:port. True when it was sent.
bool sendDatagram(uint16_t port, const std::string& bytes);

// The same, sent from `sourceAddress`, which must lie in 127.0.0.0/8 (e.g.
// "127.0.0.2"), so a receiver sees another sender's address. False when the
// address is not such an address or cannot be bound.
bool sendDatagramFrom(const std::string& sourceAddress, uint16_t port, const std::string& bytes);

}  // namespace kovra::test
