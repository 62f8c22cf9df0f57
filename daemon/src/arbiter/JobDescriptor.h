// What one job is to do: its kind, the mail object it sends or freezes, the
// relay pool (port 0: the host names the pool) or server of a delivery, the
// freezing reason and text of a freeze, and for a composite job its parts
// in the order they run, each with its target map. A value; copies share
// the child descriptors. Ordered so that recipients with equal outcomes
// meet under one key: by kind, mail object identity, server, then the
// children; the freezing reason and text take no part, so one freeze key
// keeps the reason of the recipient filed first.
#pragma once

#include "arbiter/JobReport.h"
#include "arbiter/JobType.h"
#include "libbase/SharedPtr.h"
#include "libnet/HostPort.h"
#include "libsdkbase/Types.h"

#include <list>
#include <string>
#include <utility>

namespace tamrix {
namespace mime {
class Email;
}
namespace sorvane {
namespace arbiter {

struct JobDescriptor {
    static const char* const DEFAULT_POOL;

    JobDescriptor();

    JobType type;
    base::SharedPtr<mime::Email> mail;
    net::HostPort server;
    sdkbase::types::FreezingReason freezingReason;
    std::string freezingDetail;
    std::list<std::pair<base::SharedPtr<JobDescriptor>, TargetMap>> children;
};

bool operator<(const JobDescriptor& a, const JobDescriptor& b);

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
