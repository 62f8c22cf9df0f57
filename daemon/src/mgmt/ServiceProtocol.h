// The protocol a network service speaks; SMTP is the only one.
#pragma once

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace mgmt {

enum ServiceProtocol : uint32_t {
    PROTOCOL_SMTP = 0,
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
