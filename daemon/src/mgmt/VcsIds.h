// The version-control ids of the program's components, as the statistics
// show them: component name to commit id. Given the spam engine's
// version-control text (lines "component: id", each ended by a line feed)
// and the daemon's own id, which is added as "sorvane-smtp"; empty lines
// are skipped, a carriage return before a line feed is dropped and a
// repeated name keeps its last id. A non-empty line without ": " throws
// debug::InvalidArgumentException "no delimiter in subject string".
#pragma once

#include "libmgmt/Map.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace mgmt {

tamrix::mgmt::Map<std::string, std::string> vcsIds(const std::string& engineText,
                                                   const std::string& daemonId);

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
