/*
 * Parses the <smtpserver> section into the daemon's Config. Its own keywords set listener and
 * inbound-service fields. Each known subsection has a dedicated reader that writes one part of
 * Config, and anything else goes to smtp_protocol_section. The readers share helpers in the
 * anonymous namespace: readOpeningTag reads the <name> line, readServerKeyword takes the next
 * keyword after refusing end of input, and atListValue drives the one-value-per-line lists. Each
 * reader loops until its own closing tag, reads that tag's line end and returns; other words go to
 * open_section's refuseWord.
 */
#include "config/parser/SmtpServerSectionShim.h"

#include "config/Config.h"
#include "config/DefaultPorts.h"
#include "config/parser/AddressSection.h"
#include "config/parser/ApplyBlacklists.h"
#include "config/parser/BlacklistsSection.h"
#include "config/parser/BatvDomain.h"
#include "config/parser/BlacklistsSectionShim.h"
#include "config/parser/DomainSection.h"
#include "config/parser/EmailAddress.h"
#include "config/parser/Score.h"
#include "libconfig/Boolean.h"
#include "libconfig/Committed.h"
#include "libconfig/Domain.h"
#include "libconfig/DomainWildcard.h"
#include "libconfig/EndOfLine.h"
#include "libconfig/IpAddressRange.h"
#include "libconfig/IpMask.h"
#include "libconfig/IpPort.h"
#include "libconfig/Keyword.h"
#include "libconfig/OpenSection.h"
#include "libconfig/QuotedString.h"
#include "libconfig/SmtpValues.h"
#include "libconfig/ValueLine.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShim.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MailInputShims.h"
#include "libsmtp/AuthConfig.h"
#include "smtpin/BatvSettings.h"
#include "smtpin/SmtpMessages.h"
#include "smtpin/SpfSettings.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;
namespace shims = io::input_shims;

