// What the blocks of the <usersettings> section share: the recipient scope
// a block is evaluated for (one address, or a domain pattern; the root
// domain with both flags is every recipient), the mail-action line, the
// address and domain lists, the loop of the action blocks and the record
// of the relay pools that actions name.
//
// parseMailAction reads one mail action and the line end (committed,
// "parsing of mail action: ..."); an action that sends to the pool
// "Quarantine" (any case) is followed by a Deliver. parseAddresses and
// parseDomains read a list block after its opening line; its values reach
// the target sorted, without repeats. readActionBlock runs the lines of an
// action block: the end of the file and another block's closing tag fail
// as in open_section; its own closing tag ends it, a line whose keyword the
// block's handler takes is its own, any other line is a mail action.
#pragma once

#include "libbase/BitFlags.h"
#include "libconfig/OpenSection.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/ScopeFlags.h"
#include "policy/MailAction.h"

#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace io {
class InputStream;
}
namespace sorvane {
namespace config {

class Config;

namespace parser {

using MailActions = std::vector<sorvane::policy::MailAction>;
using DomainPattern = std::pair<net::DomainName, base::BitFlags<net::DomainScopeFlags>>;

struct RecipientScope {
    static RecipientScope forAddress(const net::EmailAddress& address);
    static RecipientScope forDomain(const net::DomainName& domain, base::BitFlags<net::DomainScopeFlags> flags);
    // Every recipient domain.
    static RecipientScope everyone();

    // Calls add with the scope's recipient arguments: the address, or the
    // domain and its flags, as the stores' add calls take them.
    template <class Add>
    void apply(const Add& add) const
    {
        if (isAddress)
            add(address);
        else
            add(domain, flags);
    }

    bool isAddress = false;
    net::EmailAddress address;
    net::DomainName domain;
    base::BitFlags<net::DomainScopeFlags> flags;
};

void parseMailAction(MailActions& actions, io::InputStream& stream);
// openedAt: the line of the list's opening tag.
void parseAddresses(std::list<net::EmailAddress>& addresses, io::InputStream& stream, unsigned int openedAt);
void parseDomains(std::list<DomainPattern>& domains, io::InputStream& stream, unsigned int openedAt);
// The lines that name addresses and domains ("address", "domain" and the
// <addresses> and <domains> lists), shared by the recipient and mailfrom
// blocks; false when the keyword is none of them.
bool readAddressOrDomain(const std::string& keyword, io::InputStream& stream,
                         std::list<net::EmailAddress>& addresses, std::list<DomainPattern>& domains);

// The closing tag of open ends the block (its line end described by
// closeName); handle takes the block's other keywords and says whether the
// line was one of them, else the line is a mail action.
void readActionBlock(io::InputStream& stream, MailActions& actions,
                     const tamrix::config::input_shims::open_section& open, const std::string& closeName,
                     const std::function<bool(const std::string&)>& handle);

// A relay pool that an action names (SetServer with port 0) is recorded in
// the configuration, so that its validation can refuse undefined pools.
void recordPool(Config& config, const sorvane::policy::MailAction& action);

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
