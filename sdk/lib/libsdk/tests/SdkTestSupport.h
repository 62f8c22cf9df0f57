// Helpers of the C interface's tests: a configuration that makes an engine
// (product, working directory, one server), an engine over the in-memory
// classification, the log lines a host's callback receives, results put
// straight into a request, and a GTUBE mail.
#pragma once

#include "libbase/tests/TempDir.h"
#include "libengine/MemoryDatabaseClient.h"
#include "libengine/ScanResult.h"
#include "libsdk/ConfigHandle.h"
#include "libsdk/Conversions.h"
#include "libsdk/EngineHandle.h"
#include "libsdk/RequestHandle.h"
#include "libsdk/sorvane_sdk.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tamrix {
namespace sdk_test {

struct LoggedLine {
    void* context;
    SvLogLevel level;
    std::string text;
};

// A host's log: the callback and its context.
class HostLog {
public:
    static void callback(void* context, SvLogLevel level, const char* text)
    {
        auto* log = static_cast<HostLog*>(context);
        std::lock_guard<std::mutex> guard(log->m_mutex);
        log->m_lines.push_back({context, level, text});
    }

    void install(SvConfig_s* config)
    {
        sv_config_setLogCallback(config, &HostLog::callback);
        sv_config_setLogContext(config, this);
    }

    std::vector<LoggedLine> lines()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<LoggedLine> m_lines;
};

// A mail with the GTUBE string: spam whenever GTUBE is enabled.
const std::string GTUBE_MAIL = "From: alice@example.com\r\nTo: bob@example.org\r\nSubject: test\r\n\r\n"
                               "Test mail\r\nXJS*C4JDBQADN1.NSBN3*2IDNEN*GTUBE-STANDARD-ANTI-UBE-TEST-EMAIL*C.34X\r\n";

// Product "Test Host", the directory, and one server at the port.
inline SvConfig_s* usableConfig(const std::string& directory, std::uint16_t port)
{
    SvConfig_s* config = sv_config_create();
    sv_config_clearSvdbs(config);
    sv_config_setProductString(config, "Test Host");
    sv_config_setWorkDirectory(config, directory.c_str());
    sv_config_addSvdb(config, "127.0.0.1", port, 10);
    return config;
}

// An engine over the in-memory classification, and one request of it.
class MemoryEngine {
public:
    explicit MemoryEngine(const char* prefix = "tamrix-sdk") : dir(prefix)
    {
        SvConfig_s* config = usableConfig(dir.path(), 1);
        engine = sdk::createEngine(config, &client, &code, text, sizeof text);
        sv_config_destroy(config);
        request = engine != nullptr ? sv_request_create(engine) : nullptr;
    }
    ~MemoryEngine()
    {
        sv_request_destroy(request);
        sv_engine_destroy(engine);
    }
    MemoryEngine(const MemoryEngine&) = delete;
    MemoryEngine& operator=(const MemoryEngine&) = delete;

    // The results as if a scan with that unique id had found them.
    void putResults(const std::string& uniqueId, const std::vector<engine::ScanResult>& results)
    {
        request->scanRequest.uniqueId = uniqueId;
        request->scanRequest.results = results;
        request->rebuildResults();
    }

    base::test::TempDir dir;
    engine::MemoryDatabaseClient client;
    SvErrorCode code = 0;
    char text[256] = {};
    SvEngine_s* engine = nullptr;
    SvRequest_s* request = nullptr;
};

inline engine::ScanResult result(std::uint32_t features, base::mailtypes::MajorType major,
                                 base::mailtypes::MinorType minor, std::int32_t reason,
                                 const std::string& detail = std::string(), std::uint64_t counter = 0)
{
    engine::ScanResult r;
    r.features = sdk::scanFeatureToInternal(features);
    r.type = base::MailType(major, minor);
    r.reasonId = reason;
    r.detail = detail;
    r.counter = counter;
    return r;
}

} // namespace sdk_test
} // namespace tamrix
