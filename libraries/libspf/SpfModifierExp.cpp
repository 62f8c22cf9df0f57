/*
 * Makes one TXT lookup on each call, with no caching, and joins the strings of the single record.
 * Every failure gives the empty text, which SpfRule takes as no published explanation.
 */
#include "libspf/SpfModifierExp.h"

#include "libdebug/Exception.h"
#include "libspf/DnsLookups.h"
#include "libspf/MechanismTools.h"

#include <vector>

namespace tamrix {
namespace spf {

SpfModifierExp::SpfModifierExp(dns::Resolver& resolver, const std::string& domain)
    : m_resolver(resolver), m_domain(targetDomain(domain, "exp"))
{
}

std::string SpfModifierExp::process()
{
    // An empty target asks nothing.
    if (m_domain.empty())
        return std::string();
    std::vector<dns::Txt> records;
    try {
        records = lookup<dns::Txt>(m_resolver, m_domain.toString());
    } catch (const debug::Exception&) {
        return std::string();
    }
    // Zero records, or several, give the empty text; no record is chosen among several.
    if (records.size() != 1)
        return std::string();
    std::string text;
    // Joined without a blank: strings "abc" and "def" give "abcdef".
    for (const std::string& part : records.front().strings)
        text += part;
    return text;
}

} // namespace spf
} // namespace tamrix
