// Why the blacklist query refused: the client's address or the sender is
// listed. A plain value; nothing fails.
#pragma once

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace policy {

enum BlacklistReason : int32_t {
    BLACKLIST_IP = 0,
    BLACKLIST_MAILFROM = 1,
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix
