// The extension lists of a scan configuration as the engine's sets: the
// text is cut at every "," and ";", each piece trimmed of white space,
// empty pieces dropped, a "." put before a piece without one; letter case
// stays. The set's content is replaced.
#pragma once

#include <set>
#include <string>

namespace tamrix {
namespace sdk {

void splitExtensionList(const std::string& text, std::set<std::string>& extensions);

} // namespace sdk
} // namespace tamrix
