// The engine functions of the C interface: creation checks the
// configuration in a fixed order, turns it into the engine's settings and
// builds the engine with its collaborators; every failure is reported
// through the caller's outputs and leaves nothing behind.
#include "libsdk/EngineHandle.h"

#include "libbase/AtFork.h"
#include "libbase/posix/Process.h"
#include "libdebug/Exception.h"
#include "libengine/Engine.h"
#include "libengine/EngineConfig.h"
#include "libengine/InvalidConfiguration.h"
#include "libengine/Logging.h"
#include "liblog/Catalogue.h"
#include "liblog/Log.h"
#include "liblog/LogConfig.h"
#include "liblog/Sections.h"
#include "libnet/IpAddress.h"
#include "libnet/Resolver.h"
#include "libnet/SocksProxy.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsdk/CallbackLogger.h"
#include "libsdk/CallbackSocketFactory.h"
#include "libsdk/EngineFlush.h"
#include "libsdk/ProxyChild.h"
#include "libsdk/SdkLogging.h"
#include "libsdk/SplitExtensionList.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

namespace tamrix {
namespace sdk {

namespace {

// A failure with its code and the message the host reads.
class CreationFailure {
public:
    CreationFailure(SvErrorCode code, std::string message) : code(code), message(std::move(message)) {}

