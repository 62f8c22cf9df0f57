// One opening of a file sink's file, for one line: the file is opened for
// appending, never through a symbolic link in its last component, and a
// file or directory this class creates gets exactly FILE_MODE or
// DIRECTORY_MODE, whatever the process's umask (the daemon never sets one,
// and log lines are not for every local user to read). Missing directories
// are created from the top down; existing ones and existing files keep the
// owner and mode they have.
//
// Every failure is the io::IoException of the failing system call ("open:
// Too many levels of symbolic links" for a planted link, "open: Not a
// directory", ...). Not shared between threads; each line opens its own.
#pragma once

#include <cstddef>
#include <string>

namespace tamrix {
namespace io {
class Path;
}

namespace log {

class LogFile {
public:
    // rw for the owner, r for the group: the group is how an administrator
    // grants read access to the logs.
    static constexpr unsigned int FILE_MODE = 0640;
    static constexpr unsigned int DIRECTORY_MODE = 0750;

    explicit LogFile(const io::Path& path);
    // Closes without reporting; close() reports.
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // All bytes, in as few write calls as the system allows (one in the
    // normal case, so that concurrent writers' lines do not mix).
    void append(const std::string& bytes);
    void close();

private:
    int m_fd;
};

} // namespace log
} // namespace tamrix