namespace {

// The inbound service's replies that <messages> may override, registered
// before the protocol's own; the SPF replies are not among them.
const smtp::SmtpMessageName* const SERVER_REPLIES[] = {
    &smtpin::SMTP_MSG_ACL_CONNECT_DENIED,
    &smtpin::SMTP_MSG_ACL_RELAY_DENIED,
    &smtpin::SMTP_MSG_ACL_XCLIENT_DENIED,
    &smtpin::SMTP_MSG_ACL_XFORWARD_DENIED,
    &smtpin::SMTP_MSG_TLS_NOT_ENCRYPTED,
    &smtpin::SMTP_MSG_TLS_VERIFICATION_FAILED,
    &smtpin::SMTP_MSG_CHECK_MAILFROM_TEMPORARY_ERROR,
    &smtpin::SMTP_MSG_CHECK_MAILFROM_PERMANENT_ERROR,
    &smtpin::SMTP_MSG_CHECK_RCPTTO_TEMPORARY_ERROR,
    &smtpin::SMTP_MSG_CHECK_RCPTTO_PERMANENT_ERROR,
    &smtpin::SMTP_MSG_GUARDLINE_THROTTLED,
    &smtpin::SMTP_MSG_GUARDLINE_BLACKLISTED,
    &smtpin::SMTP_MSG_GUARDLINE_INVALID,
    &smtpin::SMTP_MSG_GUARDLINE_HIGHLOAD,
    &smtpin::SMTP_MSG_GUARDLINE_GREYLISTED,
    &smtpin::SMTP_MSG_BLACKLIST_IP,
    &smtpin::SMTP_MSG_BLACKLIST_MAILFROM,
    &smtpin::SMTP_MSG_ENDOFDATA_ACCEPT,
    &smtpin::SMTP_MSG_ENDOFDATA_REJECT,
    &smtpin::SMTP_MSG_ENDOFDATA_TEMPORARY_ERROR,
    &smtpin::SMTP_MSG_ENDOFDATA_PERMANENT_ERROR,
    &smtpin::SMTP_MSG_BATV_DENIED,
    &smtpin::SMTP_MSG_BATV_DELAYED_DENY,
    &smtpin::SMTP_MSG_INVALID_RECIPIENT,
};

// Optional blanks, "<name>" compared in any case and the line end: the
// opening line of a subsection, a mismatch being hard inside the section.
cfg::open_section readOpeningTag(io::InputStream& stream, const std::string& name)
{
    // The line is recorded after the leading blanks and before the tag, so the open_section names
    // the tag's line in later errors.
    stream >> shims::optional(cfg::ws);
    const cfg::open_section open(name, stream.line());
    stream >> shims::caseliteral("<" + name + ">") >> cfg::eol;
    return open;
}

// Each subsection line begins here: optional blanks, then the end-of-input and foreign-closing-tag
// checks, then the keyword, leaving the stream just after it.
std::string readServerKeyword(io::InputStream& stream, const cfg::open_section& open)
{
    std::string word;
    stream >> shims::optional(cfg::ws);
    // Checked before the keyword, so end of input or another block's closing tag gets
    // open_section's message rather than a keyword error.
    open.refuseEnd(stream);
    stream >> cfg::keyword(word);
    return word;
}

void readLineEnd(io::InputStream& stream, const std::string& description)
{
    // Committed, so any text left after a value is a hard error tagged with the description.
    stream >> shims::verbose(shims::commit(cfg::eol), description);
}

// A score line: the zero score's own text stands alone, every other
// failure carries the keyword's name.
void readScoreLine(io::InputStream& stream, unsigned int& target, const std::string& description)
{
    // At least one blank must separate the keyword from the score, and its absence is a hard
    // error.
    stream >> shims::verbose(shims::commit(cfg::ws), description);
    const int next = stream.peek();
    // Any next byte outside '0' to '9' fails here with the keyword's name. For example,
    // "RejectScore x" gives "RejectScore: Number expected", while "RejectScore 0" reaches score
    // and fails with its zero text.
    if (next < '0' || next > '9')
        throw io::ParseFailed(description + ": Number expected", __FILE__, __LINE__);
    stream >> score(target);
    readLineEnd(stream, description);
}

// The one-value-per-line lists: false at the closing tag (its line end
// read), true with the stream at a value; the end of the file and another
// block's closing tag fail as in open_section, another tag is "<invalid>
// `<word>'" (quote as given).
bool atListValue(io::InputStream& stream, const cfg::open_section& open, const std::string& closeName,
                 const std::string& invalid, const std::string& quote)
{
    stream >> shims::optional(cfg::ws);
    open.refuseEnd(stream);
    // Only '<' can start a tag, so value lines never go through the keyword reader.
    if (stream.peek() != '<')
        return true;
    std::string word;
    // Committed: once '<' is seen, a keyword must follow.
    stream >> shims::commit(cfg::keyword(word));
    if (word != open.closeTag())
        open.refuseWord(word, invalid, quote);
    // The list's own closing tag must end its line. The stream is left after that line end.
    readLineEnd(stream, closeName);
    return false;
}

} // namespace

// The base protocol section writes config.smtpin.protocol. m_config gives the subsection readers
// the rest of Config.
smtp_server_section_shim::smtp_server_section_shim(Config& config)
    : smtp_protocol_section(config.smtpin.protocol, "smtpserver"), m_config(config)
{
}

smtp_server_section_shim::~smtp_server_section_shim() = default;

