// The log sink that hands every message of the engine to the host's log
// callback with its level (0 debug to 7 emergency, the same numbers) and
// the host's context. Without a callback it writes nothing and check()
// fails. No lock: the host's callback is called on every thread that logs.
#pragma once

#include "liblog/Sink.h"
#include "libsdk/sorvane_sdk.h"

namespace tamrix {
namespace sdk {

class CallbackLogger : public log::Sink {
public:
    CallbackLogger();
    CallbackLogger(SvLogCallback callback, void* context);
    ~CallbackLogger() override;

    void setCallback(SvLogCallback callback) { m_callback = callback; }
    void setContext(void* context) { m_context = context; }
    void* getContext() const { return m_context; }

    // log::Sink
    // debug::Exception "callback unset" without a callback.
    void check() override;
    void write(log::levels::Level level, const std::string& text) override;

private:
    SvLogCallback m_callback;
    void* m_context;
};

} // namespace sdk
} // namespace tamrix
