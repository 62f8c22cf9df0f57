// The scan of one mail from end to end, and the mail's unique id. A scan
// takes one snapshot of the downloaded data and reads only that, so an
// update that runs meanwhile changes nothing of it; it owns its converter
// tree, report and answer, all released however it ends. Content analysis
// (converters, the database's answer, QRL rules, local checks, GTUBE) runs
// only for the spam feature and a mail within DYNAMIC_MAX_MAIL_SIZE; the
// virus scan, the statistics of a new id and the filter run either way.
#include "libengine/Engine.h"

#include "libbase/Binding.h"
#include "libbase/Regex.h"
#include "libbase/Timestamp.h"
#include "libbase/posix/Process.h"
#include "libconverter/ConverterFactory.h"
#include "libconverter/ConverterResult.h"
#include "libdebug/Assert.h"
#include "libengine/DatabaseClient.h"
#include "libengine/DynamicData.h"
#include "libengine/Logging.h"
#include "libengine/ScanRequest.h"
#include "libmime/Email.h"
#include "libqrl/EntityRegexMatch.h"
#include "libqrl/RuleSet.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/ReportResponse.h"
#include "libthread/Locked.h"

#include <algorithm>
#include <cstdio>

namespace tamrix {
namespace engine {

namespace {

// The published GTUBE test string as a pattern, compiled once; copies
// share the compiled form and may match at the same time.
const base::Regex GTUBE_REGEX("XJS\\*C4JDBQADN1\\.NSBN3\\*2IDNEN\\*GTUBE-STANDARD-ANTI-UBE-TEST-EMAIL\\*C.34X");
const std::uint64_t GTUBE_WINDOW = 4096;
const std::int32_t REASON_GTUBE = 18;
const std::string GTUBE_DETAIL = "GTUBE";

// The converter-result tree of one scan; its results are deleted with it,
// however the scan ends.
class ScanTree {
public:
    explicit ScanTree(const Engine& engine)
        : m_engine(engine), m_tree(new converter::ConverterResult(converter::CONVERTER_MIME))
    {
    }
    ~ScanTree() { m_engine.cleanupConverterData(m_tree.root()); }
    ScanTree(const ScanTree&) = delete;
    ScanTree& operator=(const ScanTree&) = delete;

    converter::ResultTree& tree() { return m_tree; }

private:
    const Engine& m_engine;
    converter::ResultTree m_tree;
};

} // namespace

void Engine::scanEmail(const mime::Email* email, ScanRequest* request, const std::string& id) const
{
    if (email == nullptr)
        debug::fail(__FILE__, __LINE__, "email != 0");
    if (request == nullptr)
        debug::fail(__FILE__, __LINE__, "request != 0");
    if (request->memoryManager == nullptr)
        debug::fail(__FILE__, __LINE__, "request->memoryManager != 0");

    const DynamicData::Data snapshot = m_dynamicData->data();
    const sdkbase::DynamicVariableContainer& variables = *snapshot.variables;
    Simcodes simcodes;

    const bool idGenerated = id.empty();
    request->uniqueId = idGenerated ? generateUniqueId() : id;

    // Read with its default like every other tuning variable: without a
    // limit every mail would be converted until the database sends one.
    const bool withinSize =
        request->mailSize <= static_cast<std::uint64_t>(std::max<std::int64_t>(
                                 variables.get(sdkbase::DYNAMIC_MAX_MAIL_SIZE), 0));
    if (request->features.isSet(sdkbase::types::SCAN_FEATURE_SPAM) && withinSize) {
        ScanTree scanTree(*this);
        converter::ResultTree& tree = scanTree.tree();
        std::uint32_t counter = 0;
        prepareConverterData(*email, tree.root(), counter, *request->memoryManager, variables);
        const converter::ConverterFactory factory(*snapshot.linkExtractors, variables, *request->memoryManager,
                                                  m_config.htmlConverterFlag, m_config.plainTextConverterFlag);
        const std::int64_t depth = variables.get(sdkbase::DYNAMIC_MAX_SCAN_RECURSION_DEPTH);
        runConverters(factory, tree.root(), request->features,
                      static_cast<unsigned int>(std::max<std::int64_t>(depth, 0)));
        const converter::ResultNode* displayNode = nullptr;
        finalizeConverterData(tree, *request, displayNode);

        svproto::ReportRequest report;
        svproto::ReportResponse answer;
        constructReportRequest(report, *email, tree, displayNode, *snapshot.linkExtractors, *request, idGenerated);
        m_client->report(report, answer);
        constructScanResults(request->results, simcodes, request->partAnswerIds, tree, displayNode, answer,
                             variables);
        request->answerId = answer.mailId;

        if (!hasResultWithFeatures(request->results, Features(sdkbase::types::SCAN_FEATURE_SPAM),
                                   base::BitFlags<base::mailtypes::MajorType, 32>(base::mailtypes::MAJOR_SPAM),
                                   ~base::BitFlags<base::mailtypes::MinorType, 32>()))
            runQrl(*snapshot.rules, tree, request->results);
        checkForCleanSubCategories(tree, *email, variables, request->results);
        checkForCleanBounce(tree, request->mailFrom, request->results);
        checkForDangerousAttachments(tree, request->results);
        checkForDangerousIframe(tree, request->results);
        checkForDangerousOutbreak(tree, simcodes, variables, base::Timestamp::now(), request->results);

        if (m_config.enableGtube) {
            try {
                const qrl::EntityRegexMatch gtube(GTUBE_REGEX, 0, GTUBE_WINDOW);
                if (gtube.compute(tree)) {
                    ScanResult result;
                    result.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
                    result.type = base::MailType(base::mailtypes::MAJOR_SPAM, base::mailtypes::MINOR_NORMAL);
                    result.reasonId = REASON_GTUBE;
                    result.detail = GTUBE_DETAIL;
                    request->results.push_back(result);
                }
            } catch (const debug::Exception& failure) {
                m_log << (LOG_GTUBE_FAILED % base::Binding(log::VAR_MESSAGE, failure.message()));
            } catch (...) {
            }
        }
    }

    if (virusScanRequired(*request)) {
        std::uint32_t counter = 0;
        virusScan(request->results, *email, counter, variables);
    }
    if (idGenerated)
        reportStatistics(*request, simcodes);
    fixAndFilterScanResults(request->features, request->results);
}

std::string Engine::generateUniqueId() const
{
    const std::string prefix = m_config.idPrefix.empty() ? std::string() : m_config.idPrefix + "/";
    char id[32];
    {
        const thread::Locked locked(m_mutex);
        const std::uint32_t random = m_random.get();
        const std::uint32_t pid = base::Process::self().pid();
        const auto now = static_cast<std::uint32_t>(base::Timestamp::now().seconds());
        std::snprintf(id, sizeof id, "%u-%08X-%08X", static_cast<unsigned int>(now), static_cast<unsigned int>(pid),
                      static_cast<unsigned int>(random));
    }
    return prefix + id;
}

} // namespace engine
} // namespace tamrix
