/*
 * Reads the <tls> section into TlsSettings. parse matches the opening tag, then runs parseBody
 * committed; parseBody reads keywords until "</tls>" and hands nested <validation>, <policy> and
 * <tlsverificationexception> blocks to their own loops. Each loop reads its keyword through
 * readTlsKeyword, which first checks the end of input and foreign closing tags against the
 * open_section of the block being read. Validations and policies are built in locals and appended
 * only after their closing tag passes its checks.
 */
#include "config/parser/TlsSectionShim.h"

#include "config/parser/EncryptionMode.h"
#include "config/parser/PathLine.h"
#include "libconfig/Committed.h"
#include "libconfig/DomainWildcard.h"
#include "libconfig/EndOfLine.h"
#include "libconfig/IpMask.h"
#include "libconfig/Keyword.h"
#include "libconfig/OpenSection.h"
#include "libconfig/ValueLine.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "smtpin/Policy.h"
#include "smtpin/TlsSettings.h"
#include "smtpin/Validation.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;
namespace shims = io::input_shims;

namespace {

// The rest of a tag line: nothing but the line end.
void readTagEnd(io::InputStream& stream, const std::string& description)
{
    // The tag word is already consumed, so only the line end may follow; a mismatch is hard and
    // carries the given description, such as "</Policy>".
    stream >> shims::verbose(shims::commit(cfg::eol), description);
}

std::string readTlsKeyword(io::InputStream& stream, const cfg::open_section& open)
{
    std::string word;
    stream >> shims::optional(cfg::ws);
    // Checked before the keyword is read, so the end of input or another block's closing tag fails
    // in terms of the block still open rather than as an unknown word.
    open.refuseEnd(stream);
    stream >> cfg::keyword(word);
    return word;
}

[[noreturn]] void badTlsDirective(const std::string& keyword, const cfg::open_section& open)
{
    // Never returns: refuseWord fails naming the word and the block still open.
    open.refuseWord(keyword, "bad directive");
}

// The pattern added for "default" lines and at "</tls>"; each push_back stores its own copy.
const smtpin::Validation::DomainPattern ALL_DOMAINS(net::DomainName(), net::MATCH_BOTH);

} // namespace

tls_section_shim::tls_section_shim(smtpin::TlsSettings& settings, const io::Path& configFile)
    : m_settings(settings), m_configFile(configFile)
{
}

tls_section_shim::~tls_section_shim() = default;

void tls_section_shim::parse(io::InputStream& stream) const
{
    stream >> shims::optional(cfg::ws);
    // The line is taken before the tag is consumed, so later errors can name the line the block
    // was opened on.
    const cfg::open_section open("tls", stream.line());
    // This runs outside committed, so a first line other than "<tls>" stays a soft failure;
    // everything in parseBody is committed and fails hard.
    stream >> shims::caseliteral("<tls>") >> cfg::eol;
    cfg::committed([&] { parseBody(stream, open); });
}

void tls_section_shim::parseBody(io::InputStream& stream, const cfg::open_section& open) const
{
    smtpin::Policy& defaultPolicy = m_settings.defaultPolicy;
    for (;;) {
        const std::string word = readTlsKeyword(stream, open);
        if (word == "certificate") {
            readPathLine(stream, "Certificate", m_configFile, m_settings.Certificate);
        } else if (word == "privatekey") {
            readPathLine(stream, "PrivateKey", m_configFile, m_settings.PrivateKey);
        } else if (word == "trustedcertificate") {
            readPathLine(stream, "TrustedCertificate", m_configFile, defaultPolicy.TrustedCertificate);
        } else if (word == "trustedcertificatedirectory") {
            readPathLine(stream, "TrustedCertificateDirectory", m_configFile,
                        defaultPolicy.TrustedCertificateDirectory);
        } else if (word == "<validation>") {
            const cfg::open_section opened("validation", stream.line());
            readTagEnd(stream, "<Validation>");
            smtpin::Validation validation;
            parseValidation(validation, stream, opened);
            defaultPolicy.validations.push_back(validation);
        } else if (word == "<policy>") {
            const cfg::open_section opened("policy", stream.line());
            readTagEnd(stream, "<Policy>");
            smtpin::Policy policy;
            parsePolicy(m_configFile, policy, stream, opened);
            m_settings.policies.push_back(policy);
        } else if (word == "<tlsverificationexception>") {
            const cfg::open_section opened("tlsverificationexception", stream.line());
            readTagEnd(stream, "<TlsVerificationException>");
            parseTlsVerificationException(m_settings.TlsVerificationException, stream, opened);
        } else if (word == "</tls>") {
            readTagEnd(stream, "</Tls>");
            // Each "</tls>" appends the all-domains pattern to the default policy's recipients, so
            // a second <tls> section adds it again.
            defaultPolicy.recipients.push_back(ALL_DOMAINS);
            return;
        } else {
            badTlsDirective(word, open);
        }
    }
}

