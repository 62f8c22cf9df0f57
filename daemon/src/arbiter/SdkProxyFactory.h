// How a worker gets its own scan adapter: the engine stays with the
// generation, and every arbiter or reprocess worker calls the factory once
// when it is built, so no two threads share an adapter's per-mail state.
#pragma once

#include "libbase/UniquePtr.h"
#include "libdebug/Exception.h"
#include "sdk/SdkProxy.h"

#include <functional>

namespace tamrix {
namespace sorvane {
namespace arbiter {

typedef std::function<base::UniquePtr<sdk::SdkProxy>()> SdkProxyFactory;

// A worker's adapter; a factory that gives none is refused here rather
// than when the first mail comes.
inline base::UniquePtr<sdk::SdkProxy> makeSdkProxy(const SdkProxyFactory& factory)
{
    base::UniquePtr<sdk::SdkProxy> proxy = factory ? factory() : base::UniquePtr<sdk::SdkProxy>();
    if (proxy.empty())
        throw debug::Exception("No scan adapter for a worker", __FILE__, __LINE__);
    return proxy;
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
