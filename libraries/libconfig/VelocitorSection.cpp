/*
 * Parses a velocitor section's keyword lines into the client pool settings and its nested <setup>
 * block into the setup map. parseCommand dispatches on the keyword and reads each value with
 * value_line into locals. Only after the whole line has been read does it store them, so a failed
 * line changes nothing. Keywords and blocks it does not know go to section_shim.
 * velocitor_setup_section reads the block's opening tag, then loops line by line until the
 * matching close tag, reading each pair through velocitor_setup_kvp.
 */
#include "libconfig/VelocitorSection.h"

#include "libconfig/EndOfLine.h"
#include "libconfig/Keyword.h"
#include "libconfig/OpenSection.h"
#include "libconfig/PriorityServer.h"
#include "libconfig/QuotedString.h"
#include "libconfig/Timeout.h"
#include "libconfig/ValueLine.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

#include <cstdint>

namespace tamrix {
namespace config {
namespace input_shims {

velocitor_section::velocitor_section(velocitor::ClientPoolConfig& config, const std::string& name)
    : section_shim(name), m_config(config)
{
}

velocitor_section::~velocitor_section() = default;

void velocitor_section::parseSubsection(const std::string& name, io::InputStream& stream) const
{
    // Only "setup" nests here; its opening tag is read by velocitor_setup_section itself.
    if (name == "setup")
        stream >> velocitor_setup_section(m_config.setup);
    else
        section_shim::parseSubsection(name, stream);
}

void velocitor_section::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    if (keyword == "server") {
        std::string host;
        unsigned short port = 0;
        std::uint32_t priority = 0;
        stream >> value_line(priority_server(host, port, priority), "Server");
        // A port of 0 means none was written, so DEFAULT_PORT is used instead; servers of equal
        // priority are appended in file order.
        m_config.servers[priority].push_back(net::HostPort(host, port == 0 ? DEFAULT_PORT : port));
    } else if (keyword == "datatimeout") {
        double seconds = 0.0;
        stream >> value_line(timeout(seconds), "DataTimeout");
        // The seconds are wrapped in base::Timeout only after the whole line has been read.
        m_config.dataTimeout = base::Timeout(seconds);
    } else if (keyword == "maxpoolsize" || keyword == "maxconnections") {
        std::uint64_t size = 0;
        stream >> value_line(io::input_shims::integer<std::uint64_t>(size),
                             keyword == "maxpoolsize" ? "MaxPoolSize" : "MaxConnections");
        m_config.maxPoolSize = size;
    } else {
        section_shim::parseCommand(keyword, stream);
    }
}

void velocitor_setup_section::parse(io::InputStream& stream) const
{
    namespace shims = io::input_shims;
    const shims::optional blanks(ws);
    stream >> blanks;
    // open is given the block's first line and supplies the close tag and the checks for the end
    // of input and for foreign closing tags.
    const open_section open("setup", stream.line());
    stream >> shims::caseliteral("<setup>") >> eol;
    const shims::caseliteral closeTag(open.closeTag());
    const shims::sequential close(closeTag, eol);
    for (;;) {
        stream >> blanks;
        // Tested first on every line, after the blanks, so an indented close tag also ends the
        // block.
        if (io::tryparse(stream, close))
            return;
        open.refuseEnd(stream);
        // If no keyword can be read after the "<", the code falls through to the pair read, which
        // then fails with "Quote expected".
        if (stream.peek() == '<') {
            // Values are quoted: a tag here is the end of some block.
            std::string word;
            if (io::tryparse(stream, keyword(word)))
                open.refuseClosingTag(word);
        }
        std::pair<std::string, std::string> pair;
        stream >> velocitor_setup_kvp(pair) >> eol;
        // The first value of a name stays.
        m_setup.insert(pair);
    }
}

void velocitor_setup_kvp::parse(io::InputStream& stream) const
{
    // Name and value are two quoted strings separated by blanks; the caller reads the end of the
    // line.
    stream >> quoted_string(m_pair.first) >> ws >> quoted_string(m_pair.second);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