// The section's own keywords. Any other keyword goes to the protocol section, which handles the
// shared SMTP lines.
void smtp_server_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    smtpin::SmtpInConfig& smtpin = m_config.smtpin;
    if (keyword == "listenaddress") {
        net::SocketAddress address;
        stream >> cfg::value_line(cfg::ip_port(address, cfg::BOTH_IP_VERSIONS), "ListenAddress");
        // A port of 0 is replaced by DEFAULT_SMTP_SERVER_PORT before the address is added to the
        // listen set.
        if (address.port() == 0)
            address.setPort(DEFAULT_SMTP_SERVER_PORT);
        smtpin.listenAddresses.insert(address);
    } else if (keyword == "maxconnections") {
        stream >> cfg::value_line(shims::integer<unsigned int>(smtpin.server.maxConnections), "MaxConnections");
    } else if (keyword == "mailbuffersize") {
        unsigned int size = 0;
        // The integer shim reads into an unsigned int local, which is then assigned to
        // maxBufferSize.
        stream >> cfg::value_line(shims::integer<unsigned int>(size), "MailBufferSize");
        smtpin.spooler.maxBufferSize = size;
    } else if (keyword == "receivedheader") {
        stream >> cfg::value_line(cfg::quoted_string(smtpin.receivedHeader), "ReceivedHeader");
    } else if (keyword == "validateaddresses") {
        stream >> cfg::value_line(cfg::boolean(smtpin.validateAddresses), "ValidateAddresses");
    } else if (keyword == "allowrelayaddresses") {
        stream >> cfg::value_line(cfg::boolean(smtpin.allowRelayAddresses), "AllowRelayAddresses");
    } else if (keyword == "addstandardheaders") {
        stream >> cfg::value_line(cfg::boolean(smtpin.addStandardHeaders), "AddStandardHeaders");
    } else {
        smtp_protocol_section::parseCommand(keyword, stream);
    }
}

// The stream still stands before the subsection's opening tag. Each name is routed to its reader
// together with the part of Config that reader fills.
void smtp_server_section_shim::parseSubsection(const std::string& name, io::InputStream& stream) const
{
    if (name == "localdomains")
        parseLocalDomains(m_config.policy.localDomains, stream);
    else if (name == "recipients")
        parseRecipients(m_config.policy.recipients, stream);
    else if (name == "permissions")
        parsePermissions(m_config.smtpin.acl, stream);
    else if (name == "authentication")
        parseAuthentication(m_config.smtpin.protocol.auth, stream);
    else if (name == "messages")
        parseMessages(m_config.smtpin.protocol.messages, stream);
    else if (name == "blacklists")
        parseBlacklists(m_config.policy.blacklist, stream);
    else if (name == "dnsbl")
        parseDnsBlacklists(m_config.smtpin.dnsbl, stream);
    else if (name == "batv")
        parseBatv(m_config.smtpin.batv, m_config.policy.batvPolicy, stream);
    else if (name == "spf")
        parseSpf(m_config.smtpin.spf, stream);
    else
        smtp_protocol_section::parseSubsection(name, stream);
}

void smtp_server_section_shim::parseMessages(smtp::SmtpMessageCatalogue& catalogue, io::InputStream& stream) const
{
    // All 24 server replies are registered with catalogue.set before the block is read. The block
    // is then parsed committed, and its errors are labelled <Messages>.
    for (const smtp::SmtpMessageName* reply : SERVER_REPLIES)
        catalogue.set(*reply);
    const cfg::smtp_messages_section block(catalogue);
    stream >> shims::verbose(shims::commit(block), "<Messages>");
}

