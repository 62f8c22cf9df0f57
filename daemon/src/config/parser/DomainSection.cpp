/*
 * Supplies the value line of the <domains> block. block_body runs the loop and handles the closing
 * tag, while this class reads one domain pattern with its scope flags per line into the caller's
 * map.
 */
#include "config/parser/DomainSection.h"

#include "libconfig/DomainWildcard.h"
#include "libconfig/EndOfLine.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

domain_section::domain_section(DomainPatterns& target, unsigned int openedAt)
    : block_body("domains", "</Domains>", "parsing of domains", openedAt), m_target(target)
{
}

void domain_section::readLine(io::InputStream& stream) const
{
    net::DomainName domain;
    base::BitFlags<net::DomainScopeFlags> flags;
    stream >> tamrix::config::input_shims::domain_wildcard(domain, flags) >> tamrix::config::input_shims::eol;
    // Assignment replaces any earlier entry, so when a domain appears again in the block, the
    // later line's flags win.
    m_target[domain] = flags;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