    SvErrorCode code;
    std::string message;
};

// The engine's sessions go to the proxy child, which relays them to the
// configured servers.
void startProxyChild(SvEngine_s& handle, net::SocketFactory& connections, engine::EngineConfig& settings)
{
    // The child is started with the pool as configured, so it relays to the real servers; only
    // afterwards is the pool rewritten for the engine's own sessions.
    svproto::SvdbClientPoolConfig& pool = settings.svdbPoolConfig;
    const std::string token = ProxyChild::makeToken();
    const ProxyChild child = ProxyChild::start(connections, *handle.resolver, pool, token);
    handle.proxyChild = child.process;
    // The creator's process id lets the destructor stop the child only in this process, not in a
    // forked copy that inherits the handle.
    handle.proxyCreator = static_cast<std::uint32_t>(::getpid());
    // Every configured priority is dropped and replaced by a single priority-0 entry at the
    // child's local address. The sessions send the token as their connect text, and
    // ConnectionProxy compares it with its own copy before serving anything.
    pool.servers.clear();
    pool.servers[0].push_back(net::HostPort(child.address.ip().toString(), child.address.port()));
    pool.connectText = token;
}

engine::EngineConfig engineSettings(const SvConfig_s& config)
{
    engine::EngineConfig settings;
    settings.enableGtube = config.enableGtube;
    settings.idPrefix = config.idPrefix;
    splitExtensionList(config.dangerousExtensions, settings.dangerousExtensions);
    // An allocation failure passes through as is and later becomes an out-of-memory code; any
    // other failure to parse the path is reported as an invalid configuration.
    try {
        settings.workDirectory.fromString(config.workDirectory);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        throw CreationFailure(SV_ERROR_INVALID_CONFIGURATION, "The given working directory is not a valid path");
    }
    svproto::SvdbClientPoolConfig& pool = settings.svdbPoolConfig;
    // The product is tagged with the interface version: a product gw gives gw@SDK: followed by
    // major, minor and revision joined by dots.
    pool.productId = config.product + "@SDK:" + std::to_string(SV_VERSION_MAJOR) + "." +
                     std::to_string(SV_VERSION_MINOR) + "." + std::to_string(SV_VERSION_REVISION);
    pool.clientIdentity = config.clientIdentity;
    pool.clientKey = config.clientKey;
    pool.serverKey = config.serverKey;
    pool.connectTimeout = base::Timeout(static_cast<double>(config.connectTimeout));
    pool.dataTimeout = base::Timeout(static_cast<double>(config.dataTimeout));
    // Records are grouped by their priority. The null entry that ends the list is skipped, and
    // duplicate records stay as separate entries.
    for (const SvSvdb_s* record : config.svdbs) {
        if (record != nullptr)
            pool.servers[record->priority].push_back(net::HostPort(record->host, record->port));
    }
    engine::AntivirConfig& antivir = settings.antivir;
    antivir.savapi.address = net::SocketAddress(net::IpAddress::LOCALHOST, config.antivirPort);
    antivir.enabled = config.antivirEnabled;
    antivir.scanAlways = config.antivirScanAlways;
    antivir.maxPoolSize = static_cast<std::uint32_t>(config.antivirMaxPoolSize);
    antivir.savapi.archiveMaxSize = static_cast<std::uint32_t>(config.antivirArcMaxFileSize);
    // A lone asterisk becomes a list holding only the empty extension; any other text is split
    // into separate extensions.
    if (config.antivirExtensions == "*")
        antivir.extensions = {std::string()};
    else
        splitExtensionList(config.antivirExtensions, antivir.extensions);
    // Zero keeps the recursion limit EngineConfig started with; any other depth replaces it.
    if (config.antivirScanDepth != 0)
        antivir.savapi.archiveMaxRecursion = static_cast<std::uint32_t>(config.antivirScanDepth);
    return settings;
}

log::Log engineLog(const SvConfig_s& config)
{
    // Without a host callback the engine gets a default-constructed log.
    if (config.logCallback == nullptr)
        return log::Log();
    // The callback log is built with a catalogue of only these three messages and the general
    // section.
    log::MessageCatalogue messages;
    messages.set(engine::LOG_UPDATE_FAILED);
    messages.set(engine::LOG_GTUBE_FAILED);
    messages.set(WARNING_SDK_NO_SVDB_KEYS);
    log::SectionCatalogue sections;
    sections.set(log::sections::LOG_SECTION_GENERAL);
    return log::Log(base::SharedPtr<log::Sink>(new CallbackLogger(config.logCallback, config.logContext)),
                    messages, sections);
}

base::UniquePtr<SvEngine_s> buildEngine(const SvConfig_s& config, engine::DatabaseClient* client)
{
    // Settings are built first, so a configuration error throws before anything is allocated. From
    // here on the handle sits in a UniquePtr, so any later throw frees whatever was built.
    engine::EngineConfig settings = engineSettings(config);
    base::UniquePtr<SvEngine_s> handle(new SvEngine_s);
    handle->log.reset(new log::Log(engineLog(config)));
    // A host connect callback replaces the platform sockets for all outgoing connections.
    if (config.netCallbacks.connect != nullptr)
        handle->socketFactory.reset(new CallbackSocketFactory(config.netCallbacks));
    else
        handle->socketFactory.reset(new net::DefaultSocketFactory());
    handle->resolver.reset(new net::DefaultResolver());
    net::SocketFactory* connections = handle->socketFactory.get();
    // A SOCKS proxy needs both a host and a non-zero port. Its name is resolved once, here, and it
    // wraps the base factory so that connections tunnel through it. Credentials are set when
    // either the user or the password is given.
    if (!config.socksHost.empty() && config.socksPort != 0) {
        const net::IpAddress proxy = net::DefaultResolver::instance().lookup(config.socksHost);
        handle->socksProxy.reset(
            new net::SocksProxy(*handle->socketFactory, net::SocketAddress(proxy, config.socksPort)));
        if (!config.socksUser.empty() || !config.socksPassword.empty())
            handle->socksProxy->setAuthCredentials(config.socksUser, config.socksPassword);
        connections = handle->socksProxy.get();
    }
    // The proxy child is used only for a network engine. It gets the SOCKS-wrapped factory for its
    // upstream, while the engine goes back to the plain factory because its sessions now reach the
    // child on a local address.
    if (config.useProxy && client == nullptr) {
        startProxyChild(*handle, *connections, settings);
        connections = handle->socketFactory.get();
    }
    // A gateway whose mail is all local needs no server; only a scan that
    // reaches one fails then.
    if (config.clientKey.empty() || config.serverKey.empty())
        *handle->log << WARNING_SDK_NO_SVDB_KEYS;
    // A given database client takes the place of sockets and resolver entirely.
    if (client != nullptr)
        handle->engine.reset(new engine::Engine(*client, settings, *handle->log));
    else
        handle->engine.reset(new engine::Engine(connections, handle->resolver.get(), settings, *handle->log));
    handle->flush.reset(new EngineFlush(*handle->engine));
    // The handle keeps its own copy of the configuration, so the host may change or free its
    // object afterwards; a failed copy is reported as out of memory.
    handle->config.reset(sv_config_clone(&config));
    if (handle->config.empty())
        throw std::bad_alloc();
    // Registering the flush is the last step of creation; the destructor removes it again.
    base::AtFork::install(base::AT_FORK_CHILD, handle->flush.get());
    return handle;
}

void reportCreationFailure(const CreationFailure& failure, SvErrorCode* code, char* text, std::uint32_t length)
{
    if (code != nullptr)
        *code = failure.code;
    // A null buffer or a zero length writes no text. Otherwise the message is cut to length minus
    // one characters plus a terminator, so length 8 with the 13-character Out of memory copies its
    // first 7 characters and a terminator.
    if (text != nullptr && length != 0) {
        const std::size_t copied = std::min<std::size_t>(failure.message.size(), length - 1);
        std::memcpy(text, failure.message.data(), copied);
        text[copied] = '\0';
    }
}

CreationFailure activeCreationFailure()
{
    // Call this only inside a catch block: the bare throw rethrows the exception being handled so
    // it can be classified. The first matching handler, in the order listed, decides the code and
    // the text.
    try {
        throw;
    } catch (const CreationFailure& failure) {
        return failure;
    } catch (const std::bad_alloc&) {
        return CreationFailure(SV_ERROR_OUT_OF_MEMORY, "Out of memory");
    } catch (const engine::InvalidConfiguration& e) {
        return CreationFailure(SV_ERROR_INVALID_CONFIGURATION,
                               std::string("The engine configuration is invalid: '") + e.what() + "'");
    } catch (const debug::Exception& e) {
        return CreationFailure(SV_ERROR_GENERIC,
                               std::string("An error occurred while creating the engine: '") + e.what() + "'");
    } catch (const std::exception& e) {
        return CreationFailure(SV_ERROR_GENERIC,
                               std::string("An STL error occurred while creating the engine: '") + e.what() +
                                   "'");
    } catch (...) {
        return CreationFailure(SV_ERROR_GENERIC, "An unknown error occurred");
    }
}

} // namespace

SvEngine_s* createEngine(const SvConfig_s* config, engine::DatabaseClient* client, SvErrorCode* code, char* text,
                         std::uint32_t length)
{
    // Success is reported as SV_OK, so the code is set before anything can fail.
    if (code != nullptr)
        *code = SV_OK;
    try {
        // The checks run in this fixed order, and the first one that fails decides the code.
        // Calling front is valid even with no servers, because the list always ends with a null
        // entry; a null front therefore means none was added.
        if (config == nullptr)
            throw CreationFailure(SV_ERROR_INVALID_ARGUMENT, "No configuration object given");
        if (config->product.empty())
            throw CreationFailure(SV_ERROR_NOT_CONFIGURED, "The product string is not configured");
        if (config->workDirectory.empty())
            throw CreationFailure(SV_ERROR_NOT_CONFIGURED, "The working directory is not configured");
        if (config->svdbs.front() == nullptr)
            throw CreationFailure(SV_ERROR_NOT_CONFIGURED, "There are no Svdb servers configured");
        return buildEngine(*config, client).release();
    } catch (...) {
        // Building the report can itself throw, since the message is a string. The fallback then
        // reports out of memory with an empty text.
        try {
            reportCreationFailure(activeCreationFailure(), code, text, length);
        } catch (...) {
            reportCreationFailure(CreationFailure(SV_ERROR_OUT_OF_MEMORY, std::string()), code, text, length);
        }
        return nullptr;
    }
}

} // namespace sdk
} // namespace tamrix