void smtp_server_section_shim::parseLocalDomains(policy::LocalDomainConfig& domains, io::InputStream& stream) const
{
    const cfg::open_section open = readOpeningTag(stream, "localdomains");
    // UseWildCards affects only the domain lines after it. Lines read earlier were checked under
    // the setting in force at the time.
    bool wildcards = false;
    for (;;) {
        stream >> shims::optional(cfg::ws);
        open.refuseEnd(stream);
        // The position before the word is saved so that a word that is not UseWildCards or a tag
        // can be re-read as a domain.
        const std::int64_t start = stream.tell();
        std::string word;
        // If no keyword can be read, the line goes straight to the domain reader below.
        if (io::tryparse(stream, cfg::keyword(word))) {
            if (word == "usewildcards") {
                stream >> cfg::value_line(cfg::boolean(wildcards), "UseWildCards");
                continue;
            }
            if (word == open.closeTag()) {
                readLineEnd(stream, "</LocalDomains>");
                return;
            }
            // Tags are never domains.
            if (word.front() == '<')
                open.refuseWord(word, "invalid keyword");
            // An ordinary word is rewound so the same text is parsed again as a domain pattern.
            stream.rewind(start);
        }
        net::DomainName domain;
        base::BitFlags<net::DomainScopeFlags> flags;
        stream >> shims::verbose(shims::commit(cfg::domain_wildcard(domain, flags)), "parsing of local domains");
        // Refused before the line end, so that the error names this line.
        const bool plain = flags == base::BitFlags<net::DomainScopeFlags>(net::MATCH_EXACT);
        if (!wildcards && !plain)
            throw io::ParseFailed("No wildcards permitted", __FILE__, __LINE__);
        readLineEnd(stream, "parsing of local domains");
        // The flags are passed on only while wildcards are on; otherwise the exact-match overload
        // is used.
        if (wildcards)
            domains.addLocalDomain(domain, flags);
        else
            domains.addLocalDomain(domain);
    }
}

void smtp_server_section_shim::parseRecipients(policy::RecipientConfig& recipients, io::InputStream& stream) const
{
    const cfg::open_section open = readOpeningTag(stream, "recipients");
    for (;;) {
        const std::string word = readServerKeyword(stream, open);
        if (word == "address") {
            net::EmailAddress address;
            stream >> cfg::value_line(emailaddress(address), "Address");
            recipients.addRecipient(address);
        } else if (word == "domain") {
            net::DomainName domain;
            base::BitFlags<net::DomainScopeFlags> flags;
            stream >> cfg::value_line(cfg::domain_wildcard(domain, flags), "Domain");
            recipients.addRecipient(domain, flags);
        } else if (word == "<addresses>") {
            // The line of the <Addresses> tag, taken before its line end is read, becomes the
            // nested block's opening line for errors.
            const unsigned int opened = stream.line();
            readLineEnd(stream, "<Addresses>");
            EmailAddresses addresses;
            // The nested block fills its own container, and each address is then added to the
            // recipients in turn.
            stream >> address_section(addresses, opened);
            for (const net::EmailAddress& address : addresses)
                recipients.addRecipient(address);
        } else if (word == "<domains>") {
            const unsigned int opened = stream.line();
            readLineEnd(stream, "<Domains>");
            DomainPatterns patterns;
            // Each pattern is a domain paired with its scope flags, and both are passed on to
            // addRecipient.
            stream >> domain_section(patterns, opened);
            for (const auto& pattern : patterns)
                recipients.addRecipient(pattern.first, pattern.second);
        } else if (word == "</recipients>") {
            readLineEnd(stream, "</Recipients>");
            return;
        } else {
            open.refuseWord(word, "invalid keyword");
        }
    }
}

void smtp_server_section_shim::parsePermissions(smtpin::AclSettings& acl, io::InputStream& stream) const
{
    const cfg::open_section open = readOpeningTag(stream, "permissions");
    for (;;) {
        const std::string word = readServerKeyword(stream, open);
        const unsigned int opened = stream.line();
        // A tag with more text fails at its line end; an unknown tag fails
        // while the stream still stands on its line.
        if (!io::peek(stream, cfg::eol))
            stream >> shims::commit(cfg::eol);
        // Maps the tag to its ACL scope. Null means either the closing tag or an unknown word.
        net::IpAddressScope<bool>* const scope = word == "<connect>"    ? &acl.connect
                                                 : word == "<relay>"    ? &acl.relay
                                                 : word == "<xclient>"  ? &acl.xclient
                                                 : word == "<xforward>" ? &acl.xforward
                                                                        : nullptr;
        if (scope == nullptr && word != "</permissions>")
            open.refuseWord(word, "bad directive");
        // The line end is read only here; the peek above left it in place.
        stream >> cfg::eol;
        if (scope == nullptr)
            return;
        // The nested name drops the angle brackets, so "<relay>" gives "relay". Its closing tag is
        // what parseAcl waits for, and opened is the tag's line.
        parseAcl(*scope, stream, cfg::open_section(word.substr(1, word.size() - 2), opened));
    }
}

