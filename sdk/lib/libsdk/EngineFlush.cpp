/*
 * Runs the engine's resource flush as a base::Task: run() does nothing but call flushResources on
 * the engine given at construction.
 */
#include "libsdk/EngineFlush.h"

#include "libengine/Engine.h"

namespace tamrix {
namespace sdk {

EngineFlush::EngineFlush(engine::Engine& engine) : m_engine(engine) {}

EngineFlush::~EngineFlush() = default;

void EngineFlush::run()
{
    m_engine.flushResources();
}

} // namespace sdk
} // namespace tamrix
