// Statistics of the mails of one classification received on one inbound
// service: mails, their recipients and their size in bytes.
// A plain copyable structure; its counters run at the daemon's statistics
// resolution. Used only under the lock of the variable that holds it.
#pragma once

#include "libmgmt/Counter.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

struct MailTypeInfo {
    MailTypeInfo();

    tamrix::mgmt::Counter mails;
    tamrix::mgmt::Counter recipients;
    tamrix::mgmt::Counter bytes;
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
