// Keeps the three stores of downloaded data (QRL rules, tuning variables,
// link patterns) in step with the classification database, through the
// engine's cache file. An update cycle that is due (the last fetch lies
// interval or more behind now) locks the file, reads what any engine of any
// process stored there, fetches only when that is still not fresh, and
// writes the file back; so the engines sharing a working directory fetch
// once per interval between them. A file timestamp ahead of the clock
// counts as stale, so a clock that was ahead once blocks nothing.
//
// The file is enciphered with Blowfish CFB64 under the configured key and a
// zero vector, and is exactly as long as its content (CacheContent). It is
// created 0600 and opened without following a link; one that is not a
// regular file owned by the process's user, or that group or others may
// write, is refused with an io::IoException naming it: whoever can write
// it chooses the rules, patterns and tuning of every scan. Content that
// fails a check reads as empty and is fetched again.
//
// Failures: opening or locking the file, reading or writing it, and the
// fetch throw; a failed fetch leaves the file as it was and the stores
// with what the file held. A failed unlock is debug::AssertionFailed
// "cannot unlock file: <error>". Used by one thread at a time (the dynamic
// data holder sees to it); the file lock keeps processes apart.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libengine/CacheContent.h"
#include "libio/Path.h"

#include <string>

namespace tamrix {
namespace io {
class DiskFile;
} // namespace io

namespace engine {

class DatabaseClient;

class Updater {
public:
    // Opens (creating it when missing), locks and reads the cache file.
    Updater(const io::Path& path, DatabaseClient& client, const std::string& key);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // One cycle at the current time; true when a store's revision changed.
    bool update(const base::Timeout& interval);
    bool update(const base::Timeout& interval, const base::Timestamp& now);

    const qrl::QrlStore& rules() const { return m_content.rules; }
    const VariableStore& variables() const { return m_content.variables; }
    const links::LinkStore& patterns() const { return m_content.patterns; }
    const base::Timestamp& timestamp() const { return m_content.timestamp; }
    const io::Path& path() const { return m_path; }

private:
    base::SharedPtr<io::DiskFile> open() const;
    void load(io::DiskFile& file);
    void store(io::DiskFile& file);
    void fetch(svproto::UpdateResponse& response);

    const io::Path m_path;
    DatabaseClient& m_client;
    const std::string m_key;
    CacheContent m_content;
};

} // namespace engine
} // namespace tamrix