void smtp_server_section_shim::parseAcl(net::IpAddressScope<bool>& scope, io::InputStream& stream,
                                        const cfg::open_section& open) const
{
    const std::string closeTag = open.closeTag();
    for (;;) {
        const std::string word = readServerKeyword(stream, open);
        if (word == "allow" || word == "deny") {
            net::Netmask network;
            stream >> cfg::value_line(cfg::ip_mask(network, cfg::BOTH_IP_VERSIONS), word == "allow" ? "Allow" : "Deny");
            // Allow stores true and Deny stores false for the network in this scope.
            scope.set(network, word == "allow");
        } else if (word == closeTag) {
            readLineEnd(stream, closeTag);
            return;
        } else {
            open.refuseWord(word, "bad directive");
        }
    }
}

void smtp_server_section_shim::parseAuthentication(smtp::AuthConfig& auth, io::InputStream& stream) const
{
    const cfg::open_section open = readOpeningTag(stream, "authentication");
    for (;;) {
        const std::string word = readServerKeyword(stream, open);
        if (word == "enforced" || word == "optional" || word == "disabled") {
            net::Netmask network;
            const char* const description =
                word == "enforced" ? "Enforced" : word == "optional" ? "Optional" : "Disabled";
            stream >> cfg::value_line(cfg::ip_mask(network, cfg::BOTH_IP_VERSIONS), description);
            // Each mode line adds its network with the matching mode. RequireTls is a separate
            // switch that does not depend on these lines.
            auth.add(network, word == "enforced"   ? smtp::AUTH_MODE_ENFORCED
                              : word == "optional" ? smtp::AUTH_MODE_OPTIONAL
                                                   : smtp::AUTH_MODE_DISABLED);
        } else if (word == "requiretls") {
            stream >> cfg::value_line(cfg::boolean(auth.requireTls), "RequireTls");
        } else if (word == "</authentication>") {
            readLineEnd(stream, "</Authentication>");
            return;
        } else {
            open.refuseWord(word, "bad directive");
        }
    }
}

void smtp_server_section_shim::parseBlacklists(policy::BlacklistConfig& blacklist, io::InputStream& stream) const
{
    BlacklistsSection section;
    // The block first fills a plain record, and applyBlacklists then moves it into the policy. If
    // parsing throws, applyBlacklists is never reached and the policy stays unchanged.
    stream >> blacklists_section(section, stream.line());
    applyBlacklists(section, blacklist);
}

void smtp_server_section_shim::parseBatv(smtpin::BatvSettings& batv, policy::BatvPolicyConfig& policy,
                                         io::InputStream& stream) const
{
    const cfg::open_section open = readOpeningTag(stream, "batv");
    for (;;) {
        const std::string word = readServerKeyword(stream, open);
        if (word == "enable") {
            stream >> cfg::value_line(cfg::boolean(batv.enable), "Enable");
        } else if (word == "domain") {
            net::DomainName domain;
            base::BitFlags<net::DomainScopeFlags> flags;
            // The policy starts as BATV_ENFORCED and keeps that value unless batv_domain reads
            // another from the line.
            sorvane::policy::BatvPolicy batvPolicy = sorvane::policy::BATV_ENFORCED;
            stream >> cfg::value_line(batv_domain(domain, flags, batvPolicy), "Domain");
            policy.addDomain(domain, batvPolicy, flags);
        } else if (word == "bouncesender") {
            std::string localpart;
            stream >> cfg::value_line(shims::rfc2821_localpart(localpart), "BounceSender");
            batv.bounceSenders.insert(localpart);
        } else if (word == "key") {
            std::string key;
            stream >> cfg::value_line(cfg::quoted_string(key), "Key");
            // Keys are appended in the order of their lines.
            batv.keys.push_back(key);
        } else if (word == "delayreject") {
            stream >> cfg::value_line(cfg::boolean(batv.delayReject), "DelayReject");
        } else if (word == "<exceptions>") {
            // Opened at this line. Entries inside go to the same policy exclusions as the single
            // Recipient and ClientIp lines.
            const cfg::open_section exceptions("exceptions", stream.line());
            readLineEnd(stream, "<Exceptions>");
            parseBatvExceptions(policy, stream, exceptions);
        } else if (word == "</batv>") {
            readLineEnd(stream, "</Batv>");
            return;
        } else {
            open.refuseWord(word, "bad directive");
        }
    }
}

