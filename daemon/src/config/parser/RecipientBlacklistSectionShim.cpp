/*
 * Reads the body of a blacklist <recipient> block. Recipient lines go to the shared
 * mailfroms_section helper, and <senderips> and <mailfroms> go to parseListedBlock. "default" and
 * the closing tag are handled here. parseKeyword returns true only after the closing tag's line
 * end.
 */
#include "config/parser/RecipientBlacklistSectionShim.h"

#include "config/parser/MailFromsSectionShim.h"
#include "config/parser/SenderIpsSectionShim.h"
#include "libio/InputStream.h"

#include <utility>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

bool recipientblacklist_section::parseListedBlock(const std::string& keyword, io::InputStream& stream,
                                                  std::list<SenderIpsSection>& senderIps,
                                                  std::list<MailFromsSection>& mailFroms)
{
    if (keyword == "<senderips>") {
        SenderIpsSection record;
        // Only the record's sources are filled by the senderips reader.
        parseNested(stream, senderips_section(record.sources, stream.line()), "<SenderIps>");
        // Each block becomes a new record, appended once it has been read. Two <senderips> blocks
        // give two entries in file order.
        senderIps.push_back(std::move(record));
    } else if (keyword == "<mailfroms>") {
        MailFromsSection record;
        parseNested(stream, mailfroms_section(record, stream.line()), "<Mailfroms>");
        mailFroms.push_back(std::move(record));
    } else {
        return false;
    }
    return true;
}

bool recipientblacklist_section::parseKeyword(const std::string& keyword, io::InputStream& stream) const
{
    // Recipient lines are tried first, then the listed blocks. False means the line was consumed
    // and the block continues.
    if (mailfroms_section::parseAddressOrDomain(keyword, stream, m_target.addresses, m_target.domains) ||
        parseListedBlock(keyword, stream, m_target.senderIps, m_target.mailFroms))
        return false;
    if (keyword == "default") {
        parseLineEnd(stream, "Default");
        // "default" overwrites any flags that an earlier line set for the empty domain.
        m_target.domains[net::ANY_DOMAIN] = net::MATCH_BOTH;
        return false;
    }
    if (keyword != "</recipient>")
        invalidKeyword(keyword);
    parseLineEnd(stream, "</Recipient>");
    return true;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
