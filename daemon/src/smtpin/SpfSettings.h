// The SPF check's settings: the evaluator's (switch, HELO check, the host's
// own domain), the client networks that are never checked, and whether
// invalid records are ignored. A plain record, off and empty by default.
#pragma once

#include "libnet/IpAddressScope.h"
#include "libspf/SpfSettings.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

struct SpfSettings : public spf::SpfSettings {
    SpfSettings();

    net::IpAddressScope<bool> noCheck;
    bool ignoreInvalidRecords;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
