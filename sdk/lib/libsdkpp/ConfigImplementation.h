// What a Config holds: the C configuration it owns (none when it only views
// the one an engine owns), its own copy of the log, whose address the
// engine gets as its log context, and the handle every read goes through.
// The log copy goes before the owned handle.
#pragma once

#include "libbase/UniquePtr.h"
#include "libsdk/sorvane_sdk.h"
#include "liblog/Log.h"
#include "libsdkpp/Config.h"

namespace tamrix {
namespace sdkpp {

struct Config::Implementation {
    // Owns the configuration and reads through it; a null one fails with
    // SdkError "Out of memory".
    static base::UniquePtr<Implementation> owning(SvConfig_s* config);
    // Reads through a configuration owned elsewhere, which must not be null.
    static base::UniquePtr<Implementation> viewing(const SvConfig_s* config);

    Implementation();
    Implementation(const Implementation&) = delete;
    Implementation& operator=(const Implementation&) = delete;

    base::UniquePtr<SvConfig_s> owned;
    log::Log log;
    const SvConfig_s* read;
};

} // namespace sdkpp
} // namespace tamrix
