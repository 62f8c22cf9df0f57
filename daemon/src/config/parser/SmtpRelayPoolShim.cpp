/*
 * Parses a <pool> subsection into a pool record and name owned by the caller. Each keyword is
 * tried in turn against the name keywords, then parsePoolCommand, then the generic
 * smtp_relay_section. parsePoolCommand is static so that the <smtprelay> section can apply the
 * same keywords to its DEFAULT pool. Its boolean result tells each caller whether to fall back to
 * the base section.
 */
#include "config/parser/SmtpRelayPoolShim.h"

#include "config/parser/EncryptionMode.h"
#include "config/parser/HeloPassthrough.h"
#include "libconfig/Boolean.h"
#include "libconfig/EndOfLine.h"
#include "libconfig/QuotedPath.h"
#include "libconfig/QuotedString.h"
#include "libconfig/ValueLine.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "smtpout/SmtpOutConfig.h"
#include "smtpout/SmtpOutPoolConfig.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;

// The base section is handed the pool's own factory and pool members, so the lines it handles fill
// this same record.
smtp_relay_pool_shim::smtp_relay_pool_shim(std::string& name, smtpout::SmtpOutPoolConfig& pool)
    : smtp_relay_section(pool.factory, pool.pool, "pool"), m_name(name), m_pool(pool)
{
}

smtp_relay_pool_shim::~smtp_relay_pool_shim() = default;

void smtp_relay_pool_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    if (keyword == "name") {
        stream >> cfg::value_line(cfg::quoted_string(m_name), "Name");
    } else if (keyword == "default") {
        namespace shims = io::input_shims;
        // Default takes no value. Any text before the line end fails as Default, and m_name is set
        // only after the line end is read.
        stream >> shims::verbose(shims::commit(cfg::eol), "Default");
        m_name = smtpout::DEFAULT_POOL_NAME;
    } else if (!parsePoolCommand(keyword, stream, m_pool)) {
        smtp_relay_section::parseCommand(keyword, stream);
    }
}

bool smtp_relay_pool_shim::parsePoolCommand(const std::string& keyword, io::InputStream& stream,
                                            smtpout::SmtpOutPoolConfig& pool)
{
    if (keyword == "helo") {
        // helo_passthrough is given both the client's helo field and the pool's heloPassthrough
        // flag from a single value.
        stream >> cfg::value_line(helo_passthrough(pool.factory.client.helo, pool.heloPassthrough), "Helo");
    } else if (keyword == "encryption") {
        stream >> cfg::value_line(encryption_mode(pool.encryption), "Encryption");
    } else if (keyword == "trustedcertificate" || keyword == "trustedcertificatedirectory") {
        io::Path path;
        stream >> cfg::value_line(cfg::quoted_path(path),
                                  keyword == "trustedcertificate" ? "TrustedCertificate"
                                                                  : "TrustedCertificateDirectory");
        // Both keywords write the one trustedCertificates field. For example, TrustedCertificate
        // followed by TrustedCertificateDirectory leaves only the directory path.
        pool.trustedCertificates = base::Maybe<io::Path>(path);
    } else if (keyword == "asciiconversion") {
        bool convert = false;
        stream >> cfg::value_line(cfg::boolean(convert), "AsciiConversion");
        // Only the MODE_7BIT bit is set or cleared; every other bit of the client mode keeps its
        // value.
        if (convert)
            pool.factory.client.mode |= smtp::SmtpClientConfig::MODE_7BIT;
        else
            pool.factory.client.mode &= ~smtp::SmtpClientConfig::MODE_7BIT;
    } else {
        // Not a pool keyword. The caller decides what comes next.
        return false;
    }
    return true;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
