/*
 * Registers the SMTP server's command-line options and applies those given over the file: listen
 * address, connection limit, TLS certificate and key, TLS on connect, and extra local domains read
 * with the domain grammar.
 */
#include "config/SmtpServerOptions.h"

#include "config/Config.h"
#include "config/DefaultPorts.h"
#include "libbase/BitFlags.h"
#include "libconfig/DomainWildcard.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/MemoryDevice.h"
#include "libnet/DomainName.h"
#include "libnet/IpAddress.h"
#include "libnet/ScopeFlags.h"
#include "libutil/Getopt.h"

#include <cstdint>
#include <limits>

namespace tamrix {
namespace sorvane {
namespace config {

namespace {

// The domain of a --local-domain value; its wildcard form plays no part.
net::DomainName localDomain(const std::string& text)
{
    // The text is read as a domain wildcard from an in-memory stream; eof turns any trailing text
    // into an error, and the wildcard flags are discarded so every form yields the bare domain.
    net::DomainName domain;
    base::BitFlags<net::DomainScopeFlags> flags;
    io::MemoryDevice device(text);
    io::InputStream stream(device);
    stream >> tamrix::config::input_shims::domain_wildcard(domain, flags) >> io::input_shims::eof;
    return domain;
}

} // namespace

SmtpServerOptions::SmtpServerOptions(util::Getopt& getopt)
    : m_listen(util::OptionHelp("listen address for incoming connections (0.0.0.0:" +
                                    std::to_string(DEFAULT_SMTP_SERVER_PORT) + ")",
                                "IP-ADDRESS:PORT"),
               net::SocketAddress(net::IpAddress::ANY, DEFAULT_SMTP_SERVER_PORT)),
      // A negative count would wrap to an unlimited server.
      m_maxConnections(util::OptionHelp("maximum number of parallel connections", "NUM"), 0,
                       std::numeric_limits<std::int32_t>::max(), 0),
      m_certificate(util::OptionHelp("TLS certificate file", "FILE"), std::string()),
      m_privateKey(util::OptionHelp("TLS private key file", "FILE"), std::string()),
      m_tlsOnConnect(util::OptionHelp("upgrade to TLS on connect (SMTPS)"), false),
      m_localDomains(util::OptionHelp("local domain name (+)", "DOMAIN"))
{
    util::Getopt::Section& section = getopt.getSection("SMTP server options");
    section.add(m_listen, "listen", 'i');
    section.add(m_maxConnections, "max-connections");
    section.add(m_certificate, "tls-certificate", 'C');
    section.add(m_privateKey, "tls-private-key", 'K');
    section.add(m_tlsOnConnect, "tls-on-connect");
    section.add(m_tlsOnConnect, "no-tls-on-connect");
    section.add(m_localDomains, "local-domain");
}

void SmtpServerOptions::evaluate(Config& config) const
{
    smtpin::SmtpInConfig& smtpin = config.smtpin;
    if (m_listen.isSet()) {
        net::SocketAddress address = m_listen.value();
        if (address.port() == 0)
            address.setPort(DEFAULT_SMTP_SERVER_PORT);
        // One --listen replaces every listen address the file gave instead of adding to them.
        smtpin.listenAddresses.clear();
        smtpin.listenAddresses.insert(address);
    }
    if (m_maxConnections.isSet())
        smtpin.server.maxConnections = static_cast<std::uint32_t>(m_maxConnections.value());
    if (m_certificate.isSet())
        smtpin.tls.Certificate = io::Path(m_certificate.value());
    if (m_privateKey.isSet())
        smtpin.tls.PrivateKey = io::Path(m_privateKey.value());
    if (m_tlsOnConnect.isSet())
        smtpin.protocol.tlsOnConnect = m_tlsOnConnect.value();
    // Local domains are added to the file's domains rather than replacing them; a value that is no
    // domain throws from the parse in localDomain().
    for (const std::string& domain : m_localDomains.value())
        config.policy.localDomains.addLocalDomain(localDomain(domain));
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