void smtp_server_section_shim::parseBatvExceptions(policy::BatvPolicyConfig& policy, io::InputStream& stream,
                                                   const cfg::open_section& open) const
{
    for (;;) {
        const std::string word = readServerKeyword(stream, open);
        if (word == "recipient") {
            net::EmailAddress address;
            stream >> cfg::value_line(emailaddress(address), "Recipient");
            policy.excludeRecipient(address);
        } else if (word == "clientip") {
            net::Netmask network;
            stream >> cfg::value_line(cfg::ip_mask(network, cfg::BOTH_IP_VERSIONS), "ClientIp");
            policy.excludeClient(network);
        } else if (word == "<recipients>") {
            const cfg::open_section recipients("recipients", stream.line());
            readLineEnd(stream, "<Recipients>");
            parseBatvExceptRcpts(policy, stream, recipients);
        } else if (word == "<clientips>") {
            const cfg::open_section clients("clientips", stream.line());
            readLineEnd(stream, "<ClientIps>");
            parseBatvExceptClients(policy, stream, clients);
        } else if (word == "</exceptions>") {
            readLineEnd(stream, "</Exceptions>");
            return;
        } else {
            open.refuseWord(word, "bad directive");
        }
    }
}

void smtp_server_section_shim::parseBatvExceptRcpts(policy::BatvPolicyConfig& policy, io::InputStream& stream,
                                                    const cfg::open_section& open) const
{
    // A backtick quotes a refused tag here, while NoCheck uses an apostrophe.
    while (atListValue(stream, open, "</Recipients>", "invalid keyword", "`")) {
        net::EmailAddress address;
        const emailaddress value(address);
        // The value and its line end form one committed sequence, so trailing text fails with this
        // line's label.
        stream >> shims::verbose(shims::commit(shims::sequential(value, cfg::eol)), "parsing of e-mail addresses");
        policy.excludeRecipient(address);
    }
}

void smtp_server_section_shim::parseBatvExceptClients(policy::BatvPolicyConfig& policy, io::InputStream& stream,
                                                      const cfg::open_section& open) const
{
    // Each line holds one network of any IP version, and each network is excluded from BATV
    // checks.
    while (atListValue(stream, open, "</clientips>", "invalid keyword", "`")) {
        net::Netmask network;
        const cfg::ip_mask value(network, cfg::BOTH_IP_VERSIONS);
        stream >> shims::verbose(shims::commit(shims::sequential(value, cfg::eol)), "parsing of client ips");
        policy.excludeClient(network);
    }
}

