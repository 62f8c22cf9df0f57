/*
 * Builds an engine in a fixed order: the working-directory test, then the database client, then
 * the holder of downloaded data and its first update, then the antivirus pool. The database client
 * is either owned (built from the pool configuration) or borrowed from the caller; m_client points
 * at it in both cases. update and flushResources only forward to the data holder and to that
 * client.
 */
#include "libengine/Engine.h"

#include "libantivirus/SavapiClientPool.h"
#include "libbase/Binding.h"
#include "libbase/Timestamp.h"
#include "libengine/DynamicData.h"
#include "libengine/InvalidConfiguration.h"
#include "libengine/Logging.h"
#include "libengine/PoolDatabaseClient.h"
#include "libio/Directory.h"
#include "libio/Stat.h"
#include "libio/posix/DiskFile.h"
#include "libio/posix/DiskFilesystem.h"
#include "libnet/posix/DefaultSocketFactory.h"

namespace tamrix {
namespace engine {

namespace {

// Seeds m_random; the cast keeps the low 32 bits of the second count.
std::uint32_t secondsNow()
{
    return static_cast<std::uint32_t>(base::Timestamp::now().seconds());
}

// Each test of the working directory in order; the first that fails names
// what the engine may not do there.
void testWorkDirectory(const io::Path& directory)
{
    io::DiskFilesystem& fs = io::DiskFilesystem::instance();
    io::Stat status;
    bool found = false;
    try {
        // A stat that throws and a missing entry both leave found false, so both end in the same
        // "Cannot access" error.
        found = fs.stat(directory, status, true);
    } catch (const debug::Exception&) {
    }
    if (!found)
        throw InvalidConfiguration("Cannot access working directory", __FILE__, __LINE__);
    // The type is read only after stat found the entry, so status is filled here.
    if (status.type != io::TYPE_DIRECTORY)
        throw InvalidConfiguration("The working directory does not exist", __FILE__, __LINE__);
    try {
        fs.openDir(directory);
    } catch (const debug::Exception&) {
        throw InvalidConfiguration("Insufficient privileges to read the working directory", __FILE__, __LINE__);
    }
    // testFile starts as the directory; after openTempfile, the open and unlink below use it as
    // the created file's path.
    io::Path testFile(directory);
    try {
        fs.openTempfile(testFile, "sorvaneSdkWriteTest-", io::PERM_ALL_RW, false);
    } catch (const debug::Exception&) {
        throw InvalidConfiguration("Insufficient privileges to create files in the working directory", __FILE__,
                                   __LINE__);
    }
    try {
        io::OpenMode mode = io::OPEN_READ | io::OPEN_WRITE;
        mode.set(io::OPEN_SEEK);
        // On failure the test file is removed first, ignoring any error, so no test file stays
        // behind before the throw.
        fs.openFile(testFile, mode, io::PERM_ALL_RW);
    } catch (const debug::Exception&) {
        try {
            fs.unlink(testFile);
        } catch (const debug::Exception&) {
        }
        throw InvalidConfiguration("Insufficient privileges to read files in the working directory", __FILE__,
                                   __LINE__);
    }
    // If this unlink fails, the test file stays in the directory.
    try {
        fs.unlink(testFile);
    } catch (const debug::Exception&) {
        throw InvalidConfiguration("Insufficient privileges to delete files from working directory", __FILE__,
                                   __LINE__);
    }
}

} // namespace

// The directory test runs before any client is built, so a bad directory throws without opening
// connections; the pool client is owned through m_ownClient.
Engine::Engine(net::SocketFactory* socketFactory, net::Resolver* resolver, const EngineConfig& config,
               const log::Log& log)
    : m_config(config),
      m_socketFactory(socketFactory),
      m_resolver(resolver),
      m_log(log),
      m_client(nullptr),
      m_random(secondsNow())
{
    testWorkDirectory(m_config.workDirectory);
    m_ownClient.reset(new PoolDatabaseClient(*m_socketFactory, *m_resolver, m_config.svdbPoolConfig));
    m_client = m_ownClient.get();
    start();
}

// The borrowed client is used through m_client only; m_socketFactory and m_resolver stay null on
// this path.
Engine::Engine(DatabaseClient& client, const EngineConfig& config, const log::Log& log)
    : m_config(config), m_socketFactory(nullptr), m_resolver(nullptr), m_log(log), m_client(&client),
      m_random(secondsNow())
{
    testWorkDirectory(m_config.workDirectory);
    start();
}

Engine::~Engine() = default;

void Engine::start()
{
    // The first update's failure is only logged, so construction goes on with what the cache file
    // held.
    m_dynamicData.reset(new DynamicData(*m_client, m_config.workDirectory, m_config.cacheKey, m_log));
    try {
        m_dynamicData->update(false);
    } catch (...) {
        m_log << (LOG_UPDATE_FAILED % base::Binding(log::VAR_MESSAGE, debug::what()));
    }
    // The pool gets the process-wide default socket factory, not the factory given to the first
    // constructor.
    m_antivirusPool.reset(new antivirus::SavapiClientPool(base::fake_shared<net::SocketFactory>(
                                                              net::DefaultSocketFactory::instance()),
                                                          m_config.antivir.savapi));
    m_antivirusPool->setMaxPoolSize(m_config.antivir.maxPoolSize);
}

bool Engine::update(bool force)
{
    // Failures of the update are not caught here and reach the caller.
    return m_dynamicData->update(force);
}

void Engine::flushResources()
{
    // Flushes whichever client m_client points at, owned or borrowed.
    m_client->flush();
}

} // namespace engine
} // namespace tamrix
