// The noc reports of the C interface: a scanned request's frozen mail
// announced to the classification database or withdrawn, through the
// engine's server pool. Failures, a reason the engine does not know among
// them, are recorded on the request.
#include "libsdk/RequestHandle.h"

#include "libengine/Engine.h"
#include "libsdk/EngineHandle.h"
#include "libsdkbase/Types.h"

#include <cstdint>
#include <limits>

extern "C" {

SvErrorCode sv_request_nocInsert(SvRequest_s* request, uint32_t reason, const char* text)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    try {
        // A number past the enumeration's range reaches the engine as -1,
        // which it refuses like any other reason it does not know.
        const std::int32_t value = reason > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
                                       ? -1
                                       : static_cast<std::int32_t>(reason);
        request->engine->engine->nocInsert(request->scanRequest,
                                           static_cast<tamrix::sdkbase::types::FreezingReason>(value),
                                           text == nullptr ? std::string() : std::string(text));
        return SV_OK;
    } catch (...) {
        return request->error.recordActive();
    }
}

SvErrorCode sv_request_nocRemove(SvRequest_s* request)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    try {
        request->engine->engine->nocRemove(request->scanRequest);
        return SV_OK;
    } catch (...) {
        return request->error.recordActive();
    }
}

} // extern "C"
