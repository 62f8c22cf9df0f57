// The arbiter as a generation holds it: its workers, and the proxy through
// which the inbound service hands over received mails (valid as long as
// the module).
#pragma once

#include "main/WorkerKind.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {
class ArbiterProxy;
}

class ArbiterKind : public WorkerKind {
public:
    virtual arbiter::ArbiterProxy& proxy() = 0;
};

} // namespace sorvane
} // namespace tamrix
