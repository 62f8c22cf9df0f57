/*
 * Extends the generic velocitor section, which writes into the Config's client pool, with the
 * "query" keyword. Each query line sets or clears one kind's bit in the Config's velocitor
 * queries, and later lines override earlier ones for the same kind.
 */
#include "config/parser/VelocitorSectionShim.h"

#include "config/Config.h"
#include "config/parser/VelocitorQuery.h"
#include "libconfig/ValueLine.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

// The base class writes its settings into config.velocitor.clientPool under the section name
// "velocitor".
velocitor_section_shim::velocitor_section_shim(Config& config)
    : velocitor_section(config.velocitor.clientPool, "velocitor"), m_config(config)
{
}

velocitor_section_shim::~velocitor_section_shim() = default;

void velocitor_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    // Every keyword other than "query" goes to the base class, including its own failure handling.
    if (keyword != "query")
        return velocitor_section::parseCommand(keyword, stream);
    // These initial values are overwritten by velocitor_query before they are used, because a
    // failed parse throws.
    sorvane::velocitor::queries::PacketId kind = sorvane::velocitor::queries::LOCAL_DOMAIN;
    bool enabled = false;
    stream >> tamrix::config::input_shims::value_line(velocitor_query(kind, enabled), "Query");
    // "recipients off" clears the RECIPIENT bit, even when an earlier line set it.
    if (enabled)
        m_config.velocitor.queries.set(kind);
    else
        m_config.velocitor.queries.reset(kind);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