void tls_section_shim::parsePolicy(const io::Path& configFile, smtpin::Policy& policy, io::InputStream& stream,
                                   const cfg::open_section& open) const
{
    // Committed like every block loop, so its failures are hard even when this public method is
    // called on its own.
    cfg::committed([&] {
        for (;;) {
            const std::string word = readTlsKeyword(stream, open);
            if (word == "domain") {
                smtpin::Validation::DomainPattern domain;
                // Each "domain" line appends one pattern in the order written; repeated domains
                // are kept.
                stream >> cfg::value_line(cfg::domain_wildcard(domain.first, domain.second), "Domain");
                policy.recipients.push_back(domain);
            } else if (word == "default") {
                readTagEnd(stream, "Default");
                policy.recipients.push_back(ALL_DOMAINS);
            } else if (word == "<validation>") {
                const cfg::open_section opened("validation", stream.line());
                readTagEnd(stream, "<Validation>");
                smtpin::Validation validation;
                parseValidation(validation, stream, opened);
                policy.validations.push_back(validation);
            } else if (word == "trustedcertificate") {
                readPathLine(stream, "TrustedCertificate", configFile, policy.TrustedCertificate);
            } else if (word == "trustedcertificatedirectory") {
                readPathLine(stream, "TrustedCertificateDirectory", configFile, policy.TrustedCertificateDirectory);
            } else if (word == "</policy>") {
                readTagEnd(stream, "</Policy>");
                // Checked only at the closing tag: a policy with trusted certificates but no
                // "domain" or "default" line fails here.
                if (policy.recipients.empty())
                    throw io::ParseFailed("missing recipient domain in policy", __FILE__, __LINE__);
                return;
            } else {
                badTlsDirective(word, open);
            }
        }
    });
}

void tls_section_shim::parseValidation(smtpin::Validation& validation, io::InputStream& stream,
                                       const cfg::open_section& open) const
{
    cfg::committed([&] {
        for (;;) {
            const std::string word = readTlsKeyword(stream, open);
            if (word == "sender") {
                smtpin::Validation::DomainPattern sender;
                stream >> cfg::value_line(cfg::domain_wildcard(sender.first, sender.second), "Sender");
                validation.senders.push_back(sender);
            } else if (word == "default") {
                readTagEnd(stream, "Default");
                validation.senders.push_back(ALL_DOMAINS);
            } else if (word == "clientip") {
                net::Netmask client;
                stream >> cfg::value_line(cfg::ip_mask(client, cfg::BOTH_IP_VERSIONS), "ClientIp");
                validation.clients.push_back(client);
            } else if (word == "encryption") {
                stream >> cfg::value_line(encryption_mode(validation.encryption), "Encryption");
            } else if (word == "</validation>") {
                readTagEnd(stream, "</Validation>");
                // A validation must name senders or clients but not both. A block with only
                // "encryption" fails the first check; "sender" together with "clientip" fails the
                // second.
                if (validation.senders.empty() && validation.clients.empty())
                    throw io::ParseFailed("missing sender domain or client IP in validation policy", __FILE__,
                                          __LINE__);
                if (!validation.senders.empty() && !validation.clients.empty())
                    throw io::ParseFailed("validation policy may not contain sender domain and client IPs",
                                          __FILE__, __LINE__);
                return;
            } else {
                badTlsDirective(word, open);
            }
        }
    });
}

void tls_section_shim::parseTlsVerificationException(net::IpAddressScope<bool>& exceptions,
                                                     io::InputStream& stream, const cfg::open_section& open) const
{
    cfg::committed([&] {
        for (;;) {
            stream >> shims::optional(cfg::ws);
            open.refuseEnd(stream);
            // A line not starting with '<' is a network with an optional prefix and then the line
            // end, all committed and reported as "parsing of netmasks".
            if (stream.peek() != '<') {
                net::Netmask network;
                const cfg::ip_mask mask(network, cfg::BOTH_IP_VERSIONS);
                stream >> shims::verbose(shims::commit(shims::sequential(mask, cfg::eol)), "parsing of netmasks");
                // Each listed network is stored in the scope with the value false.
                exceptions.set(network, false);
                continue;
            }
            std::string word;
            stream >> cfg::keyword(word);
            // Any tag other than this block's own closing tag fails, naming the open block.
            if (word != open.closeTag())
                open.refuseWord(word, "invalid keyword");
            readTagEnd(stream, "</TlsVerificationException>");
            return;
        }
    });
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
