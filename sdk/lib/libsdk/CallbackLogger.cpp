/*
 * Forwards the engine's log messages to the host's log callback, passing the level as its number
 * along with the host's context; the sink accepts every level from debug to emergency.
 */
#include "libsdk/CallbackLogger.h"

#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "liblog/SinkConfig.h"

namespace tamrix {
namespace sdk {

CallbackLogger::CallbackLogger() : CallbackLogger(nullptr, nullptr) {}

CallbackLogger::CallbackLogger(SvLogCallback callback, void* context)
    : log::Sink(log::SinkConfig(log::Range(log::levels::DEBUG, log::levels::EMERGENCY))),
      m_callback(callback),
      m_context(context)
{
}

CallbackLogger::~CallbackLogger() = default;

void CallbackLogger::check()
{
    if (m_callback == nullptr)
        throw debug::Exception("callback unset", __FILE__, __LINE__);
}

void CallbackLogger::write(log::levels::Level level, const std::string& text)
{
    // A logger made without a callback drops messages silently, and only check() reports that no
    // callback is set.
    if (m_callback == nullptr)
        return;
    // A level outside the sink's range is a failed check rather than being cast to an SvLogLevel.
    if (level < log::levels::DEBUG || level > log::levels::EMERGENCY)
        TAMRIX_FAIL("invalid log level");
    m_callback(m_context, static_cast<SvLogLevel>(level), text.c_str());
}

} // namespace sdk
} // namespace tamrix
