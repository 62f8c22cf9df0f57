// The liblog tests' temporary directory (the shared base::test::TempDir,
// under $TMPDIR) and a reader of whole files.
#pragma once

#include "libbase/tests/TempDir.h"

#include <fstream>
#include <sstream>
#include <string>

namespace tamrix {
namespace log {
namespace testing {

// A fresh temporary directory, removed with everything in it when the
// object goes.
class TempDirectory : public base::test::TempDir {
public:
    TempDirectory() : TempDir("liblog-test") {}
};

// The whole content, or "<missing>".
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace testing
} // namespace log
} // namespace tamrix
