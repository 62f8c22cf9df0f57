// The ports the daemon uses when a setting names none (or port 0): its SMTP
// server, the relay it delivers to without a configured one, and its SNMP
// agent.
#pragma once

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace config {

constexpr std::uint16_t DEFAULT_SMTP_SERVER_PORT = 25;
constexpr std::uint16_t DEFAULT_SMTP_RELAY_PORT = 10025;
constexpr std::uint16_t DEFAULT_SNMP_SERVER_PORT = 161;

} // namespace config
} // namespace sorvane
} // namespace tamrix
