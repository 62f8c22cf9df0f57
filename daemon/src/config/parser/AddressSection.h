// The lines of an <addresses> block after its opening tag line: one mail
// address per line, up to and including "</addresses>" (any case). Given a
// set of addresses; a repeated address is stored once. Failures as
// block_body: "parsing of e-mail addresses: <text>", "<addresses> opened
// at line <n> is not closed", "invalid keyword `<tag>'", "</Addresses>: ...".
#pragma once

#include "config/parser/BlockBody.h"
#include "libnet/EmailAddress.h"

#include <set>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

using EmailAddresses = std::set<net::EmailAddress>;

class address_section : public block_body {
public:
    // openedAt: the line of the block's opening tag.
    address_section(EmailAddresses& target, unsigned int openedAt);
    void readLine(io::InputStream& stream) const override;

private:
    EmailAddresses& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
