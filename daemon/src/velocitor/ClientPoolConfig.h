// The velocitor module's client pool settings: the library's, with the
// daemon's name and version offered in the setup exchange and two pooled
// connections, which are also the module's worker threads (the
// configuration refuses 0 while a query kind is on). A plain record.
#pragma once

#include "libvelocitor/ClientPoolConfig.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct ClientPoolConfig : public tamrix::velocitor::ClientPoolConfig {
    static constexpr std::uint64_t DEFAULT_CONNECTIONS = 2;

    ClientPoolConfig();
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
