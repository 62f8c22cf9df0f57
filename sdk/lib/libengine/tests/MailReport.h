// One mail through the engine's content analysis as a scan runs it, with
// nothing sent: parsed by the MIME library (every level it splits),
// converted by every converter down to the scan's depth limit, its mail
// variables gathered and its report request built; the converter results
// are deleted on every path out. Shared by the fuzz target and the hostile
// mail test. An engine over the in-memory client, in a working directory
// of its own, serves every run of the process.
#pragma once

#include "libbase/tests/TempDir.h"
#include "libconverter/ConverterFactory.h"
#include "libengine/Engine.h"
#include "libengine/EngineConfig.h"
#include "libengine/MemoryDatabaseClient.h"
#include "libengine/ScanRequest.h"
#include "liblinks/LinkExtractorSet.h"
#include "liblinks/LinkStore.h"
#include "liblog/Log.h"
#include "libmime/Email.h"
#include "libmime/MemoryStore.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsdkbase/MemoryManager.h"
#include "libsvproto/ReportRequest.h"

#include <string>

namespace tamrix {
namespace engine_test {

class MailReport {
public:
    static MailReport& instance()
    {
        static MailReport report;
        return report;
    }

    // False when the MIME library refuses the mail; failures of the scan
    // (debug::Exception, std::bad_alloc) pass through.
    bool run(const std::string& text, svproto::ReportRequest& report)
    {
        mime::Email email;
        try {
            email.parse(base::SharedPtr<mime::Store>(new mime::MemoryStore(text.data(), text.size())),
                        mime::allParserFlags(), mime::Entity::UNLIMITED_DEPTH);
        } catch (const debug::Exception&) {
            return false;
        }
        base::UniquePtr<converter::ConverterResult> rootResult(new converter::ConverterResult(converter::CONVERTER_MIME));
        converter::ResultTree tree(rootResult.get());
        rootResult.release();
        try {
            std::uint32_t counter = 0;
            m_engine.prepareConverterData(email, tree.root(), counter, m_manager, m_variables);
            const converter::ConverterFactory factory(m_extractors, m_variables, m_manager, false, false);
            m_engine.runConverters(factory, tree.root(), engine::Engine::Features(),
                                   static_cast<unsigned int>(m_variables.get(sdkbase::DYNAMIC_MAX_SCAN_RECURSION_DEPTH)));
            engine::ScanRequest request;
            request.mailSize = text.size();
            request.memoryManager = &m_manager;
            const converter::ResultNode* displayNode = nullptr;
            m_engine.finalizeConverterData(tree, request, displayNode);
            m_engine.constructReportRequest(report, email, tree, displayNode, m_extractors, request, true);
        } catch (...) {
            m_engine.cleanupConverterData(tree.root());
            throw;
        }
        m_engine.cleanupConverterData(tree.root());
        return true;
    }

private:
    MailReport()
        : m_config(settings(m_work.path())), m_engine(m_client, m_config, log::Log()), m_extractors(m_store, m_variables)
    {
    }

    static engine::EngineConfig settings(const std::string& directory)
    {
        engine::EngineConfig config;
        config.workDirectory = io::Path(directory);
        return config;
    }

    base::test::TempDir m_work;
    engine::MemoryDatabaseClient m_client;
    const engine::EngineConfig m_config;
    engine::Engine m_engine;
    const sdkbase::DynamicVariableContainer m_variables;
    const links::LinkStore m_store;
    const links::LinkExtractorSet m_extractors;
    sdkbase::MemoryManager m_manager;
};

} // namespace engine_test
} // namespace tamrix
