// The options a datagram socket can be opened with, combined as
// DatagramSocketOptions: reuse address sets SO_REUSEADDR before binding,
// so that several sockets may share one local address and port.
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace net {

enum DatagramSocketOption {
    DATAGRAM_REUSE_ADDRESS = 0 // bit value 1
};

typedef base::BitFlags<DatagramSocketOption, 32> DatagramSocketOptions;

} // namespace net
} // namespace tamrix
