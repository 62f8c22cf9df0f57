// The <smtpserver> section over the Config: its own keywords
// ("listenaddress": port 0 or none is 25, an address kept once;
// "maxconnections", "mailbuffersize", "receivedheader",
// "validateaddresses", "allowrelayaddresses", "addstandardheaders"), the
// SMTP protocol keywords of its base, and the subsections <messages>
// (reply texts: the inbound service's own replies and the protocol's),
// <localdomains>, <recipients>, <permissions>, <authentication>,
// <blacklists>, <dnsbl>, <batv> and <spf>, which fill the inbound settings
// and the policy stores.
//
// Failures are hard once the opening line is read. Value errors carry the
// keyword's name ("MaxConnections: Number overflow"); unknown keywords and
// subsections fail as in section_shim; the subsections' own texts:
// "No wildcards permitted" and "parsing of local domains: ..." in
// <localdomains>, "invalid keyword `<word>'" in <recipients>, "bad
// directive `<word>'" in <permissions>, its access blocks and
// <authentication>, "Undefined variable: <key>", "Syntax error in SMTP
// message" in <messages>. In every subsection at every depth, the end of
// the file and the closing tag of another block fail as in open_section,
// and a tag that the block does not know is named with the block still
// open ("invalid keyword `<localdomains>' inside <recipients> opened at
// line 2").
#pragma once

#include "libconfig/SmtpProtocolSection.h"
#include "libnet/IpAddressScope.h"
#include "libsmtp/SmtpMessages.h"
#include "smtpin/DnsBlacklistSettings.h"

#include <string>

namespace tamrix {
namespace config {
namespace input_shims {
class open_section;
}
}
namespace smtp {
struct AuthConfig;
}
namespace sorvane {
namespace smtpin {
struct AclSettings;
struct BatvSettings;
struct SpfSettings;
}
namespace config {

class Config;

namespace policy {
class BatvPolicyConfig;
class BlacklistConfig;
class LocalDomainConfig;
class RecipientConfig;
}

namespace parser {

class smtp_server_section_shim : public tamrix::config::input_shims::smtp_protocol_section {
public:
    explicit smtp_server_section_shim(Config& config);
    ~smtp_server_section_shim() override;

    void parseSubsection(const std::string& name, io::InputStream& stream) const override;
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

    void parseMessages(smtp::SmtpMessageCatalogue& catalogue, io::InputStream& stream) const;
    void parseLocalDomains(policy::LocalDomainConfig& domains, io::InputStream& stream) const;
    void parseRecipients(policy::RecipientConfig& recipients, io::InputStream& stream) const;
    void parsePermissions(smtpin::AclSettings& acl, io::InputStream& stream) const;
    void parseAcl(net::IpAddressScope<bool>& scope, io::InputStream& stream,
                  const tamrix::config::input_shims::open_section& open) const;
    void parseAuthentication(smtp::AuthConfig& auth, io::InputStream& stream) const;
    void parseBlacklists(policy::BlacklistConfig& blacklist, io::InputStream& stream) const;
    void parseBatv(smtpin::BatvSettings& batv, policy::BatvPolicyConfig& policy, io::InputStream& stream) const;
    void parseBatvExceptions(policy::BatvPolicyConfig& policy, io::InputStream& stream,
                             const tamrix::config::input_shims::open_section& open) const;
    void parseBatvExceptRcpts(policy::BatvPolicyConfig& policy, io::InputStream& stream,
                              const tamrix::config::input_shims::open_section& open) const;
    void parseBatvExceptClients(policy::BatvPolicyConfig& policy, io::InputStream& stream,
                                const tamrix::config::input_shims::open_section& open) const;
    void parseSpf(smtpin::SpfSettings& spf, io::InputStream& stream) const;
    void parseSpfNoCheck(smtpin::SpfSettings& spf, io::InputStream& stream,
                         const tamrix::config::input_shims::open_section& open) const;
    void parseDnsBlacklists(smtpin::DnsBlacklistSettings& dnsbl, io::InputStream& stream) const;
    void parseDnsBlacklist(smtpin::DnsBlacklistSettings::Blacklist& blacklist, io::InputStream& stream,
                           const tamrix::config::input_shims::open_section& open) const;

private:
    Config& m_config;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
