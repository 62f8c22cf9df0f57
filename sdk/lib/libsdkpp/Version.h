// The version of the spam engine's interface (major, minor, revision), its
// version-control text (one line per component, "<component>: <40
// hexadecimal digits>" and a line feed) and the compiler it was built with.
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
std::string compiler();
std::string compilerVersion();

} // namespace sdkpp
} // namespace tamrix
