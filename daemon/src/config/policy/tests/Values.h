// Short builders of the value types that the policy store tests write in
// their tables.
#pragma once

#include "libbase/BitFlags.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "libnet/ScopeFlags.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {
namespace test {

inline net::EmailAddress address(const std::string& text)
{
    return text.empty() ? net::EmailAddress() : net::EmailAddress(text);
}

inline net::DomainName domain(const std::string& text)
{
    return net::DomainName(text);
}

inline net::IpAddress ip(const std::string& text)
{
    return net::IpAddress(text);
}

inline net::Netmask network(const std::string& text, uint8_t bits)
{
    return net::Netmask(net::IpAddress(text), bits);
}

const base::BitFlags<net::DomainScopeFlags> EXACT(net::MATCH_EXACT);
const base::BitFlags<net::DomainScopeFlags> SUBDOMAINS(net::MATCH_SUBDOMAINS);

} // namespace test
} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
