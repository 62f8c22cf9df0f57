// What a request handle holds: its engine (not owned), the error state, the
// engine's scan request, the host's contexts and texts, and the results of
// the last scan. The recipient texts are the host's own texts copied with
// malloc, the result array ends in a null entry. One thread at a time.
//
// rebuildResults replaces the result handles by copies of the engine scan
// request's results: the last step of a scan, and the way tests put
// results in without scanning.
#pragma once

#include "libbase/UniquePtr.h"
#include "libengine/ScanRequest.h"
#include "libsdk/ErrorState.h"
#include "libsdk/ResultHandle.h"
#include "libsdk/sorvane_sdk.h"

#include <string>
#include <vector>

struct SvRequest_s {
    explicit SvRequest_s(SvEngine_s* engine);
    ~SvRequest_s();
    SvRequest_s(const SvRequest_s&) = delete;
    SvRequest_s& operator=(const SvRequest_s&) = delete;

    // Back to the state of a new request, contexts included.
    void reset() noexcept;
    void freeRcptTexts() noexcept;
    void rebuildResults();

    SvEngine_s* const engine;
    tamrix::sdk::ErrorState error;
    tamrix::engine::ScanRequest scanRequest;
    bool featuresSet;
    void* memoryContext;
    void* logContext;
    std::string scanId;
    std::string mailFrom;
    // Each a malloc'ed copy; ended by a null entry.
    std::vector<char*> rcptTexts;
    std::vector<tamrix::base::UniquePtr<SvResult_s>> results;
    // What sv_request_getResults hands out: results, then a null entry.
    std::vector<SvResult_s*> resultArray;
    // Shared by the composite id and the mailing id.
    std::string idBuffer;
    std::string virusName;
};
