#include "libbase/tests/support/TestLocale.h"

#include "libbase/tests/support/ChildProcess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tamrix {
namespace test {

namespace {

// Compiling one locale takes about a second; a loaded machine gets more.
const double LOCALEDEF_SECONDS = 60.0;

bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

locale_t makeTestLocale(const std::string& dir, const std::string& source, const std::string& charmap)
{
    const std::string name = source + "." + charmap;
    const std::string path = dir + "/" + name;
    ::mkdir(dir.c_str(), 0755);
    if (!isDirectory(path)) {
        const std::string scratch = path + ".tmp" + std::to_string(::getpid());
        const CommandResult made =
            runCommand({"localedef", "-i", source, "-f", charmap, scratch}, std::string(), LOCALEDEF_SECONDS);
        // Another test may have moved its copy into place meanwhile.
        if (made.status != 0 || ::rename(scratch.c_str(), path.c_str()) != 0)
            runCommand({"rm", "-rf", scratch});
        if (!isDirectory(path))
            return locale_t(0);
    }
    // The C library looks for compiled locales under LOCPATH when it is set.
    const char* old = std::getenv("LOCPATH");
    const std::string saved = old ? old : "";
    ::setenv("LOCPATH", dir.c_str(), 1);
    const locale_t locale = ::newlocale(LC_ALL_MASK, name.c_str(), locale_t(0));
    if (old)
        ::setenv("LOCPATH", saved.c_str(), 1);
    else
        ::unsetenv("LOCPATH");
    return locale;
}

} // namespace test
} // namespace tamrix
