// The statistics of frozen mails, one structure for the whole daemon: mails
// frozen since start, the longest stay of a released mail in whole seconds
// (only ever raised), and the mails, recipients and bytes frozen now. A
// plain copyable structure; its counter and gauges run at the daemon's
// statistics resolution. Used only under the lock of its variable.
#pragma once

#include "libmgmt/Counter.h"
#include "libmgmt/Gauge.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

struct Fridge {
    Fridge();

    tamrix::mgmt::Counter frozen;
    tamrix::mgmt::Gauge freezeTime;
    tamrix::mgmt::Gauge mails;
    tamrix::mgmt::Gauge recipients;
    tamrix::mgmt::Gauge bytes;
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