SvEngine_s::SvEngine_s() = default;

SvEngine_s::~SvEngine_s()
{
    // Only the process that started the child kills it. A process forked from it holds a copy of
    // the handle but must leave the child running for its parent.
    if (!proxyChild.empty() && proxyCreator == static_cast<std::uint32_t>(::getpid())) {
        try {
            // Killing the child and then dropping the pointer reaps it. Errors from either step
            // are swallowed, since the destructor must not throw.
            proxyChild->signal(tamrix::base::KILL);
            proxyChild.reset();
        } catch (...) {
            // A killed child reports its death; one that died before is
            // reaped all the same.
        }
    }
    // In any other process the child is not ours to stop: the plain
    // destruction of the pointer drops the failed reap its policy reports.
    if (!flush.empty())
        tamrix::base::AtFork::remove(tamrix::base::AT_FORK_CHILD, flush.get());
}

extern "C" {

SvEngine_s* sv_engine_create(const SvConfig_s* config, SvErrorCode* code, char* text, uint32_t length)
{
    // No database client is passed, so the engine reaches the network through sockets, the proxy
    // child or SOCKS, as configured.
    return tamrix::sdk::createEngine(config, nullptr, code, text, length);
}

void sv_engine_destroy(SvEngine_s* engine)
{
    // The local owner deletes the handle when it goes out of scope, which runs the destructor
    // above.
    tamrix::base::UniquePtr<SvEngine_s> owned(engine);
}

SvErrorCode sv_engine_update(SvEngine_s* engine)
{
    if (engine == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    try {
        // Failures are kept on the handle rather than thrown across the C boundary. The host reads
        // them with the error getters until they are cleared or replaced.
        engine->engine->update(false);
        return SV_OK;
    } catch (...) {
        return engine->error.recordActive();
    }
}

SvConfig_s* sv_engine_getConfig(SvEngine_s* engine)
{
    // The returned configuration is the handle's own clone and lives as long as the engine does.
    return engine == nullptr ? nullptr : engine->config.get();
}

SvErrorCode sv_engine_getError(const SvEngine_s* engine)
{
    return engine == nullptr ? SV_ERROR_INVALID_ARGUMENT : engine->error.code();
}

const char* sv_engine_getErrorString(const SvEngine_s* engine)
{
    return engine == nullptr ? nullptr : engine->error.text();
}

void sv_engine_clearError(SvEngine_s* engine)
{
    if (engine != nullptr)
        engine->error.clear();
}

} // extern "C"
