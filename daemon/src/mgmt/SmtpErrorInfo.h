// How often one SMTP error (service, text, reason) was recorded. A plain
// copyable structure; its counter runs at the daemon's statistics
// resolution. Used only under the lock of the variable that holds it.
#pragma once

#include "libmgmt/Counter.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

struct SmtpErrorInfo {
    SmtpErrorInfo();

    tamrix::mgmt::Counter count;
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
