// The engine's scan results: the choice of the best one, the database's
// answer to a report turned into results (one record after the other, the
// mail's own first), the sender rules that come with the answer, and the
// final filter by the features the caller wanted. A verdict on a record is
// any mail type other than blocked; sender rules speak only when no record
// gave one.
#include "libengine/Engine.h"

#include "libbase/Binding.h"
#include "libconverter/ConverterResult.h"
#include "libengine/Logging.h"
#include "libmime/Entity.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsdkbase/QrlVariables.h"
#include "libsender/RuleFactory.h"
#include "libsender/RuleSet.h"
#include "libsvproto/MailType.h"
#include "libsvproto/ReportResponse.h"

#include <algorithm>

namespace tamrix {
namespace engine {

namespace {

using base::mailtypes::MajorType;
using base::mailtypes::MinorType;

// The database's clean and blocked codes, compared with whole state values: a clean structure
// state adds nothing, and a blocked state never counts as a verdict.
const std::uint32_t SVPROTO_STATE_CLEAN = svproto::MAILTYPE_CLEAN;
const std::uint32_t SVPROTO_STATE_BLOCKED = svproto::MAILTYPE_BLOCKED;

// True when every feature set in features is also set in mask, so a result without features passes
// any mask. Example: {spam} within {spam, virus} passes, {spam, outbreak} within {spam} fails.
bool featuresWithin(const Engine::Features& features, const Engine::Features& mask)
{
    return (features & ~mask).empty();
}

// Every result built here starts as a spam-feature result of the given part; the virus case below
// replaces the features.
ScanResult newResult(const std::string& mimeId)
{
    ScanResult result;
    result.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
    result.mimeId = mimeId;
    return result;
}

ScanResult typedResult(const std::string& mimeId, const base::MailType& type, ScanReason reason,
                       std::uint64_t counter, const std::string& detail)
{
    ScanResult result = newResult(mimeId);
    result.type = type;
    result.reasonId = reason;
    result.counter = counter;
    result.detail = detail;
    return result;
}

// Results of one answer record: the mail's own or a nested part's.
class RecordResults {
public:
    // An empty nestedRequestId marks the mail's own record; a part's id becomes the mimeId of its
    // results and the key of its simcode and answer id.
    RecordResults(const svproto::ReportResponseData& record, const log::Log& log, Engine::Results& results,
                  Engine::Results& nested)
        : m_id(record.nestedRequestId), m_log(log), m_results(results), m_nested(nested)
    {
    }

