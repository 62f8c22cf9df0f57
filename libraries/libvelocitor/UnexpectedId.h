// A response header that names another packet id than the request's:
// "Unexpected id from 127.0.0.1:11223: expected 0x66, seen 0x1." (ids in
// lower-case hexadecimal without leading zeros).
#pragma once

#include "libvelocitor/ProtocolError.h"

#include <cstdint>

namespace tamrix {
namespace net {
class SocketAddress;
}

namespace velocitor {

class UnexpectedId : public ProtocolError {
public:
    UnexpectedId(std::uint32_t expected, std::uint32_t seen, const net::SocketAddress& peer, const char* file,
                 unsigned int line);
    ~UnexpectedId() override;
};

} // namespace velocitor
} // namespace tamrix
