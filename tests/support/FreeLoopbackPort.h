#pragma once

// A loopback TCP port for a test's own server.

#include <cstdint>

namespace orvelo::test {

// A port free on 127.0.0.1 at the time of asking, below the kernel's range of ephemeral
// ports: a port from that range can be taken meanwhile by any process's outgoing
// connection, so a server stopped and started again on it may find it gone. Tests running
// side by side start their search at different places; 0 when none is free.
std::uint16_t freeLoopbackPort();

}  // namespace orvelo::test
