/*
 * Maps each lower-case keyword of an SMTP server section onto one field of the protocol settings,
 * each value read as a whole line by value_line under the keyword's display name, and hands the
 * one known block, messages, to its own grammar. Keywords and blocks it does not know go to the
 * section_shim versions, which fail.
 */
#include "libconfig/SmtpProtocolSection.h"

#include "libconfig/Boolean.h"
#include "libconfig/SmtpValues.h"
#include "libconfig/Timeout.h"
#include "libconfig/ValueLine.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace config {
namespace input_shims {

namespace shims = io::input_shims;

smtp_protocol_section::smtp_protocol_section(smtp::SmtpProtocolConfig& config, const std::string& name)
    : section_shim(name), m_config(config)
{
}

smtp_protocol_section::~smtp_protocol_section() = default;

void smtp_protocol_section::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    if (keyword == "connectiontimeout") {
        int seconds = 0;
        stream >> value_line(shims::integer<int>(seconds, 10), "ConnectionTimeout");
        // A negative count is clamped, so "ConnectionTimeout -5" stores 0.0 seconds.
        m_config.sessionTimeout = seconds < 0 ? 0.0 : static_cast<double>(seconds);
    } else if (keyword == "datatimeout") {
        // The DataTimeout keyword fills commandTimeout.
        stream >> value_line(timeout(m_config.commandTimeout), "DataTimeout");
    } else if (keyword == "maxmailsize") {
        stream >> value_line(shims::integer<unsigned int>(m_config.maxMailsize, 10), "MaxMailSize");
    } else if (keyword == "maxrecipients") {
        stream >> value_line(shims::integer<unsigned int>(m_config.maxRecipients, 10), "MaxRecipients");
    } else if (keyword == "maxinvalidcommands") {
        stream >> value_line(shims::integer<unsigned int>(m_config.maxInvalidCommands, 10),
                             "MaxInvalidCommands");
    } else if (keyword == "helohostname") {
        stream >> value_line(smtp_helohostname(m_config.domain), "HeloHostname");
    } else if (keyword == "extension") {
        smtp::SmtpExtension extension = smtp::EXTENSION_8BITMIME;
        bool enabled = false;
        stream >> value_line(smtp_extension(extension, enabled), "Extension");
        // Each line switches one extension; a later line for the same extension overrides an
        // earlier one.
        if (enabled)
            m_config.extensions.set(extension);
        else
            m_config.extensions.reset(extension);
    } else if (keyword == "tlsonconnect") {
        stream >> value_line(boolean(m_config.tlsOnConnect), "TlsOnConnect");
    } else {
        // Falls back to the base, which fails with unknown command.
        section_shim::parseCommand(keyword, stream);
    }
}

void smtp_protocol_section::parseSubsection(const std::string& name, io::InputStream& stream) const
{
    // The name arrives in lower case, so "<Messages>" matches here.
    if (name == "messages") {
        const smtp_messages_section block(m_config.messages);
        stream >> shims::verbose(shims::commit(block), "<Messages>");
    } else {
        section_shim::parseSubsection(name, stream);
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
