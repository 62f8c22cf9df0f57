/*
 * Implements the Unix start-up functions declared in Unix.h, plus the impl helpers that
 * Daemon::start uses to split work across the root change and the identity change. User and group
 * lookups run the reentrant database calls with a growing buffer and read only numeric fields once
 * the buffer is gone. The identity is looked up as a whole before anything changes. Pid files are
 * opened with checks on the file type, and are removed only when they hold the own id. System call
 * failures become UnixIoException carrying the call's name.
 */
#include "libutil/Unix.h"

#include "libbase/Convert.h"
#include "libbase/Guard.h"
#include "libbase/Singleton.h"
#include "libcodec/CryptoRandom.h"
#include "libdns/Reload.h"
#include "libdebug/Assert.h"
#include "libio/OutputStream.h"
#include "libio/Path.h"
#include "libio/posix/DiskFile.h"
#include "libio/posix/DiskFilesystem.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/IpAddress.h"
#include "libnet/NameNotFound.h"
#include "libnet/posix/DefaultResolver.h"
#include "libutil/posix/UnixStartup.h"

#include <cerrno>
#include <mutex>
#include <new>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <syslog.h>
#include <unistd.h>

namespace tamrix {
namespace util {

namespace {

// The first buffer of the user and group database lookups, doubled while
// the entry does not fit, up to the limit.
const std::size_t LOOKUP_BUFFER = 128;
// Starting from 128 bytes, doubling reaches 1048576 after 13 steps; an ERANGE at that size is
// thrown instead of growing further.
const std::size_t MAX_LOOKUP_BUFFER = 1024 * 1024;
// The random bytes drawn to seed the generator before the root changes.
const std::size_t SEED_BYTES = 16;
// The most a pid file may hold: ten digits and the line feed.
const std::size_t MAX_PIDFILE_SIZE = 11;
const mode_t PIDFILE_MODE = 0644;

// Takes the error number explicitly because the _r lookups return it rather than setting errno.
[[noreturn]] void failed(const char* call, int error)
{
    throw io::UnixIoException::fromErrno(call, error, __FILE__, __LINE__);
}

[[noreturn]] void failed(const char* call)
{
    failed(call, errno);
}

// The lock lets setChrootLookupHost and changeRoot run on different threads.
struct Settings {
    Settings() : lookupHost(DEFAULT_CHROOT_LOOKUP_HOST) {}

