/*
 * Runs a test call with descriptor 1 or 0 pointed at a file in a fresh temporary directory. The
 * scoped Redirect keeps a dup of the original descriptor and puts it back when it goes out of
 * scope. printed() flushes both C stdio and the library's output stream before redirecting and
 * again before the restore, so buffered text lands in the file and not on the terminal. The file
 * is read only once the redirect has ended.
 */
#include "StandardStreams.h"

#include "libbase/tests/TempDir.h"
#include "libdebug/Exception.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tamrix {
namespace sorvane {
namespace config {
namespace test {

namespace {

// Points the descriptor at the file while it lives.
class Redirect {
public:
    Redirect(int fd, const std::string& file, int flags) : m_fd(fd), m_saved(::dup(fd))
    {
        // dup2 makes fd name the opened file; closing the opened descriptor then leaves fd as its
        // only handle.
        const int opened = ::open(file.c_str(), flags, 0600);
        ::dup2(opened, fd);
        ::close(opened);
    }

    ~Redirect()
    {
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
    }

private:
    int m_fd;
    int m_saved;
};

} // namespace

std::string printed(const std::function<void()>& call)
{
    const base::test::TempDir dir("sorvane-stdout");
    // Text buffered before the redirect must go out to the old target first, or it would show up
    // in the file.
    std::fflush(stdout);
    io::g_stdout.flush();
    {
        const Redirect redirect(1, dir.path("out"), O_WRONLY | O_CREAT | O_TRUNC);
        try {
            call();
        } catch (...) {
            io::g_stdout.flush();
            throw;
        }
        io::g_stdout.flush();
    }
    return dir.read("out");
}

std::string printed(const std::function<void()>& call, std::string& failure)
{
    failure.clear();
    // Only a debug::Exception is caught here; any other exception passes through printed().
    return printed([&] {
        try {
            call();
        } catch (const debug::Exception& e) {
            failure = e.message();
        }
    });
}

void withInput(const std::string& text, const std::function<void()>& call)
{
    const base::test::TempDir dir("sorvane-stdin");
    const Redirect redirect(0, dir.write("in", text), O_RDONLY);
    call();
}

} // namespace test
} // namespace config
} // namespace sorvane
} // namespace tamrix
