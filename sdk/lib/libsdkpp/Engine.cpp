#include "libsdkpp/Engine.h"

#include "libdebug/Assert.h"
#include "libengine/Engine.h"
#include "libsdk/EngineHandle.h"
#include "libsdk/ErrorState.h"
#include "libsdk/sorvane_sdk.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/ConfigImplementation.h"
#include "libsdkpp/Fail.h"
#include "libsdkpp/SdkError.h"

#include <cstdint>
#include <string>
#include <utility>

namespace tamrix {
namespace sdkpp {

namespace {

// What the engine may write about a failed creation.
constexpr std::uint32_t ENGINE_ERROR_TEXT_SIZE = 256;

struct DestroyEngineHandle {
    void operator()(SvEngine_s* engine) const { sv_engine_destroy(engine); }
};

base::SharedPtr<SvEngine_s> createdEngine(const SvConfig_s* config, engine::DatabaseClient* client)
{
    TAMRIX_ASSERT(config != 0);
    SvErrorCode code = SV_OK;
    char text[ENGINE_ERROR_TEXT_SIZE] = {};
    SvEngine_s* created = client != nullptr ? sdk::createEngine(config, client, &code, text, sizeof text)
                                            : sv_engine_create(config, &code, text, sizeof text);
    if (created == nullptr)
        throw SdkError(text, __FILE__, __LINE__);
    return base::SharedPtr<SvEngine_s>(
        created, base::make_counter_from_dtor(base::make_destructor(created, DestroyEngineHandle())));
}

} // namespace

struct Engine::Implementation {
    explicit Implementation(base::SharedPtr<SvEngine_s> created)
        : engine(std::move(created)),
          config(Config::Implementation::viewing(sv_engine_getConfig(engine.get())))
    {
    }

    base::SharedPtr<SvEngine_s> engine;
    Config config;
};

Engine::Engine(const Config& config)
    : m_implementation(new Implementation(createdEngine(config.handle(), nullptr)))
{
}

Engine::Engine(const Config& config, engine::DatabaseClient& client)
    : m_implementation(new Implementation(createdEngine(config.handle(), &client)))
{
}

Engine::~Engine() = default;

// What sv_engine_update does, but the failure comes straight from this
// call: the engine's error state is shared by every thread that updates
// or creates requests, and its text may change while another reads it.
void Engine::update()
{
    try {
        m_implementation->engine->engine->update(false);
    } catch (...) {
        std::string text;
        const SvErrorCode code = sdk::activeFailure(text);
        fail(code, text.c_str(), __FILE__, __LINE__);
    }
}

const Config& Engine::config() const
{
    return m_implementation->config;
}

const base::SharedPtr<SvEngine_s>& Engine::handle() const
{
    return m_implementation->engine;
}

} // namespace sdkpp
} // namespace tamrix