    std::mutex mutex;
    std::string lookupHost; // guarded by mutex
};

Settings& settings()
{
    // Constructed on the first call, so the default host is in place before any read.
    static Settings instance;
    return instance;
}

// Runs a reentrant database lookup with a growing buffer. Lookup is called
// with the buffer and its size and returns the call's error number; found
// tells whether an entry came back.
template <class Lookup>
bool lookupEntry(const char* call, Lookup lookup)
{
    // An error of 0 with no entry means the name simply does not exist; found reports that, and no
    // exception is raised for it.
    std::vector<char> buffer(LOOKUP_BUFFER);
    for (;;) {
        bool found = false;
        const int error = lookup(buffer.data(), buffer.size(), found);
        if (error == 0)
            return found;
        if (error != ERANGE || buffer.size() >= MAX_LOOKUP_BUFFER)
            failed(call, error);
        buffer.resize(buffer.size() * 2);
    }
}

void lookupUser(const std::string& name, std::uint32_t& uid, std::uint32_t& gid)
{
    if (name.empty())
        throw debug::InvalidArgumentException("Empty user id", __FILE__, __LINE__);
    // The entry's strings point into the lookup buffer, which is freed when lookupEntry returns,
    // so only the numeric pw_uid and pw_gid are read afterwards.
    struct passwd entry;
    const bool found = lookupEntry("getpwnam_r", [&](char* buffer, std::size_t size, bool& hit) {
        struct passwd* result = nullptr;
        const int error = ::getpwnam_r(name.c_str(), &entry, buffer, size, &result);
        hit = result != nullptr;
        return error;
    });
    if (!found)
        throw io::IoException("getpwnam_r", "cannot get user name", io::IO_ERROR_NOT_FOUND,
                              __FILE__, __LINE__);
    uid = entry.pw_uid;
    gid = entry.pw_gid;
}

} // namespace

void setChrootLookupHost(const std::string& name)
{
    Settings& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lookupHost = name;
}

std::string chrootLookupHost()
{
    Settings& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.lookupHost;
}

std::uint32_t getUserId()
{
    return ::getuid();
}

std::uint32_t getUserId(const std::string& name)
{
    std::uint32_t uid;
    std::uint32_t gid;
    lookupUser(name, uid, gid);
    return uid;
}

std::uint32_t getGroupId(const std::string& name)
{
    if (name.empty())
        throw debug::InvalidArgumentException("Empty group id", __FILE__, __LINE__);
    // The same rule applies here: only the numeric gr_gid is used once the buffer is gone.
    struct group entry;
    const bool found = lookupEntry("getgrnam_r", [&](char* buffer, std::size_t size, bool& hit) {
        struct group* result = nullptr;
        const int error = ::getgrnam_r(name.c_str(), &entry, buffer, size, &result);
        hit = result != nullptr;
        return error;
    });
    if (!found)
        throw io::IoException("getgrnam_r", "cannot get group name", io::IO_ERROR_NOT_FOUND,
                              __FILE__, __LINE__);
    return entry.gr_gid;
}

void changeGroupId(std::uint32_t gid)
{
    if (::setgid(gid) < 0)
        failed("setgid");
}

void changeUserId(std::uint32_t uid)
{
    if (::setuid(uid) < 0)
        failed("setuid");
}

void changeGroupId(const std::string& name)
{
    changeGroupId(getGroupId(name));
}

void changeUserId(const std::string& name)
{
    changeUserId(getUserId(name));
}

void changeIdentity(const std::string& user, const std::string& group)
{
    // Both names are looked up before any change, so an unknown user or group leaves the process's
    // identity untouched.
    impl::assumeIdentity(impl::lookupIdentity(user, group));
}

void changeDirectory(const io::Path& path)
{
    if (::chdir(path.toString().c_str()) < 0)
        failed("chdir");
}

void changeRoot(const io::Path& path)
{
    unsigned char seed[SEED_BYTES];
    // Drawing bytes readies the generator singleton while the outside root is reachable; the bytes
    // themselves are discarded.
    base::Singleton<codec::CryptoRandom>::instance().read(seed, sizeof(seed));

    // The resolver files are reloaded and one lookup is made so the name-service modules load from
    // the old root; the answer itself is not used.
    dns::reload();
    try {
        net::DefaultResolver::instance().lookup(chrootLookupHost());
    } catch (const net::NameNotFound&) {
        // Loading the name-service modules was all this was for.
    }

    ::openlog(nullptr, LOG_NDELAY, LOG_USER);
    // A relative path resolves against the current directory; chroot(".") then makes that
    // directory both the root and the working directory.
    changeDirectory(path);
    if (::chroot(".") < 0)
        failed("chroot");
}

void redirect(int fd, const base::SharedPtr<io::DiskFile>& file)
{
    TAMRIX_ASSERT(!file.empty());
    // If the file already sits on fd, closing fd first would destroy it.
    if (file->handle() == fd)
        return;
    // A standard stream the process was started without is no error.
    if (::close(fd) < 0 && errno != EBADF && errno != EINTR)
        failed("close");
    // dup2 puts the descriptor on fd even if the close above was interrupted.
    if (::dup2(file->handle(), fd) < 0)
        failed("dup2");
}

void daemonize(const base::SharedPtr<io::DiskFile>& in, const base::SharedPtr<io::DiskFile>& out,
               const base::SharedPtr<io::DiskFile>& err)
{
    base::SharedPtr<io::DiskFile> null;
    // "/dev/null" is opened only when a stream lacks a file; the reset below drops only this
    // reference, and the duplicated descriptors stay open.
    if (in.empty() || out.empty() || err.empty())
        null = io::DiskFilesystem::instance().openDiskFile(
            "/dev/null", io::OPEN_READ | io::OPEN_WRITE, io::PERM_ALL_RW);
    redirect(STDIN_FILENO, in.empty() ? null : in);
    redirect(STDOUT_FILENO, out.empty() ? null : out);
    redirect(STDERR_FILENO, err.empty() ? null : err);
    null.reset();

    // The parent ends with _exit, skipping exit handlers and stdio flushing that the child would
    // repeat. The child is no group leader, so setsid succeeds. The second fork leaves a
    // grandchild that is not a session leader, so opening a terminal cannot make it the
    // controlling one.
    pid_t pid = ::fork();
    if (pid < 0)
        failed("fork");
    if (pid > 0)
        ::_exit(0);
    if (::setsid() < 0)
        failed("setsid");
    pid = ::fork();
    if (pid < 0)
        failed("fork");
    if (pid > 0)
        ::_exit(0);
}

void writePidfile(const io::Path& path)
{
    try {
        // openPidfile truncates the file, and writePid writes it and closes the descriptor; any
        // failure gets the path in front of its message.
        impl::writePid(impl::openPidfile(path));
    } catch (...) {
        debug::rethrow(path.toString());
    }
}

void removePidfile(const io::Path& path)
{
    try {
        const int fd = ::open(path.toString().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            failed("open");
        base::Guard<int> guard(fd, impl::closeQuietly);
        // The buffer holds one byte more than the limit, so an overlong file fills it. For
        // example, 12 bytes stop the loop and fail the size check, while "1234\n" gives size 5 and
        // pid 1234.
        char buffer[MAX_PIDFILE_SIZE + 1];
        std::size_t size = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer + size, sizeof(buffer) - size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                failed("read");
            }
            if (n == 0 || (size += static_cast<std::size_t>(n)) == sizeof(buffer))
                break;
        }
        const std::string text(buffer, size);
        if (text.size() < 2 || text.size() > MAX_PIDFILE_SIZE || text[text.size() - 1] != '\n')
            throw io::ParseFailed("Invalid pid file", __FILE__, __LINE__);
        std::uint32_t pid;
        try {
            pid = base::strtoi<std::uint32_t>(text.substr(0, text.size() - 1), 10);
        } catch (const debug::Exception&) {
            throw io::ParseFailed("Invalid pid file", __FILE__, __LINE__);
        }
        // A file holding another process's id is left in place without error.
        if (pid == static_cast<std::uint32_t>(::getpid()))
            io::DiskFilesystem::instance().unlink(path);
    } catch (...) {
        debug::rethrow(path.toString());
    }
}

std::string getHostname()
{
    struct utsname name;
    if (::uname(&name) < 0)
        failed("uname");
    return name.nodename;
}

std::string getCanonicalName(const std::string& host)
{
    struct addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    struct addrinfo* result = nullptr;
    const int code = ::getaddrinfo(host.c_str(), nullptr, &hints, &result);
    // EAI_SYSTEM carries its cause in errno, and EAI_MEMORY becomes bad_alloc. Flag, family,
    // socket-type and service errors can only come from these hints and go to debug::fail. Every
    // other code, such as an unknown name, becomes an IoException with the resolver's text.
    switch (code) {
    case 0:
        break;
    case EAI_SYSTEM:
        failed("getaddrinfo");
    case EAI_MEMORY:
        throw std::bad_alloc();
    case EAI_BADFLAGS:
    case EAI_FAMILY:
    case EAI_SOCKTYPE:
    case EAI_SERVICE:
        debug::fail(__FILE__, __LINE__, "getaddrinfo: %s", ::gai_strerror(code));
    default:
        throw io::IoException("getaddrinfo", ::gai_strerror(code), io::IO_ERROR_UNKNOWN,
                              __FILE__, __LINE__);
    }
    // Frees the result list on every path out, including the no-canonical-name throw.
    base::Guard<struct addrinfo*> guard(result, ::freeaddrinfo);
    if (!result || !result->ai_canonname)
        throw io::IoException("getaddrinfo", "no canonical name", io::IO_ERROR_NOT_FOUND,
                              __FILE__, __LINE__);
    return result->ai_canonname;
}

std::string getFqdn()
{
    return getCanonicalName(getHostname());
}

std::string getUsername(std::uint32_t uid)
{
    std::string name;
    // Errors use the name "getpwuid" even though the reentrant getpwuid_r is the call made.
    const bool found = lookupEntry("getpwuid", [&](char* buffer, std::size_t size, bool& hit) {
        struct passwd entry;
        struct passwd* result = nullptr;
        const int error = ::getpwuid_r(uid, &entry, buffer, size, &result);
        hit = result != nullptr;
        // The texts live in the buffer: copied while it does.
        if (hit)
            name = result->pw_name;
        return error;
    });
    if (!found)
        throw io::IoException("getpwuid", "cannot get user name", io::IO_ERROR_NOT_FOUND,
                              __FILE__, __LINE__);
    return name;
}

std::string getUsername()
{
    return getUsername(getUserId());
}

namespace impl {

// An empty name means that part is not requested; the has flags record which lookups ran.
Identity lookupIdentity(const std::string& user, const std::string& group)
{
    Identity identity;
    if (!group.empty()) {
        identity.gid = getGroupId(group);
        identity.hasGroup = true;
    }
    if (!user.empty()) {
        lookupUser(user, identity.uid, identity.primaryGid);
        identity.hasUser = true;
    }
    return identity;
}

// The groups must change before setuid, because once root is given up the process can no longer
// change them. For example, root given only a user gets setgroups and setgid to the user's primary
// group, then setuid; a non-root caller given only a user calls just setuid.
void assumeIdentity(const Identity& identity)
{
    if (!identity.hasUser && !identity.hasGroup)
        return;
    const bool root = ::geteuid() == 0;
    bool changeGroup = identity.hasGroup;
    gid_t gid = identity.gid;
    if (!changeGroup && root) {
        // Root keeps no group of its own: the user's primary group it is.
        gid = identity.primaryGid;
        changeGroup = true;
    }
    // Only root can set supplementary groups, so a non-root caller keeps its own.
    if (root && ::setgroups(1, &gid) < 0)
        failed("setgroups");
    if (changeGroup)
        changeGroupId(gid);
    if (identity.hasUser)
        changeUserId(identity.uid);
}

// O_NOFOLLOW refuses a symbolic link as the last name, and O_NONBLOCK keeps open from waiting on a
// special file. Truncation comes only after the regular-file check.
int openPidfile(const io::Path& path)
{
    const int fd = ::open(path.toString().c_str(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, PIDFILE_MODE);
    if (fd < 0)
        failed("open");
    base::Guard<int> guard(fd, impl::closeQuietly);
    struct stat status;
    if (::fstat(fd, &status) < 0)
        failed("fstat");
    if (!S_ISREG(status.st_mode))
        throw io::IoException("open", "Not a regular file", io::IO_ERROR_UNKNOWN, __FILE__,
                              __LINE__);
    if (::ftruncate(fd, 0) < 0)
        failed("ftruncate");
    guard.release();
    return fd;
}

// The guard closes the descriptor if writing throws. It is released before the explicit close so
// that a close error is reported, except EINTR.
void writePid(int fd)
{
    base::Guard<int> guard(fd, impl::closeQuietly);
    {
        io::OutputStream stream(io::DiskFilesystem::instance().openFd(fd, io::OPEN_WRITE));
        stream << static_cast<unsigned int>(::getpid()) << "\n";
        stream.flush();
    }
    guard.release();
    if (::close(fd) < 0 && errno != EINTR)
        failed("close");
}

// Errors are ignored; this is the cleanup used by guards on paths that are already failing.
void closeQuietly(int fd)
{
    ::close(fd);
}

} // namespace impl

} // namespace util
} // namespace tamrix
