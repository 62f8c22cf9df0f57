/*
 * Reads the <query> subsection of <ldap> into one SearchConfig.
 */
#include "config/parser/LdapQuerySectionShim.h"

#include "ldap/SearchConfig.h"
#include "libconfig/LdapAttribute.h"
#include "libconfig/ValueLine.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;

ldap_query_section_shim::ldap_query_section_shim(ldap::SearchConfig& search)
    : section_shim("query"), m_search(search)
{
}

ldap_query_section_shim::~ldap_query_section_shim() = default;

void ldap_query_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    // "querytype" only checks that the value is "recipients" in any case and stores nothing;
    // another word fails under "QueryType". "search" writes the base and the filter straight into
    // m_search, and anything else gets section_shim's failure.
    if (keyword == "querytype")
        stream >> cfg::value_line(io::input_shims::caseliteral("recipients"), "QueryType");
    else if (keyword == "search")
        stream >> cfg::value_line(cfg::ldap_search_options(m_search.base, m_search.filter), "Search");
    else
        section_shim::parseCommand(keyword, stream);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