void smtp_server_section_shim::parseSpf(smtpin::SpfSettings& spf, io::InputStream& stream) const
{
    const cfg::open_section open = readOpeningTag(stream, "spf");
    for (;;) {
        const std::string word = readServerKeyword(stream, open);
        if (word == "enable") {
            stream >> cfg::value_line(cfg::boolean(spf.enable), "Enable");
        } else if (word == "helocheck") {
            stream >> cfg::value_line(cfg::boolean(spf.heloCheck), "HeloCheck");
        } else if (word == "hostdomain") {
            std::string domain;
            stream >> cfg::value_line(cfg::domain(domain), "HostDomain");
            // Read as text by the domain shim, then converted into a DomainName.
            spf.hostDomain = net::DomainName(domain);
        } else if (word == "ignoreinvalidrecords") {
            stream >> cfg::value_line(cfg::boolean(spf.ignoreInvalidRecords), "IgnoreInvalidRecords");
        } else if (word == "<nocheck>") {
            const cfg::open_section noCheck("nocheck", stream.line());
            readLineEnd(stream, "<NoCheck>");
            parseSpfNoCheck(spf, stream, noCheck);
        } else if (word == "</spf>") {
            readLineEnd(stream, "</Spf>");
            return;
        } else {
            open.refuseWord(word, "bad directive");
        }
    }
}

void smtp_server_section_shim::parseSpfNoCheck(smtpin::SpfSettings& spf, io::InputStream& stream,
                                               const cfg::open_section& open) const
{
    while (atListValue(stream, open, "</NoCheck>", "invalid keyword", "'")) {
        net::Netmask network;
        const cfg::ip_mask value(network, cfg::BOTH_IP_VERSIONS);
        stream >> shims::verbose(shims::commit(shims::sequential(value, cfg::eol)), "parsing of netmasks");
        // Each listed network is set to false in the noCheck scope.
        spf.noCheck.set(network, false);
    }
}

void smtp_server_section_shim::parseDnsBlacklists(smtpin::DnsBlacklistSettings& dnsbl, io::InputStream& stream) const
{
    const cfg::open_section open = readOpeningTag(stream, "dnsbl");
    for (;;) {
        const std::string word = readServerKeyword(stream, open);
        if (word == "rejectscore") {
            // A later RejectScore line overwrites the earlier one, and 0 is refused through score.
            readScoreLine(stream, dnsbl.rejectScore, "RejectScore");
        } else if (word == "<blacklist>") {
            const cfg::open_section opened("blacklist", stream.line());
            readLineEnd(stream, "<Blacklist>");
            // Each <Blacklist> block is built in a local and appended only after its closing tag,
            // so a block that fails adds nothing.
            smtpin::DnsBlacklistSettings::Blacklist blacklist;
            parseDnsBlacklist(blacklist, stream, opened);
            dnsbl.blacklists.push_back(blacklist);
        } else if (word == "</dnsbl>") {
            readLineEnd(stream, "</Dnsbl>");
            return;
        } else {
            open.refuseWord(word, "bad directive");
        }
    }
}

void smtp_server_section_shim::parseDnsBlacklist(smtpin::DnsBlacklistSettings::Blacklist& blacklist,
                                                 io::InputStream& stream, const cfg::open_section& open) const
{
    for (;;) {
        const std::string word = readServerKeyword(stream, open);
        if (word == "zone") {
            std::string zone;
            stream >> cfg::value_line(cfg::domain(zone), "Zone");
            // Zones accumulate in line order within this blacklist.
            blacklist.config.zones.push_back(zone);
        } else if (word == "reject") {
            net::IpAddress low;
            net::IpAddress high;
            stream >> cfg::value_line(cfg::ip_address_range(low, high), "Reject");
            // Equal ends are added as one address, for example a range whose low and high are the
            // same; otherwise the low-to-high range is added.
            if (low == high)
                blacklist.config.ranges.add(low);
            else
                blacklist.config.ranges.add(low, high);
        } else if (word == "score") {
            // A later Score line overwrites the earlier one within this blacklist.
            readScoreLine(stream, blacklist.score, "Score");
        } else if (word == "</blacklist>") {
            readLineEnd(stream, "</Blacklist>");
            return;
        } else {
            open.refuseWord(word, "bad directive");
        }
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
