// The settings of the SPF check: whether it is on and whether the HELO
// name is evaluated too (both read by the inbound service), and the
// receiving host's own domain, the value of the macro letter "r". A plain
// record; nothing fails.
#pragma once

#include "libnet/DomainName.h"

namespace tamrix {
namespace spf {

struct SpfSettings {
    static constexpr bool DEFAULT_ENABLE = false;
    static constexpr bool DEFAULT_HELO_CHECK = false;

    SpfSettings();

    bool enable;
    bool heloCheck;
    // Empty by default.
    net::DomainName hostDomain;
};

} // namespace spf
} // namespace tamrix
