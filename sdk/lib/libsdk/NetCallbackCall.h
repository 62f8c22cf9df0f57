// One call of a host's network callback: the error code and the message
// buffer the callback may fill, and how their outcome becomes a failure of
// the networking layer. Also the two conversions every callback argument
// goes through: time-outs to milliseconds and addresses to IPv4 numbers.
#pragma once

#include "libsdk/sorvane_sdk.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamrix {
namespace base {
class Timeout;
}
namespace net {
class SocketAddress;
}

namespace sdk {

// What the header promises a callback: a message buffer of 1024 bytes.
constexpr std::size_t NET_CALLBACK_MESSAGE_SIZE = 1024;

class NetCallbackCall {
public:
    NetCallbackCall() { message[0] = '\0'; }

    // The callback's text, cut at the buffer's last byte.
    std::string text();
    // Time-out (error 2) as net::OperationTimedOut, failure (error 1 or
    // failed) as io::IoException, each with the callback's text.
    void check(bool failed);
    // A count above the length asked for would drive the socket loop past
    // its buffer: io::IoException.
    std::size_t count(std::int64_t result, std::uint64_t length);

    SvNetErrorCode error = SV_NET_OK;
    char message[NET_CALLBACK_MESSAGE_SIZE];
};

// Seconds times 1000, truncated; no time-out is all ones.
std::uint64_t callbackMilliseconds(const base::Timeout* timeout);
// Fails with the address's own "Not an IP4 address" for IPv6.
std::uint32_t callbackIp(const net::SocketAddress& address);

} // namespace sdk
} // namespace tamrix
