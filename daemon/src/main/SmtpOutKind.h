// The relay module as a generation holds it: the proxy through which the
// arbiter and the inbound service reach the relay pools (valid as long as
// the module).
#pragma once

#include "common/Module.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {
class SmtpOutProxy;
}

class SmtpOutKind : public common::Module {
public:
    virtual smtpout::SmtpOutProxy& proxy() = 0;
};

} // namespace sorvane
} // namespace tamrix
