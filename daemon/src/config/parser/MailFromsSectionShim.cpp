/*
 * Reads the body of a <mailfroms> block into its record, one keyword per call.
 * parseAddressOrDomain handles the sender lines and nested lists, and the recipient blocks of the
 * blacklists call it too. Only keywords it does not take are checked against the closing tag.
 * parseKeyword returns true only after the closing tag's line end has been read.
 */
#include "config/parser/MailFromsSectionShim.h"

#include "config/parser/EmailAddress.h"
#include "libconfig/DomainWildcard.h"
#include "libconfig/ValueLine.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;

bool mailfroms_section::parseAddressOrDomain(const std::string& keyword, io::InputStream& stream,
                                             EmailAddresses& addresses, DomainPatterns& domains)
{
    if (keyword == "address") {
        net::EmailAddress address;
        stream >> cfg::value_line(emailaddress(address), "parsing of e-mail addresses");
        addresses.insert(address);
    } else if (keyword == "domain") {
        net::DomainName domain;
        base::BitFlags<net::DomainScopeFlags> flags;
        stream >> cfg::value_line(cfg::domain_wildcard(domain, flags), "parsing of domains");
        // A repeated domain keeps the flags of its last line, since the entry is assigned rather
        // than added.
        domains[domain] = flags;
    } else if (keyword == "<addresses>") {
        // The nested list is given the current line, read just after its tag, as its opening line.
        // Its errors are prefixed with the tag.
        parseNested(stream, address_section(addresses, stream.line()), "<Addresses>");
    } else if (keyword == "<domains>") {
        parseNested(stream, domain_section(domains, stream.line()), "<Domains>");
    } else {
        return false;
    }
    return true;
}

bool mailfroms_section::parseKeyword(const std::string& keyword, io::InputStream& stream) const
{
    // False after a consumed line means the block goes on. Sender lines are tried before the
    // closing tag.
    if (parseAddressOrDomain(keyword, stream, m_target.addresses, m_target.domains))
        return false;
    if (keyword != "</mailfroms>")
        invalidKeyword(keyword);
    parseLineEnd(stream, "</MailFroms>");
    return true;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
