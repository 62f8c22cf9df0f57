// A fresh directory for one test, shared by the tests of every library: made
// under $TMPDIR (or /tmp when it is unset or empty) with a name of the given
// prefix, and removed with everything in it when the object goes, after
// giving back any permission a test took away. Files are written, read and
// commands run inside it; a failure to make, write or read throws
// std::runtime_error.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <stdexcept>
#include <string>

namespace tamrix {
namespace base {
namespace test {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "tamrix-test")
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" +
                              prefix + "-XXXXXX";
        if (::mkdtemp(&pattern[0]) == nullptr)
            throw std::runtime_error("cannot make a temporary directory from " + pattern);
        m_path = pattern;
    }

    ~TempDir()
    {
        // Directories a test made unreadable or unwritable are opened up
        // first, so that the removal reaches everything.
        ::nftw(
            m_path.c_str(),
            [](const char* path, const struct stat* s, int type, struct FTW*) {
                if (type == FTW_D || type == FTW_DNR)
                    ::chmod(path, (s->st_mode & 07777) | S_IRWXU);
                return 0;
            },
            16, FTW_PHYS);
        ::nftw(
            m_path.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
            16, FTW_DEPTH | FTW_PHYS);
    }

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // The path of an entry inside the directory.
    std::string path(const std::string& name) const { return m_path + "/" + name; }

    // Writes the file and returns its path.
    std::string write(const std::string& name, const std::string& data) const
    {
        const std::string file = path(name);
        std::ofstream out(file, std::ios::binary);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out)
            throw std::runtime_error("cannot write " + file);
        return file;
    }

    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read " + path(name));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs a shell command inside the directory; its exit status, or -1 when
    // it did not exit.
    int run(const std::string& command) const
    {
        const std::string line = "cd '" + m_path + "' && { " + command + " ; }";
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string m_path;
};

} // namespace test
} // namespace base
} // namespace tamrix
