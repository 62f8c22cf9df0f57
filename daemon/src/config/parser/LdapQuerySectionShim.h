// The <query> subsection of <ldap>: "querytype" must name "recipients" (any
// case), the only lookup there is; "search" sets the quoted search base
// and, after "Filter", the quoted filter template. Value errors carry the
// keyword's name; other keywords fail as in section_shim.
#pragma once

#include "libconfig/SectionShim.h"

namespace tamrix {
namespace sorvane {
namespace ldap {
struct SearchConfig;
}
namespace config {
namespace parser {

class ldap_query_section_shim : public tamrix::config::input_shims::section_shim {
public:
    explicit ldap_query_section_shim(ldap::SearchConfig& search);
    ~ldap_query_section_shim() override;

    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    ldap::SearchConfig& m_search;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
