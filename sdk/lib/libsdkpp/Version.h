// The version of the scan library (major, minor, revision) and its
// version-control text: one line per component with its own id, each
// "<component>: <40 hexadecimal digits>" and a line feed. This library has
// no separately versioned component, so the text is empty.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace sdkpp {

struct Version {
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};

Version version();
std::string vcsid();

} // namespace sdkpp
} // namespace tamrix
