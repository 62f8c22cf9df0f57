// The senders of one <mailfroms> block of the blacklists: exact addresses
// and domain patterns with their scope flags. A plain record filled by
// mailfroms_section and read by applyBlacklists.
#pragma once

#include "config/parser/AddressSection.h"
#include "config/parser/DomainSection.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

struct MailFromsSection {
    EmailAddresses addresses;
    DomainPatterns domains;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
