// One <recipient> block of the blacklists: the recipient addresses and
// domain patterns it applies to ("default" is the empty domain, every
// recipient, under both scope flags) and the client networks and senders
// listed for them, block by block in file order. A plain record filled by
// recipientblacklist_section and read by applyBlacklists.
#pragma once

#include "config/parser/AddressSection.h"
#include "config/parser/DomainSection.h"
#include "config/parser/MailFromsSection.h"
#include "config/parser/SenderIpsSection.h"

#include <list>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

struct RecipientBlacklistSection {
    EmailAddresses addresses;
    DomainPatterns domains;
    std::list<SenderIpsSection> senderIps;
    std::list<MailFromsSection> mailFroms;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
