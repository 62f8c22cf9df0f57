// Fuzz target for the whole scan of one mail over a database that answers
// nothing: content analysis, the local checks (ZIP members read from the
// dumped part among them) and GTUBE, the result filter. A mail is anyone's
// to write. The scan may end on a failure it reports (debug::Exception),
// never on a broken assertion or a crash, and it leaves no dumped part in
// the working directory, whichever way it ends.
#include "libbase/tests/TempDir.h"
#include "libdebug/Exception.h"
#include "libengine/DatabaseClient.h"
#include "libengine/Engine.h"
#include "libengine/EngineConfig.h"
#include "libengine/ScanRequest.h"
#include "liblog/Log.h"
#include "libmime/Email.h"
#include "libmime/MemoryStore.h"
#include "libsdkbase/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <new>

using namespace tamrix;

namespace {

// Empty answers, nothing kept: a fuzzing run makes millions of requests.
class SilentDatabase : public engine::DatabaseClient {
public:
    void report(const svproto::ReportRequest&, svproto::ReportResponse&) override {}
    void fetchUpdate(const svproto::UpdateRequest&, svproto::UpdateResponse&) override {}
    void nocReport(const svproto::NocRequest&, svproto::NocResponse&) override {}
    void flush() override {}
};

class ScanKit {
public:
    static ScanKit& instance()
    {
        static ScanKit kit;
        return kit;
    }

    void run(const std::string& text)
    {
        mime::Email email;
        try {
            email.parse(base::SharedPtr<mime::Store>(new mime::MemoryStore(text.data(), text.size())),
                        mime::allParserFlags(), mime::Entity::UNLIMITED_DEPTH);
        } catch (const debug::Exception&) {
            return;
        }
        engine::ScanRequest request;
        request.memoryManager = &m_manager;
        request.mailSize = text.size();
        request.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
        request.features.set(sdkbase::types::SCAN_FEATURE_OUTBREAK);
        m_engine.scanEmail(&email, &request, std::string());
    }

    bool dumpedPartsLeft() const
    {
        bool found = false;
        if (DIR* listing = ::opendir(m_work.path().c_str())) {
            while (const dirent* entry = ::readdir(listing))
                found = found || std::strncmp(entry->d_name, "entity-", 7) == 0;
            ::closedir(listing);
        }
        return found;
    }

private:
    ScanKit() : m_config(settings(m_work.path())), m_engine(m_database, m_config, log::Log()) {}

    static engine::EngineConfig settings(const std::string& directory)
    {
        engine::EngineConfig config;
        config.workDirectory = io::Path(directory);
        config.dangerousExtensions = {".exe", ".zip"};
        config.enableGtube = true;
        config.antivir.enabled = false;
        return config;
    }

    base::test::TempDir m_work;
    SilentDatabase m_database;
    const engine::EngineConfig m_config;
    engine::Engine m_engine;
    sdkbase::MemoryManager m_manager;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ScanKit& kit = ScanKit::instance();
    try {
        kit.run(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const debug::AssertionFailed&) {
        __builtin_trap();
    } catch (const debug::Exception&) {
    } catch (const std::bad_alloc&) {
    }
    if (kit.dumpedPartsLeft())
        __builtin_trap();
    return 0;
}
