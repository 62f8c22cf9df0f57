// A startable part of a generation (the SMTP server, the relay, the arbiter,
// the fridge, SNMP, LDAP, velocitor). The generation calls start() once,
// then shutdown() and wait(), in this order: start() starts the module's
// threads or listeners; shutdown() asks them to stop and returns at once;
// wait() blocks until they have ended, and a further wait() returns at once.
// A module is always shut down before it is waited for.
#pragma once

#include "libbase/Virtual.h"

namespace tamrix {
namespace sorvane {
namespace common {

class Module : public base::Virtual {
public:
    virtual void start() = 0;
    virtual void shutdown() = 0;
    virtual void wait() = 0;
};

} // namespace common
} // namespace sorvane
} // namespace tamrix
