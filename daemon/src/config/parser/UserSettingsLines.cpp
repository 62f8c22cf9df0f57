/*
 * Shared helpers for the blocks of a user-settings section: they build recipient scopes, read one
 * mail action per line, collect single address and domain lines as well as their list blocks, run
 * the line loop of an action block, and record the pools that actions name. readActionBlock drives
 * a block: it reads each line's keyword and gives it to the block's handler, which may in turn
 * call readAddressOrDomain. A line the handler does not claim is rewound and read by
 * parseMailAction, which appends to the caller's actions vector. recordPool works on finished
 * actions and appends pool names to the Config's referencedPools.
 */
#include "config/parser/UserSettingsLines.h"

#include "config/Config.h"
#include "config/parser/AddressSection.h"
#include "config/parser/DomainSection.h"
#include "config/parser/EmailAddress.h"
#include "config/parser/Mailaction.h"
#include "libbase/Ascii.h"
#include "libconfig/DomainWildcard.h"
#include "libconfig/EndOfLine.h"
#include "libconfig/Keyword.h"
#include "libconfig/OpenSection.h"
#include "libconfig/ValueLine.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShim.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;
namespace shims = io::input_shims;

namespace {

// A SetServer action whose server port is 0 names a pool rather than a concrete server;
// parseMailAction and recordPool both use this test.
bool isPoolAction(const sorvane::policy::MailAction& action)
{
    // The type is compared first so that get<SetServer> is only reached for SetServer actions.
    return action.type() == sorvane::policy::MAILACTION_SET_SERVER &&
           action.get<sorvane::policy::SetServer>().server.port() == 0;
}

} // namespace

// Sets isAddress so that apply passes the address; domain and flags keep their defaults.
RecipientScope RecipientScope::forAddress(const net::EmailAddress& address)
{
    RecipientScope scope;
    scope.isAddress = true;
    scope.address = address;
    return scope;
}

// isAddress stays false, so apply passes the domain and the flags.
RecipientScope RecipientScope::forDomain(const net::DomainName& domain, base::BitFlags<net::DomainScopeFlags> flags)
{
    RecipientScope scope;
    scope.domain = domain;
    scope.flags = flags;
    return scope;
}

// The root domain with both match flags is the header's "every recipient" scope.
RecipientScope RecipientScope::everyone()
{
    return forDomain(net::ANY_DOMAIN, net::MATCH_BOTH);
}

// The line end is read together with the action under one commit, so a bad action or trailing text
// fails hard, prefixed "parsing of mail action".
void parseMailAction(MailActions& actions, io::InputStream& stream)
{
    sorvane::policy::MailAction action;
    const mailaction value(action);
    stream >> shims::verbose(shims::commit(shims::sequential(value, cfg::eol)), "parsing of mail action");
    // The action is appended before the extra Deliver, so the Deliver always follows it. For
    // example, a SetServer to host "QuarAntine" with port 0 gives two entries: that action, then
    // Deliver.
    actions.push_back(action);
    if (isPoolAction(action) &&
        base::ascii::lowercase(action.get<sorvane::policy::SetServer>().server.host()) == "quarantine")
        actions.push_back(sorvane::policy::MailAction(sorvane::policy::Deliver()));
}

void parseAddresses(std::list<net::EmailAddress>& addresses, io::InputStream& stream, unsigned int openedAt)
{
    EmailAddresses read;
    stream >> address_section(read, openedAt);
    addresses.insert(addresses.end(), read.begin(), read.end());
}

void parseDomains(std::list<DomainPattern>& domains, io::InputStream& stream, unsigned int openedAt)
{
    DomainPatterns read;
    stream >> domain_section(read, openedAt);
    for (const auto& pattern : read)
        domains.emplace_back(pattern.first, pattern.second);
}

bool readAddressOrDomain(const std::string& keyword, io::InputStream& stream,
                         std::list<net::EmailAddress>& addresses, std::list<DomainPattern>& domains)
{
    if (keyword == "address") {
        net::EmailAddress address;
        stream >> cfg::value_line(emailaddress(address), "Address");
        addresses.push_back(address);
    } else if (keyword == "<addresses>") {
        // The line is taken before the line end is consumed, so openedAt is the tag's own line,
        // and "not closed" messages name it.
        const unsigned int opened = stream.line();
        stream >> shims::verbose(shims::commit(cfg::eol), "<Addresses>");
        parseAddresses(addresses, stream, opened);
    } else if (keyword == "domain") {
        DomainPattern domain;
        stream >> cfg::value_line(cfg::domain_wildcard(domain.first, domain.second), "Domain");
        domains.push_back(domain);
    } else if (keyword == "<domains>") {
        const unsigned int opened = stream.line();
        stream >> shims::verbose(shims::commit(cfg::eol), "<Domains>");
        parseDomains(domains, stream, opened);
    } else {
        return false;
    }
    return true;
}

// Each pass skips white space, refuses the end of input, and then decides between the closing tag,
// a handler keyword and a mail action. It returns only at the block's own closing tag; every other
// exit is a thrown failure.
void readActionBlock(io::InputStream& stream, MailActions& actions, const cfg::open_section& open,
                     const std::string& closeName, const std::function<bool(const std::string&)>& handle)
{
    for (;;) {
        stream >> shims::optional(cfg::ws);
        open.refuseEnd(stream);
        // The position before the keyword lets a word the handler does not claim be unread, so
        // that parseMailAction sees the whole line.
        const std::int64_t start = stream.tell();
        std::string word;
        // When no keyword reads at all, the line goes straight to parseMailAction.
        if (io::tryparse(stream, cfg::keyword(word))) {
            if (word == open.closeTag()) {
                stream >> shims::verbose(shims::commit(cfg::eol), closeName);
                return;
            }
            // The closing tag of an enclosing or other block is refused here rather than being
            // taken as a mail action.
            open.refuseClosingTag(word);
            if (handle(word))
                continue;
            // The rewind returns to the start of the keyword, and the mail-action grammar then
            // reads the line from there.
            stream.rewind(start);
        }
        parseMailAction(actions, stream);
    }
}

// Only pool actions (SetServer with port 0) add their host; names are appended as they appear,
// repeats included.
void recordPool(Config& config, const sorvane::policy::MailAction& action)
{
    if (isPoolAction(action))
        config.referencedPools.push_back(action.get<sorvane::policy::SetServer>().server.host());
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
