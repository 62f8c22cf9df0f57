/*
 * Turns the engine's version text plus one appended line for the daemon into a name-to-id map, one
 * pair per non-empty line.
 */
#include "mgmt/VcsIds.h"

#include "libbase/StringTools.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

tamrix::mgmt::Map<std::string, std::string> vcsIds(const std::string& engineText,
                                                   const std::string& daemonId)
{
    const std::string text = engineText + "sorvane-smtp: " + daemonId + "\n";
    tamrix::mgmt::Map<std::string, std::string> ids;
    std::string::size_type start = 0;
    // Using <= also reads a final line with no line feed; a trailing feed gives one empty line,
    // which is skipped.
    while (start <= text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::string id;
        // Splits at the first ": ", so "b: x: y" gives id "x: y".
        const std::string name = base::lsplit(line, ": ", id);
        ids[name] = id;
    }
    return ids;
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
