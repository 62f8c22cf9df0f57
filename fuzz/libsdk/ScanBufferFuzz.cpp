// Fuzz target for the scan of a buffer through the C interface: the input
// is a whole mail as a host hands it over (an envelope line or not, any
// MIME structure), scanned by one engine over the in-memory classification.
// Whatever the bytes, the call returns a code with a text and never fails
// otherwise; after a success the getters answer within their ranges.
//
//   build-fuzz/fuzz/ScanBufferFuzz -max_len=1048576 -rss_limit_mb=1024 -timeout=10
//       fuzz/libsdk/corpus/ScanBufferFuzz
#include "libengine/MemoryDatabaseClient.h"
#include "libsdk/ConfigHandle.h"
#include "libsdk/EngineHandle.h"
#include "libsdk/sorvane_sdk.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace tamrix;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// One engine for the whole run, in a directory of its own.
SvEngine_s* fuzzEngine()
{
    static engine::MemoryDatabaseClient client;
    static SvEngine_s* const engine = [] {
        char directory[] = "/tmp/tamrix-sdk-fuzz-XXXXXX";
        require(::mkdtemp(directory) != nullptr);
        SvConfig_s* config = sv_config_create();
        sv_config_clearSvdbs(config);
        sv_config_setProductString(config, "fuzz");
        sv_config_setWorkDirectory(config, directory);
        sv_config_addSvdb(config, "127.0.0.1", 1, 10);
        SvEngine_s* made = sdk::createEngine(config, &client, nullptr, nullptr, 0);
        sv_config_destroy(config);
        require(made != nullptr);
        return made;
    }();
    return engine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SvRequest_s* request = sv_request_create(fuzzEngine());
    require(request != nullptr);
    // A null pointer would be refused before the scan; an empty input still
    // scans an empty mail.
    const SvErrorCode code = sv_request_scanBuffer(request, size == 0 ? static_cast<const void*>("") : data, size);
    if (code == SV_OK) {
        require(std::strlen(sv_request_getUniqueID(request)) > 0);
        require(sv_request_getMajorType(request) <= SV_MAJOR_DANGEROUS);
        require(sv_request_getSuspectCounter(request) >= 1 && sv_request_getSuspectCounter(request) <= 9);
        require(sv_request_getSorvaneID(request) != nullptr && sv_request_getMailingID(request) != nullptr);
        require(std::strpbrk(sv_request_getVirusName(request), "\r\n") == nullptr);
    } else {
        require(code == SV_ERROR_OUT_OF_MEMORY || code == SV_ERROR_GENERIC);
        require(sv_request_getError(request) == code && *sv_request_getErrorString(request) != '\0');
    }
    sv_request_destroy(request);
    return 0;
}
