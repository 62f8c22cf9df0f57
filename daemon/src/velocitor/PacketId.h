// The nine kinds of velocitor question by packet id, the number that request
// and response headers carry (102 for blocked addresses, not 9; 1 is also the
// setup exchange, which is always the first on a connection).
#pragma once

namespace tamrix {
namespace sorvane {
namespace velocitor {
namespace queries {

enum PacketId {
    LOCAL_DOMAIN = 1,
    RECIPIENT = 2,
    BLACKLIST = 3,
    BATV_POLICY = 4,
    TLS_POLICY = 5,
    CERTIFICATE = 6,
    FEATURE = 7,
    MAIL_ACTION = 8,
    IP_BLOCK = 102,
};

} // namespace queries
} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
