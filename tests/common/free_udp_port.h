// Free loopback ports for the tests and benchmarks that start the core or
// the program: each gets its own KOVRA_DISCOVERY_PORT, so parallel runs never
// meet each other or a running player.
#pragma once

#include <cstdint>

namespace kovra::test {

// A UDP port on 127.0.0.1 that was free a moment ago. Throws
// std::runtime_error when no socket can be bound.
uint16_t freeUdpPort();

}  // namespace kovra::test
