// The spam engine made from a configuration: one C engine shared by every
// request made on it, which lives until the Engine and all those requests
// are gone. Its configuration is the copy the engine made at creation, read
// only, so it shows what the engine runs with.
//
// Creation fails with SdkError and the engine's text (no server, no working
// directory, ...) and leaves nothing behind. update() refreshes the
// engine's downloaded data when that is due and throws the SdkError
// subclass of its failure; several threads may update and scan at once.
//
// The second constructor classifies through the given client instead of
// the configured servers: the in-memory classification of tests and
// benchmarks. The client must outlive the engine and its requests.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"

struct SvEngine_s;

namespace tamrix {
namespace engine {
class DatabaseClient;
}
namespace sdkpp {

class Config;
class Request;

class Engine {
public:
    explicit Engine(const Config& config);
    Engine(const Config& config, engine::DatabaseClient& client);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void update();
    const Config& config() const;

private:
    friend class Request;
    struct Implementation;

    const base::SharedPtr<SvEngine_s>& handle() const;

    base::UniquePtr<Implementation> m_implementation;
};

} // namespace sdkpp
} // namespace tamrix
