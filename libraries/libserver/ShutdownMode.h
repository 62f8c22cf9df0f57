// How a server stops: both modes stop accepting; SHUTDOWN_ALL also asks
// every running protocol to end (again on every pass of the accept loop
// until it has), SHUTDOWN_LISTENERS lets them finish by themselves.
#pragma once

namespace tamrix {
namespace server {

enum ShutdownMode {
    SHUTDOWN_ALL = 0,
    SHUTDOWN_LISTENERS = 1
};

} // namespace server
} // namespace tamrix
