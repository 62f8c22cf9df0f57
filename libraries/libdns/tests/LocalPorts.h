// Ports and raw questions for the tests' DNS peers on 127.0.0.1: a port
// that is free for both UDP and TCP when asked (a peer that then fails to
// bind it is started again on another), and one UDP question sent past the
// resolver, so that a test can make a peer log a marker after every
// question the resolver asked.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace dns {
namespace test {

std::uint16_t freePort();

// Sends a question for the name and type to 127.0.0.1 at the port and
// waits at most seconds for a reply; true when one came.
bool ask(std::uint16_t port, const std::string& name, unsigned int type, double seconds);

} // namespace test
} // namespace dns
} // namespace tamrix
