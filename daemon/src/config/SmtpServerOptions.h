// The "SMTP server options" group of the command line: -i/--listen
// IP-ADDRESS:PORT (it replaces every listen address of the file; no port
// or port 0 is 25), --max-connections NUM (0 to 2147483647, 0 for no
// limit), -C/--tls-certificate FILE, -K/--tls-private-key FILE,
// --tls-on-connect / --no-tls-on-connect and --local-domain DOMAIN
// (repeatable; "example.org", "*example.org" and "*.example.org" all add
// example.org with its sub-domains to the file's local domains). Given the
// parser to register on; evaluate() copies the options given into the
// configuration. A local domain that is no domain fails with the domain
// grammar's text.
#pragma once

#include "libutil/BoolOption.h"
#include "libutil/IntOption.h"
#include "libutil/ListOption.h"
#include "libutil/SocketAddressOption.h"
#include "libutil/StringOption.h"

#include <string>

namespace tamrix {
namespace util {
class Getopt;
}
namespace sorvane {
namespace config {

class Config;

class SmtpServerOptions {
public:
    explicit SmtpServerOptions(util::Getopt& getopt);
    SmtpServerOptions(const SmtpServerOptions&) = delete;
    SmtpServerOptions& operator=(const SmtpServerOptions&) = delete;

    void evaluate(Config& config) const;

private:
    util::SocketAddressOption m_listen;
    util::IntOption m_maxConnections;
    util::StringOption m_certificate;
    util::StringOption m_privateKey;
    util::BoolOption m_tlsOnConnect;
    util::ListOption<util::StringOption, std::string> m_localDomains;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
