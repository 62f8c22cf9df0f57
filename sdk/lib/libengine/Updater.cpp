/*
 * Runs the updater's cycle on the cache file. open() creates or opens the file and checks it, and
 * CacheLock holds the file lock while load, fetch and store run in that order. load() and store()
 * pass the whole content through Blowfish codec devices starting at offset 0. fetch() asks the
 * database client for what is newer than the three stores' current revisions.
 */
#include "libengine/Updater.h"

#include "libcodec/BlowfishDecrypter.h"
#include "libcodec/BlowfishEncrypter.h"
#include "libcodec/CodecDevice.h"
#include "libcodec/CopyCodec.h"
#include "libdebug/Exception.h"
#include "libengine/DatabaseClient.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputStream.h"
#include "libio/Stat.h"
#include "libio/posix/DiskFile.h"
#include "libio/posix/DiskFilesystem.h"
#include "libsvproto/UpdateRequest.h"
#include "libsvproto/UpdateResponse.h"

#include <unistd.h>

namespace tamrix {
namespace engine {

namespace {

// Refuses a cache file that someone else could have planted or changed.
void checkCacheFile(io::DiskFile& file, const io::Path& path)
{
    io::Stat status;
    file.fstat(status);
    // The mask 022 tests the group-write and other-write bits: mode 0600 or 0644 passes, while
    // 0664 or 0606 is refused.
    const unsigned int mode = io::toMode(status.permissions);
    if (status.type != io::TYPE_FILE || status.uid != static_cast<std::uint32_t>(::geteuid()) || (mode & 022) != 0)
        throw io::IoException("unsafe cache file " + path.toString() +
                                  ": not a regular file of this user, or writable by others",
                              __FILE__, __LINE__);
}

// Holds the file's lock for one cycle. On the normal path release() unlocks
// and reports a failure; on an exception the file's closing drops the lock.
class CacheLock {
public:
    explicit CacheLock(io::DiskFile& file) : m_file(file) { m_file.lock(); }

    void release()
    {
        try {
            m_file.unlock();
        } catch (const io::IoException& e) {
            throw debug::AssertionFailed("cannot unlock file: " + e.message(), __FILE__, __LINE__);
        }
    }

private:
    io::DiskFile& m_file;
};

} // namespace

Updater::Updater(const io::Path& path, DatabaseClient& client, const std::string& key)
    : m_path(path), m_client(client), m_key(key)
{
    const base::SharedPtr<io::DiskFile> file = open();
    // The lock keeps other processes from writing the file while the constructor reads it.
    CacheLock lock(*file);
    load(*file);
    lock.release();
}

Updater::~Updater() = default;

base::SharedPtr<io::DiskFile> Updater::open() const
{
    io::OpenMode mode = io::OPEN_READ | io::OPEN_WRITE;
    mode.set(io::OPEN_SEEK);
    mode.set(io::OPEN_CREATE);
    // With OPEN_NOFOLLOW the open fails on a symbolic link at m_path. checkCacheFile then inspects
    // the opened descriptor itself, so the checks apply to the very file that is read.
    mode.set(io::OPEN_NOFOLLOW);
    const base::SharedPtr<io::DiskFile> file =
        io::DiskFilesystem::instance().openDiskFile(m_path, mode, io::PERM_USER_RW);
    checkCacheFile(*file, m_path);
    return file;
}

void Updater::load(io::DiskFile& file)
{
    // The cipher stream must start at the file's first byte, whatever the descriptor's position.
    file.seek(0, io::FROM_BEGIN);
    codec::BlowfishDecrypter decrypter(m_key.data(), m_key.size());
    codec::CopyCodec copy;
    io::CodecDevice device(file, decrypter, copy);
    io::InputStream stream(device);
    m_content.read(stream);
}

void Updater::store(io::DiskFile& file)
{
    file.seek(0, io::FROM_BEGIN);
    {
        codec::CopyCodec copy;
        codec::BlowfishEncrypter encrypter(m_key.data(), m_key.size());
        io::CodecDevice device(file, copy, encrypter);
        io::OutputStream stream(device);
        m_content.write(stream);
        stream.flush();
        device.flush();
    }
    file.truncate();
}

void Updater::fetch(svproto::UpdateResponse& response)
{
    svproto::UpdateRequest request;
    request.qrlRevision = m_content.rules.revision();
    request.variableRevision = m_content.variables.revision();
    request.linkRevision = m_content.patterns.revision();
    m_client.fetchUpdate(request, response);
}

bool Updater::update(const base::Timeout& interval)
{
    return update(interval, base::Timestamp::now());
}

bool Updater::update(const base::Timeout& interval, const base::Timestamp& now)
{
    // An in-memory timestamp ahead of now is moved back to now. With an interval of 60 seconds,
    // the next cycle becomes due 60 seconds later instead of waiting for the clock to pass the
    // stored time.
    if (m_content.timestamp.seconds() > now.seconds())
        m_content.timestamp = now;
    // Not due yet: with an interval of 300, a last fetch at 1000 and now at 1200, 300 > 200, so
    // the file is not even opened.
    if (interval.seconds() > now.seconds() - m_content.timestamp.seconds())
        return false;

    const base::SharedPtr<io::DiskFile> file = open();
    CacheLock lock(*file);
    // Revisions are taken before load(), so data that another process fetched and stored also
    // counts as a change.
    const std::uint32_t rulesBefore = m_content.rules.revision();
    const std::uint32_t variablesBefore = m_content.variables.revision();
    const std::uint32_t patternsBefore = m_content.patterns.revision();
    load(*file);
    const double stored = m_content.timestamp.seconds();
    // Stored at 1100 and checked at 1200 with an interval of 300, the file is fresh and its
    // content is simply adopted. A stored time later than now is never fresh.
    const bool fresh = stored <= now.seconds() && interval.seconds() > now.seconds() - stored;
    if (!fresh) {
        svproto::UpdateResponse response;
        fetch(response);
        m_content.rules.update(response);
        m_content.variables.update(response);
        m_content.patterns.update(response);
        // The timestamp moves to now even when no revision changed, so an answer without new data
        // still puts off the next fetch by a full interval.
        m_content.timestamp = now;
        store(*file);
    }
    const bool changed = m_content.rules.revision() != rulesBefore ||
                         m_content.variables.revision() != variablesBefore ||
                         m_content.patterns.revision() != patternsBefore;
    lock.release();
    return changed;
}

} // namespace engine
} // namespace tamrix
