// The frozen-mail store: every frozen mail as files in one directory,
// named after its id: `<id>-C` the control file (envelope and wake-up time),
// `<id>-M` the message byte for byte, and with splitFiles `<id>-H` and
// `<id>-D` (header and body as the MIME model prints them). A mail is stored
// exactly when `<id>-C` exists: every file is written under its name plus
// ".tmp" (created exclusively, mode 0640), the control and message files are
// synced, and commit renames the control file last and then syncs the
// directory, so a mail answered as frozen survives a crash or power loss.
//
// Of the fridge's threads, write() and discard() run on the freezing
// caller's; freeze(), update(), read(), remove() and the walker on the
// fridge's own. The engine serialises the operations on one id; the store
// has no state that changes after construction and takes no lock.
//
// Failures: debug::InvalidArgumentException "Not a directory: '<path>'",
// "<id>: duplicate message id", "<id>: was not frozen"; debug::AssertionFailed
// for an envelope without recipients or with an empty one; the file
// system's IoException naming the failed call; a control file's parse
// error. A failed write or commit removes only the files that call made
// (its temporaries and the final names it renamed), never another mail's.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timestamp.h"
#include "libio/Path.h"
#include "liblog/Log.h"

#include <string>
#include <vector>

namespace tamrix {
namespace io {
class Directory;
class DiskFile;
class SeekableDevice;
} // namespace io
namespace smtp {
class SmtpEnvelope;
}

namespace fridge {

inline constexpr char FILE_EXTENSION_CONTROL[] = "-C";
inline constexpr char FILE_EXTENSION_MAIL[] = "-M";
inline constexpr char FILE_EXTENSION_HEADER[] = "-H";
inline constexpr char FILE_EXTENSION_BODY[] = "-D";
inline constexpr char FILE_EXTENSION_TEMP[] = ".tmp";

class Backend {
public:
    class Walker {
    public:
        Walker(const Backend& backend, const io::Path& directory, const log::Log& log);

        // The next mail whose control file reads and whose message file
        // exists, in directory order; false at the end. An unreadable
        // control file is logged (ERROR_FRIDGE_READ_FAILED), skipped and
        // left where it is; a control file without its message (a removal
        // cut short) is skipped quietly.
        bool next(std::string& id, smtp::SmtpEnvelope& envelope, base::Timestamp& wakeTime);

    private:
        const Backend& m_backend;
        io::Path m_directory;
        base::SharedPtr<io::Directory> m_listing;
        log::Log m_log;
    };

    Backend(const io::Path& directory, const log::Log& log, bool splitFiles);

    // Writes the mail's temporary files; on failure removes those it made.
    void write(const std::string& id, const smtp::SmtpEnvelope& envelope,
               base::SharedPtr<io::SeekableDevice> mail, const base::Timestamp& wakeTime) const;
    // Commits what write() wrote: header, body, message, then the control
    // file renamed, then the directory synced. On failure the final names
    // it renamed are removed again (the control file first); the
    // temporaries stay for discard().
    void freeze(const std::string& id) const;
    // Removes the temporary files of a freeze that was refused or failed.
    void discard(const std::string& id) const;
    // Replaces the control file of a stored mail (a stale temporary control
    // file from a crash is removed first) and syncs the directory.
    void update(const std::string& id, const smtp::SmtpEnvelope& envelope,
                const base::Timestamp& wakeTime) const;
    base::SharedPtr<io::DiskFile> read(const std::string& id, smtp::SmtpEnvelope& envelope,
                                       base::Timestamp& wakeTime) const;
    // Deletes every file of the mail that exists, the control file first.
    void remove(const std::string& id) const;
    bool exists(const std::string& id) const;
    base::SharedPtr<Walker> walk() const;

    const io::Path& directory() const { return m_directory; }

private:
    io::Path file(const std::string& id, const char* extension, bool temporary) const;
    void writeControl(const io::Path& path, const smtp::SmtpEnvelope& envelope,
                      const base::Timestamp& wakeTime, std::vector<io::Path>& made) const;
    void readControl(const io::Path& path, smtp::SmtpEnvelope& envelope, base::Timestamp& wakeTime) const;

    io::Path m_directory;
    log::Log m_log;
    bool m_splitFiles;
};

} // namespace fridge
} // namespace tamrix
