/*
 * Parses the <smtprelay> section. Its own lines go to the DEFAULT pool of the outbound config, and
 * each <pool> subsection is parsed into a fresh record that is then copied into the pool map by
 * name. Own lines try the two X-forward/X-client booleans first, then the shared pool keywords of
 * smtp_relay_pool_shim, then the generic relay section. Subsections other than pool go to the base
 * class.
 */
#include "config/parser/SmtpRelaySectionShim.h"

#include "config/parser/SmtpRelayPoolShim.h"
#include "libconfig/Boolean.h"
#include "libconfig/ValueLine.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "smtpout/SmtpOutConfig.h"
#include "smtpout/SmtpOutPoolConfig.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;

// pools[DEFAULT_POOL_NAME] creates the entry when it is absent. The delegating constructor then
// binds both the base section and m_default to that map entry before any line is read.
smtp_relay_section_shim::smtp_relay_section_shim(smtpout::SmtpOutConfig& config)
    : smtp_relay_section_shim(config, config.pools[smtpout::DEFAULT_POOL_NAME])
{
}

smtp_relay_section_shim::smtp_relay_section_shim(smtpout::SmtpOutConfig& config,
                                                 smtpout::SmtpOutPoolConfig& defaultPool)
    : smtp_relay_section(defaultPool.factory, defaultPool.pool, "smtprelay"), m_config(config), m_default(defaultPool)
{
}

smtp_relay_section_shim::~smtp_relay_section_shim() = default;

void smtp_relay_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    if (keyword == "autoxforward")
        stream >> cfg::value_line(cfg::boolean(m_config.autoXforward), "AutoXforward");
    else if (keyword == "autoxclient")
        stream >> cfg::value_line(cfg::boolean(m_config.autoXclient), "AutoXclient");
    else if (!smtp_relay_pool_shim::parsePoolCommand(keyword, stream, m_default))
        smtp_relay_section::parseCommand(keyword, stream);
}

void smtp_relay_section_shim::parseSubsection(const std::string& name, io::InputStream& stream) const
{
    // Any subsection other than pool is left to the generic relay section.
    if (name != "pool")
        return smtp_relay_section::parseSubsection(name, stream);
    // The stream position at the pool's opening, taken before the subsection is read, is kept for
    // the error below.
    const std::int64_t opening = stream.tell();
    std::string poolName;
    smtpout::SmtpOutPoolConfig pool;
    // The whole subsection is read before the name is checked. A pool lacking a name is therefore
    // noticed only after its closing tag.
    stream >> smtp_relay_pool_shim(poolName, pool);
    if (poolName.empty()) {
        // The error names the pool's opening line where the stream can
        // still go back that far, else the line after the pool.
        try {
            stream.rewind(opening);
        } catch (const io::RewindFailed&) {
        }
        throw io::ParseFailed("Pool name or 'Default' expected", __FILE__, __LINE__);
    }
    // The map node of "DEFAULT" stays, so m_default still refers to it.
    m_config.pools[poolName] = pool;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
