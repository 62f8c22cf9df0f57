/*
 * Answers existence and type questions and makes uniquely named temporaries on top of the abstract
 * operations that a derived file system supplies. The type tests go through stat. tempDirectory
 * and tempFile each loop: draw a name from tempName, try to create it, and draw again only when
 * creation fails with IO_ERROR_EXISTS.
 */
#include "libio/Filesystem.h"

#include "libbase/Ascii.h"
#include "libbase/StdRandom.h"
#include "libio/File.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libio/Stat.h"

namespace tamrix {
namespace io {

namespace {

const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// 62 letters and digits; sizeof also counts the terminating NUL, hence the minus one.
const unsigned int ALPHABET_SIZE = sizeof(ALPHABET) - 1;
const unsigned int TEMP_NAME_LENGTH = 8;

} // namespace

Filesystem::~Filesystem() = default;

bool Filesystem::exists(const Path& path) const
{
    Stat s;
    return stat(path, s, true);
}

bool Filesystem::isFile(const Path& path) const
{
    Stat s;
    return stat(path, s, true) && s.type == TYPE_FILE;
}

bool Filesystem::isDirectory(const Path& path) const
{
    Stat s;
    return stat(path, s, true) && s.type == TYPE_DIRECTORY;
}

bool Filesystem::isLink(const Path& path) const
{
    Stat s;
    // Links are not followed here, since following would report the target's type and never
    // TYPE_LINK.
    return stat(path, s, false) && s.type == TYPE_LINK;
}

std::string Filesystem::tempName(const std::string& prefix)
{
    base::StdRandom& random = base::StdRandom::instance();
    std::string name = prefix;
    for (unsigned int i = 0; i < TEMP_NAME_LENGTH; ++i) {
        // u turns each draw into a fraction, and (62 - 1) * u + u equals 62 * u; for example, u =
        // 0.5 gives index 31, the letter 'f'.
        const double u = random.get() / 4294967296.0;
        name += ALPHABET[static_cast<unsigned int>((ALPHABET_SIZE - 1) * u + u)];
    }
    return name;
}

bool Filesystem::isTempName(const std::string& name, const std::string& prefix)
{
    // A name of the wrong length, or one that does not start with the prefix, is rejected before
    // any byte is checked.
    if (name.size() != prefix.size() + TEMP_NAME_LENGTH || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!base::ascii::isAlnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

void Filesystem::tempDirectory(Path& path, const std::string& prefix,
                               const AccessPermissions& permissions)
{
    // The directory is kept apart because path is overwritten with each candidate, so after any
    // other error path holds the last name tried.
    const Path directory(path);
    for (;;) {
        path = directory;
        path.down(tempName(prefix));
        try {
            mkdir(path, permissions);
            return;
        } catch (const IoException& e) {
            if (e.errorcode() != IO_ERROR_EXISTS)
                throw;
        }
    }
}

base::SharedPtr<File> Filesystem::tempFile(Path& path, const std::string& prefix,
                                           const AccessPermissions& permissions)
{
    const Path directory(path);
    const OpenMode mode = OPEN_READ | OPEN_WRITE | OPEN_SEEK | OPEN_CREATE | OPEN_EXCLUSIVE;
    for (;;) {
        path = directory;
        path.down(tempName(prefix));
        try {
            return openFile(path, mode, permissions);
        } catch (const IoException& e) {
            if (e.errorcode() != IO_ERROR_EXISTS)
                throw;
        }
    }
}

} // namespace io
} // namespace tamrix
