/*
 * Builds one generation's spam engine from a private copy of the scan configuration that has the
 * generation's log set on it, and hands out a factory that makes adapters on that single engine.
 */
#include "sdk/GenerationEngine.h"

#include "liblog/Log.h"
#include "sdk/SvSdkProxy.h"

namespace tamrix {
namespace sorvane {
namespace sdk {

const sdkpp::Config& GenerationEngine::logging(sdkpp::Config& config, const log::Log& log)
{
    config.setLog(log);
    return config;
}

GenerationEngine::GenerationEngine(const sdkpp::Config& config, const log::Log& log)
    : m_config(config), m_engine(logging(m_config, log))
{
}

GenerationEngine::~GenerationEngine() = default;

std::function<base::UniquePtr<SdkProxy>()> GenerationEngine::proxyFactory()
{
    sdkpp::Engine& engine = m_engine;
    // The lambda captures the engine by reference. Every adapter it makes therefore depends on
    // this GenerationEngine staying alive.
    return [&engine]() { return base::UniquePtr<SdkProxy>(new SvSdkProxy(engine)); };
}

} // namespace sdk
} // namespace sorvane
} // namespace tamrix
