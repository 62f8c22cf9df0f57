/*
 * Reads a domain that may carry a "*" or "*." prefix into a DomainName and its scope flags.
 */
#include "libconfig/DomainWildcard.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/Domain.h"

namespace tamrix {
namespace config {
namespace input_shims {

void domain_wildcard::parse(io::InputStream& stream) const
{
    m_name = net::DomainName();
    m_flags = base::BitFlags<net::DomainScopeFlags>(net::MATCH_EXACT);
    // "*.example.org" leaves only MATCH_SUBDOMAINS set. "*example.org" keeps MATCH_EXACT as well
    // as MATCH_SUBDOMAINS.
    if (stream.peek() == '*') {
        stream.get();
        m_flags.set(net::MATCH_SUBDOMAINS);
        if (stream.peek() == '.') {
            stream.get();
            m_flags.reset(net::MATCH_EXACT);
        }
    }
    std::string text;
    stream >> domain(text);
    m_name = net::DomainName(text);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
