/*
 * Reads a pair of mail address patterns separated by white space, each one through
 * emailaddress_wildcard.
 */
#include "config/parser/EmailAddressWildcardScope.h"

#include "config/parser/EmailAddressWildcard.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void emailaddress_wildcard_scope::parse(io::InputStream& stream) const
{
    // All four targets are cleared here as well as inside emailaddress_wildcard, so a failure on
    // the first pattern also leaves the second pair empty.
    m_localpart1.clear();
    m_domain1.clear();
    m_localpart2.clear();
    m_domain2.clear();
    // The separator is committed: once the first pattern has been read, missing white space is a
    // hard failure rather than a mismatch.
    stream >> emailaddress_wildcard(m_localpart1, m_domain1)
           >> io::input_shims::commit(tamrix::config::input_shims::ws)
           >> emailaddress_wildcard(m_localpart2, m_domain2);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
