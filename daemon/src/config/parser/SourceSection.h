// The lines of a <sources> block after its opening tag line: one network
// per line (an IPv4 or IPv6 address with an optional "/" prefix length), up
// to and including "</sources>" (any case). Given a set of networks; a
// repeated network is stored once. Failures as block_body: "parsing of
// sources: <text>" ("invalid netmask", "IP address expected", ...),
// "<sources> opened at line <n> is not closed", "invalid keyword `<tag>'",
// "</Sources>: ...".
#pragma once

#include "config/parser/BlockBody.h"
#include "libnet/Netmask.h"

#include <set>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

using Networks = std::set<net::Netmask>;

class source_section : public block_body {
public:
    // openedAt: the line of the block's opening tag.
    source_section(Networks& target, unsigned int openedAt);
    void readLine(io::InputStream& stream) const override;

private:
    Networks& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
