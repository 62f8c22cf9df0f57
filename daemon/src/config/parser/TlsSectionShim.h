// The <tls> section over the inbound TLS settings and the path of the file
// being read: "certificate", "privatekey", "trustedcertificate" and
// "trustedcertificatedirectory" (quoted paths, a relative one taken below
// the file's directory), <validation> blocks for the default policy,
// <policy> blocks (recipient domains by "domain" or "default", their own
// validations and trusted certificates) and <tlsverificationexception>
// blocks of client networks exempt from certificate checks. A validation
// names sender domains ("sender", "default") or client networks
// ("clientip"), not both, and its "encryption". Every "</tls>" adds the
// all-domains entry of the default policy.
//
// A line other than "<tls>" first is MatchFailed, so the root may try the
// next section; after it every failure is hard: "bad directive `<word>'"
// for an unknown keyword, "missing recipient domain in policy", "missing
// sender domain or client IP in validation policy" and "validation policy
// may not contain sender domain and client IPs" at the closing tags,
// "invalid keyword `<word>'" and "parsing of netmasks: ..." in the
// exception block; in every block, the end of the file and the closing tag
// of another block fail as in open_section, and an unknown tag is named
// with the block still open; value errors carry the keyword's name. Files
// are not opened here.
#pragma once

#include "libio/InputShim.h"
#include "libio/Path.h"
#include "libnet/IpAddressScope.h"

namespace tamrix {
namespace config {
namespace input_shims {
class open_section;
}
}
namespace sorvane {
namespace smtpin {
struct Policy;
struct TlsSettings;
struct Validation;
}
namespace config {
namespace parser {

class tls_section_shim : public io::input_shim {
public:
    tls_section_shim(smtpin::TlsSettings& settings, const io::Path& configFile);
    ~tls_section_shim() override;

    void parse(io::InputStream& stream) const override;

    // Each given the block that its caller opened.
    void parsePolicy(const io::Path& configFile, smtpin::Policy& policy, io::InputStream& stream,
                     const tamrix::config::input_shims::open_section& open) const;
    void parseValidation(smtpin::Validation& validation, io::InputStream& stream,
                         const tamrix::config::input_shims::open_section& open) const;
    void parseTlsVerificationException(net::IpAddressScope<bool>& exceptions, io::InputStream& stream,
                                       const tamrix::config::input_shims::open_section& open) const;

private:
    void parseBody(io::InputStream& stream, const tamrix::config::input_shims::open_section& open) const;

    smtpin::TlsSettings& m_settings;
    io::Path m_configFile;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
