/*
 * Reads a server-list entry into a HostPortPriority. parse starts with the whole text as the host,
 * with the default port and priority, then splits off port and priority after the first colon.
 * number turns each of them into a 16-bit value.
 */
#include "libutil/HostPortPriorityOption.h"

#include "libbase/Convert.h"
#include "libdebug/Exception.h"

namespace tamrix {
namespace util {

namespace {

// Any conversion failure becomes a plain "Invalid argument".
std::uint16_t number(const std::string& text)
{
    try {
        return base::strtoi<unsigned short>(text, 10);
    } catch (const debug::Exception&) {
        throw debug::Exception("Invalid argument", __FILE__, __LINE__);
    }
}

} // namespace

HostPortPriorityOption::HostPortPriorityOption(const OptionHelp& help)
    : Option<HostPortPriority>(help, HostPortPriority())
{
}

HostPortPriorityOption::HostPortPriorityOption(const OptionHelp& help,
                                               const HostPortPriority& defaultValue)
    : Option<HostPortPriority>(help, defaultValue)
{
}

HostPortPriorityOption::~HostPortPriorityOption() = default;

unsigned int HostPortPriorityOption::parse(const char* const* args, unsigned int count)
{
    const std::string text = parameter(args, count);
    HostPortPriority server(text, defaultValue().port(), defaultValue().priority());
    const std::string::size_type colon = text.find(':');
    if (colon != std::string::npos) {
        // For "db:5432@2", port holds "5432@2"; the "@" splits it into priority 2 and port 5432,
        // and the host becomes "db".
        std::string port = text.substr(colon + 1);
        const std::string::size_type at = port.find('@');
        if (at != std::string::npos) {
            server.setPriority(number(port.substr(at + 1)));
            port.erase(at);
        }
        server.setPort(number(port));
        server.setHost(text.substr(0, colon));
    }
    // This catches ":80" as well as an empty entry.
    if (server.host().empty())
        throw debug::Exception("Invalid argument", __FILE__, __LINE__);
    // server is local until here, so a bad port after a good priority leaves the option unchanged.
    assign(server);
    return 1;
}

} // namespace util
} // namespace tamrix