    void add(const ScanResult& result) { m_results.push_back(result); }
    // A mail-level result goes to results only; a part's result also goes to nested, which later
    // decides the attachment simcode state.
    void addToBoth(const ScanResult& result)
    {
        m_results.push_back(result);
        if (!m_id.empty())
            m_nested.push_back(result);
    }
    // Only nested: a part's clean simcode finding stays out of the mail's results.
    void addNested(const ScanResult& result) { m_nested.push_back(result); }
    const std::string& id() const { return m_id; }
    // A structure finding belongs to the mail: in a part's record it is a
    // fault of the server, which must not end the scan.
    bool structureAllowed(const char* what) const
    {
        if (m_id.empty())
            return true;
        // Example: what "structure verdict" in part "2" logs "structure verdict in part 2".
        m_log << (LOG_NESTED_STRUCTURE_IGNORED % base::Binding(log::VAR_MESSAGE, std::string(what) + " in part " + m_id));
        return false;
    }

private:
    const std::string m_id;
    const log::Log& m_log;
    Engine::Results& m_results;
    Engine::Results& m_nested;
};

// Turns one OK record into results and returns whether any finding of it is a verdict;
// counter-based and sender findings add results but never a verdict. A record whose result is not
// OK adds nothing, not even its simcode or answer id.
bool buildScanResults(const svproto::ReportResponseData& record, const sdkbase::DynamicVariableContainer& variables,
                      const log::Log& log, Engine::Results& results, Engine::Results& nestedResults,
                      Engine::Simcodes& simcodes, std::map<std::string, std::uint64_t>& partAnswerIds)
{
    if (record.result != svproto::REPORT_RESULT_OK)
        return false;
    RecordResults out(record, log, results, nestedResults);
    const std::string& id = out.id();
    bool verdict = false;

    // Simcode details are kept only for a nonzero simcode id, while the answer id below is stored
    // for every OK record, so a part without a simcode maps to 0.
    if (record.simcodeId != 0) {
        Simcode& simcode = simcodes[id];
        simcode.id = record.simcodeId;
        simcode.count = record.simcodeState.count;
        simcode.state = static_cast<std::int32_t>(record.simcodeState.state);
        simcode.firstSeen = record.simcodeTime;
    }
    partAnswerIds[id] = record.simcodeId;

    // Thresholds of the counter fallbacks below; the record's counts are cast to signed 64 bits to
    // compare with them.
    const std::int64_t minMailCount = variables.get(sdkbase::DYNAMIC_MIN_SUSPECT_MAIL_COUNT);
    const std::int64_t minUrlCount = variables.get(sdkbase::DYNAMIC_MIN_SUSPECT_URL_COUNT);
    const std::uint32_t structureState = record.mailState.state;
    // A nonzero state is the database's structure classification; a zero state falls back to the
    // structure counter, which needs enough mails and a nonzero mail id.
    if (structureState != 0) {
        if (out.structureAllowed("structure verdict")) {
            const ScanResult result =
                typedResult(id, svproto::fromSvproto(static_cast<svproto::MailType>(structureState)),
                            REASON_STRUCTURE, record.mailState.count, std::to_string(record.mailId));
            // A clean structure state adds nothing; any other state adds its result, and that is a
            // verdict unless the state is blocked.
            if (structureState != SVPROTO_STATE_CLEAN) {
                out.add(result);
                verdict = structureState != SVPROTO_STATE_BLOCKED;
            }
        }
    } else if (static_cast<std::int64_t>(record.mailState.count) >= minMailCount && record.mailId != 0) {
        // Example: with a minimum of 5, a count of 7 and mail id 42 give suspect.email-count with
        // counter 7 and detail "42".
        if (out.structureAllowed("structure counter"))
            out.add(typedResult(id, base::MailType(base::mailtypes::MAJOR_SUSPECT, base::mailtypes::MINOR_EMAIL_COUNT),
                                REASON_STRUCTURE_COUNT, record.mailState.count, std::to_string(record.mailId)));
    }

    const std::uint32_t simcodeState = record.simcodeState.state;
    // Unlike the structure findings, the simcode classification is taken from a part's record too.
    if (simcodeState != 0) {
        ScanResult result = typedResult(id, svproto::fromSvproto(static_cast<svproto::MailType>(simcodeState)),
                                        REASON_SIMCODE, record.simcodeState.count, std::to_string(record.simcodeId));
        // A virus classification becomes a virus-feature result only, so a filter for spam alone
        // drops it; its detail is the virus name instead of the simcode id and its counter is
        // cleared.
        if (result.type.major == base::mailtypes::MAJOR_DANGEROUS && result.type.minor == base::mailtypes::MINOR_VIRUS) {
            result.features = Engine::Features(sdkbase::types::SCAN_FEATURE_VIRUS);
            result.reasonId = REASON_VIRUS;
            result.counter = 0;
            result.detail = record.virusName;
        } else if (result.type.major == base::mailtypes::MAJOR_DANGEROUS &&
                   result.type.minor == base::mailtypes::MINOR_VIRUS_OUTBREAK) {
            // An outbreak keeps the spam feature and adds the outbreak one.
            result.features.set(sdkbase::types::SCAN_FEATURE_OUTBREAK);
        }
        // The mail's own simcode result goes to results only; a part's clean simcode goes only to
        // nested with no verdict; a part's other simcodes go to both and count as a verdict unless
        // blocked.
        if (id.empty()) {
            out.add(result);
            verdict = verdict || simcodeState != SVPROTO_STATE_BLOCKED;
        } else if (simcodeState == SVPROTO_STATE_CLEAN) {
            out.addNested(result);
        } else {
            out.addToBoth(result);
            verdict = verdict || simcodeState != SVPROTO_STATE_BLOCKED;
        }
    } else if (static_cast<std::int64_t>(record.simcodeState.count) >= minMailCount && record.simcodeId != 0) {
        // This fallback uses the mail-count threshold as well, and a part's counter result also
        // reaches nested.
        out.addToBoth(typedResult(id, base::MailType(base::mailtypes::MAJOR_SUSPECT, base::mailtypes::MINOR_EMAIL_COUNT),
                                  REASON_SIMCODE_COUNT, record.simcodeState.count, std::to_string(record.simcodeId)));
    }

    const std::uint32_t urlType = record.urlType;
    if (urlType != 0) {
        ScanResult result = typedResult(id, svproto::fromSvproto(record.urlType), REASON_URL, 0,
                                        std::to_string(record.urlId));
        // The low eight bits of the URL type are its major class, so each test below covers every
        // minor type of a class, except the two bulk types matched whole before the plain bulk
        // class.
        const std::uint32_t major = urlType & 0xFF;
        if (major == svproto::MAILTYPE_SUSPECT || major == svproto::MAILTYPE_BLOCKED) {
            // Suspect and blocked URL types both become suspect.url with the URL count; the
            // verdict below still compares the original full type with blocked.
            result.counter = record.urlCount;
            result.type = base::MailType(base::mailtypes::MAJOR_SUSPECT, base::mailtypes::MINOR_URL);
        } else if (major == svproto::MAILTYPE_SPAM) {
            result.counter = record.spamUrlCount;
        } else if (urlType == svproto::MAILTYPE_BULK_PORN || urlType == svproto::MAILTYPE_BULK_ADVERTISING) {
            result.counter = record.refinedBulkUrlCount;
        } else if (major == svproto::MAILTYPE_BULK) {
            result.counter = record.bulkUrlCount;
        }
        out.addToBoth(result);
        verdict = verdict || urlType != SVPROTO_STATE_BLOCKED;
    } else if (static_cast<std::int64_t>(record.urlCount) >= minUrlCount && record.urlId != 0) {
        // Example: with a minimum of 3, a URL count of 4 and URL id 9 give suspect.url-count with
        // counter 4 and detail "9".
        out.addToBoth(typedResult(id, base::MailType(base::mailtypes::MAJOR_SUSPECT, base::mailtypes::MINOR_URL_COUNT),
                                  REASON_URL_COUNT, record.urlCount, std::to_string(record.urlId)));
    }

    if (record.additionalType != 0) {
        // An additional type carries no counter or id, so its detail is the fixed text "0".
        out.addToBoth(typedResult(id, svproto::fromSvproto(static_cast<svproto::MailType>(record.additionalType)),
                                  REASON_RECORD, 0, "0"));
        verdict = verdict || record.additionalType != SVPROTO_STATE_BLOCKED;
    }

    // A known sender adds a suspect result to results only, never to nested and never as a
    // verdict; sender rules are judged separately once all records are in.
    if (record.senderId != 0)
        out.add(typedResult(id, base::MailType(base::mailtypes::MAJOR_SUSPECT, base::mailtypes::MINOR_SENDER),
                            REASON_SENDER, 0, std::to_string(record.senderId)));
    return verdict;
}

} // namespace

// Returns the greatest result by ScanResult's ordering among those whose features all lie within
// mask, or null when none does or results is empty; the pointer refers into results.
const ScanResult* Engine::bestResultWithFeatures(const Results& results, const Features& mask)
{
    const ScanResult* best = nullptr;
    for (const ScanResult& result : results) {
        if (!featuresWithin(result.features, mask))
            continue;
        // The strict comparison keeps the first of equal results.
        if (!best || *best < result)
            best = &result;
    }
    return best;
}

const ScanResult* Engine::bestResult(const Results& results)
{
    // A mask with every bit set lets every result compete.
    return bestResultWithFeatures(results, ~Features());
}

// True when some result's features lie within mask and both its major and its minor type are set
// in the given flag sets; passing all minors asks for any result of the given majors.
bool Engine::hasResultWithFeatures(const Results& results, const Features& mask,
                                   const base::BitFlags<base::mailtypes::MajorType, 32>& majors,
                                   const base::BitFlags<base::mailtypes::MinorType, 32>& minors)
{
    for (const ScanResult& result : results)
        if (featuresWithin(result.features, mask) && majors.isSet(result.type.major) &&
            minors.isSet(result.type.minor))
            return true;
    return false;
}

void Engine::constructScanResults(Results& results, Simcodes& simcodes,
                                  std::map<std::string, std::uint64_t>& partAnswerIds, converter::ResultTree& tree,
                                  const converter::ResultNode* displayNode, const svproto::ReportResponse& response,
                                  const sdkbase::DynamicVariableContainer& variables) const
{
    // Part findings collect in nested, apart from results, only to choose the attachment state at
    // the end.
    Results nested;
    // The response itself is passed as the mail's own record, so its findings come before those of
    // the parts.
    bool verdict = buildScanResults(response, variables, m_log, results, nested, simcodes, partAnswerIds);
    for (const svproto::ReportResponseData& record : response.nestedData)
        verdict = buildScanResults(record, variables, m_log, results, nested, simcodes, partAnswerIds) || verdict;

    // The display node's simcode replaces the mail-level entry under the empty key, so the mail
    // reports the simcode of that part.
    if (displayNode) {
        const auto display = simcodes.find(displayNode->value()->mimeId());
        if (display != simcodes.end())
            simcodes[std::string()] = display->second;
    }
    // Sender rules are built and checked only when no record gave a verdict and the answer carries
    // rules.
    if (!verdict && !response.senderRules.empty()) {
        const base::SharedPtr<sender::RuleSet> rules = sender::RuleFactory::create(response.senderRules);
        checkSenderConditions(*rules, tree, response.senderRuleId, response.senderRuleFlag, results);
    }
    // The attachment simcode state is the major type of the best part result, or 0 when no part
    // produced one, e.g. when the answer had only the mail's own record.
    const ScanResult* best = bestResult(nested);
    tree.root().value()->setQrlVariable(sdkbase::ATTACH_1_SIMCODE_STATE, best ? static_cast<int>(best->type.major) : 0);
}

void Engine::checkSenderConditions(const sender::RuleSet& ruleSet, const converter::ResultTree& tree,
                                   std::uint32_t reference, bool certified, Results& results) const
{
    // The rules judge only the root entity's header; the pair's bool says whether a rule matched,
    // and without a match no result is added.
    const std::pair<base::MailType, bool> found = ruleSet.compute(tree.root().value()->entity().header());
    if (!found.second)
        return;
    // A rule result belongs to the whole mail (empty part id), with the answer's rule reference as
    // detail and its certified flag.
    ScanResult result = typedResult(std::string(), found.first, REASON_SENDER_RULE, 0, std::to_string(reference));
    result.certified = certified;
    results.push_back(result);
}

void Engine::fixAndFilterScanResults(const Features& features, Results& results) const
{
    // Drops every result with a feature the caller did not ask for and keeps the order of the
    // rest; e.g. with only spam requested, virus and outbreak results go.
    results.erase(std::remove_if(results.begin(), results.end(),
                                 [&features](const ScanResult& result) {
                                     return !featuresWithin(result.features, features);
                                 }),
                  results.end());
}

} // namespace engine
} // namespace tamrix
