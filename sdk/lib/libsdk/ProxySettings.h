// What the local connection proxy asks of its clients: the token the
// engine's sessions carry in their connect request (a stranger without it
// is closed unanswered), how long one request may take to arrive and its
// answer to leave, and the largest request body it reads.
#pragma once

#include "libbase/Timeout.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sdk {

struct ProxySettings {
    std::string token;
    base::Timeout dataTimeout;
    std::uint64_t maxRequestSize = 0;
};

} // namespace sdk
} // namespace tamrix
