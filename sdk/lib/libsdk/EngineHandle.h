// What an engine handle holds: its error state, its own copy of the
// configuration, the collaborators of the engine (socket factory, resolver,
// SOCKS proxy, log), the engine with its fork task and, in the use-proxy
// mode, the proxy child and the process that made it. The destructor kills
// and reaps the proxy child first (only in that process: elsewhere the
// child is not ours to stop); then members go in the reverse order of
// their declaration, the fork task first.
//
// createEngine is the creation behind sv_engine_create; given a database
// client it builds the engine over that client instead of a pool of the
// configured servers (the in-memory classification for tests and fuzzing;
// the client must outlive the engine).
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libsdk/ConfigHandle.h"
#include "libsdk/ErrorState.h"
#include "libsdk/sorvane_sdk.h"

#include <cstdint>

namespace tamrix {
namespace base {
class Process;
} // namespace base
namespace engine {
class DatabaseClient;
class Engine;
} // namespace engine
namespace log {
class Log;
} // namespace log
namespace net {
class Resolver;
class SocketFactory;
class SocksProxy;
} // namespace net
namespace sdk {
class EngineFlush;
} // namespace sdk
} // namespace tamrix

struct SvEngine_s {
    SvEngine_s();
    ~SvEngine_s();
    SvEngine_s(const SvEngine_s&) = delete;
    SvEngine_s& operator=(const SvEngine_s&) = delete;

    tamrix::sdk::ErrorState error;
    tamrix::base::UniquePtr<SvConfig_s> config;
    tamrix::base::UniquePtr<tamrix::net::SocketFactory> socketFactory;
    tamrix::base::UniquePtr<tamrix::net::Resolver> resolver;
    tamrix::base::UniquePtr<tamrix::net::SocksProxy> socksProxy;
    tamrix::base::UniquePtr<tamrix::log::Log> log;
    tamrix::base::UniquePtr<tamrix::engine::Engine> engine;
    tamrix::base::UniquePtr<tamrix::sdk::EngineFlush> flush;
    tamrix::base::SharedPtr<tamrix::base::Process> proxyChild;
    std::uint32_t proxyCreator = 0;
};

namespace tamrix {
namespace sdk {

SvEngine_s* createEngine(const SvConfig_s* config, engine::DatabaseClient* client, SvErrorCode* code, char* text,
                         std::uint32_t length);

} // namespace sdk
} // namespace tamrix
