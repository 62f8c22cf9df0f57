// The velocitor module's settings: its client pool and the query kinds the
// service answers, one bit per packet id (velocitor/PacketId.h); none by
// default, and with none the daemon builds no velocitor module. A plain
// record.
#pragma once

#include "libbase/BitFlags.h"
#include "velocitor/ClientPoolConfig.h"
#include "velocitor/PacketId.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct VelocitorConfig {
    typedef base::BitFlags<queries::PacketId, 128> Queries;

    ClientPoolConfig clientPool;
    Queries queries;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
