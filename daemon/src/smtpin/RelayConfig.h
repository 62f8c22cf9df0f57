// The relay that the inbound service itself talks to (AUTH relaying,
// address call-outs): the shared relay pool settings, which the
// configuration copies from the "DEFAULT" pool, and whether the client's
// own HELO name is passed on. A plain record.
#pragma once

#include "common/SmtpOutPoolConfig.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

struct RelayConfig : public common::SmtpOutPoolConfig {
    RelayConfig();

    bool heloPassthrough;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
