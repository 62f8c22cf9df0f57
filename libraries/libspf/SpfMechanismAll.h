// The mechanism "all": matches every client, asks nothing.
#pragma once

#include "libspf/SpfMechanism.h"

namespace tamrix {
namespace spf {

class SpfMechanismAll : public SpfMechanism {
public:
    bool match(const net::IpAddress& client) override;
};

} // namespace spf
} // namespace tamrix
