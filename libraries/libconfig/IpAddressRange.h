// One address, or two joined by "-" (blanks allowed around it), of either
// IP version; stored lower first, whatever the order written. Failures: those
// of ip_address.
#pragma once

#include "libio/InputShim.h"
#include "libnet/IpAddress.h"

namespace tamrix {
namespace config {
namespace input_shims {

class ip_address_range : public io::input_shim {
public:
    ip_address_range(net::IpAddress& low, net::IpAddress& high) : m_low(low), m_high(high) {}
    void parse(io::InputStream& stream) const override;

private:
    net::IpAddress& m_low;
    net::IpAddress& m_high;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
