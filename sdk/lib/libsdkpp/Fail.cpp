/*
 * Throws the SdkError subclass that matches a C interface error code, tagged with the caller's
 * file and line. The three handle overloads fetch the code and text kept by a configuration,
 * engine or request and hand them to the code form, so all four share one mapping.
 */
#include "libsdkpp/Fail.h"

#include "libsdkpp/AlreadyScannedError.h"
#include "libsdkpp/AlreadySetError.h"
#include "libsdkpp/FileNotFoundError.h"
#include "libsdkpp/GenericError.h"
#include "libsdkpp/InvalidArgumentError.h"
#include "libsdkpp/InvalidConfigurationError.h"
#include "libsdkpp/NotConfiguredError.h"
#include "libsdkpp/NotSupportedError.h"
#include "libsdkpp/OpenFailedError.h"
#include "libsdkpp/OutOfMemoryError.h"
#include "libsdkpp/SdkError.h"

#include <string>

namespace tamrix {
namespace sdkpp {

namespace {

const char* const UNKNOWN_SDK_ERROR = "unknown error";

} // namespace

void fail(SvErrorCode code, const char* message, const char* file, unsigned int line)
{
    // A null message is replaced before any throw, so every exception carries some text.
    const std::string text = message != nullptr ? message : UNKNOWN_SDK_ERROR;
    switch (code) {
    case SV_ERROR_OUT_OF_MEMORY:
        throw OutOfMemoryError(text, file, line);
    case SV_ERROR_NOT_CONFIGURED:
        throw NotConfiguredError(text, file, line);
    case SV_ERROR_ALREADY_SET:
        throw AlreadySetError(text, file, line);
    case SV_ERROR_ALREADY_SCANNED:
        throw AlreadyScannedError(text, file, line);
    case SV_ERROR_OPEN_FAILED:
        throw OpenFailedError(text, file, line);
    case SV_ERROR_NOT_SUPPORTED:
        throw NotSupportedError(text, file, line);
    case SV_ERROR_GENERIC:
        throw GenericError(text, file, line);
    case SV_ERROR_FILE_NOT_FOUND:
        throw FileNotFoundError(text, file, line);
    case SV_ERROR_INVALID_ARGUMENT:
        throw InvalidArgumentError(text, file, line);
    case SV_ERROR_INVALID_CONFIGURATION:
        throw InvalidConfigurationError(text, file, line);
    // Codes with no case, SV_OK among them, still throw, as the base SdkError.
    default:
        throw SdkError(text, file, line);
    }
}

// The code is read before the text; neither call is followed by anything that resets the handle's
// error state.
void fail(const SvConfig_s* config, const char* file, unsigned int line)
{
    fail(sv_config_getError(config), sv_config_getErrorString(config), file, line);
}

void fail(const SvEngine_s* engine, const char* file, unsigned int line)
{
    fail(sv_engine_getError(engine), sv_engine_getErrorString(engine), file, line);
}

void fail(const SvRequest_s* request, const char* file, unsigned int line)
{
    fail(sv_request_getError(request), sv_request_getErrorString(request), file, line);
}

} // namespace sdkpp
} // namespace tamrix
