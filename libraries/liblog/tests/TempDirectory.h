// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <ftw.h>
#include <unistd.h>

namespace tamrix {
namespace log {
namespace testing {

class TempDirectory {
public:
    TempDirectory()
    {
        char name[] = "/tmp/liblog-test-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        m_path = name;
    }
    ~TempDirectory()
    {
        nftw(m_path.c_str(),
             [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
             16, FTW_DEPTH | FTW_PHYS);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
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
