// The lines of a <domains> block after its opening tag line: one domain
// pattern per line ("example.com", "*example.com", "*.example.com"), up to
// and including "</domains>" (any case). Given a map from domain to scope
// flags; each pattern is stored under its domain, a repeated domain taking
// the flags of its later line. Failures as block_body: "parsing of domains:
// <text>", "<domains> opened at line <n> is not closed", "invalid keyword
// `<tag>'", "</Domains>: ...".
#pragma once

#include "config/parser/BlockBody.h"
#include "libbase/BitFlags.h"
#include "libnet/DomainName.h"
#include "libnet/ScopeFlags.h"

#include <map>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

using DomainPatterns = std::map<net::DomainName, base::BitFlags<net::DomainScopeFlags, 32>>;

class domain_section : public block_body {
public:
    // openedAt: the line of the block's opening tag.
    domain_section(DomainPatterns& target, unsigned int openedAt);
    void readLine(io::InputStream& stream) const override;

private:
    DomainPatterns& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
