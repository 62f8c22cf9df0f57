// The spam engine of one generation: a copy of the generation's scan
// configuration with the generation's log set on it, and the one engine
// made from that copy, which every arbiter and reprocess worker of the
// generation scans through with an adapter of its own (proxyFactory).
// The copy lives as long as the engine, since the engine logs into it.
//
// Creation fails with the engine's SdkError (no server, no working
// directory, ...). The generation keeps the holder longer than every
// adapter made through its factory.
#pragma once

#include "libbase/UniquePtr.h"
#include "libbase/Virtual.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/Engine.h"
#include "sdk/SdkProxy.h"

#include <functional>

namespace tamrix {
namespace log {
class Log;
}
namespace sorvane {
namespace sdk {

class GenerationEngine : public base::Virtual {
public:
    GenerationEngine(const sdkpp::Config& config, const log::Log& log);
    ~GenerationEngine() override;
    GenerationEngine(const GenerationEngine&) = delete;
    GenerationEngine& operator=(const GenerationEngine&) = delete;

    sdkpp::Engine& engine() { return m_engine; }

    // Each call of the factory makes one SvSdkProxy on the engine.
    std::function<base::UniquePtr<SdkProxy>()> proxyFactory();

private:
    // Sets the log on the holder's own copy, before the engine is made.
    static const sdkpp::Config& logging(sdkpp::Config& config, const log::Log& log);

    sdkpp::Config m_config;
    sdkpp::Engine m_engine;
};

} // namespace sdk
} // namespace sorvane
} // namespace tamrix
