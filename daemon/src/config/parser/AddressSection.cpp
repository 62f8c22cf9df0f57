/*
 * Supplies the value line of the <addresses> block. block_body runs the loop and handles the
 * closing tag, while this class reads one mail address and its line end per line into the caller's
 * set.
 */
#include "config/parser/AddressSection.h"

#include "config/parser/EmailAddress.h"
#include "libconfig/EndOfLine.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

address_section::address_section(EmailAddresses& target, unsigned int openedAt)
    : block_body("addresses", "</Addresses>", "parsing of e-mail addresses", openedAt), m_target(target)
{
}

void address_section::readLine(io::InputStream& stream) const
{
    net::EmailAddress address;
    stream >> emailaddress(address) >> tamrix::config::input_shims::eol;
    // The address is stored only after the whole line has parsed, and std::set keeps a repeated
    // address once.
    m_target.insert(address);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
