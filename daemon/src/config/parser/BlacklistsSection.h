// The whole <blacklists> block: its <recipient> blocks and its top-level
// <senderips> and <mailfroms> blocks (those apply to every recipient), each
// list in file order. A plain record filled by blacklists_section and
// handed to applyBlacklists.
#pragma once

#include "config/parser/MailFromsSection.h"
#include "config/parser/RecipientBlacklistSection.h"
#include "config/parser/SenderIpsSection.h"

#include <list>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

struct BlacklistsSection {
    std::list<RecipientBlacklistSection> recipients;
    std::list<SenderIpsSection> senderIps;
    std::list<MailFromsSection> mailFroms;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
