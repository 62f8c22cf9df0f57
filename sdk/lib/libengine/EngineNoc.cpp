// The engine's noc reports to the classification database: a frozen mail
// announced (nocInsert) and withdrawn (nocRemove), the statistics of every
// first scan (reportStatistics), and the copy of an attachment that made a
// virus outbreak (dumpOutbreakSample). The reports send one noc request
// each and do not read the answer; failures of the database client reach
// the caller. The sample never fails the scan.
#include "libengine/Engine.h"

#include "libbase/Convert.h"
#include "libconverter/ConverterResult.h"
#include "libdebug/Assert.h"
#include "libengine/DatabaseClient.h"
#include "libengine/ScanRequest.h"
#include "libio/File.h"
#include "libio/Path.h"
#include "libio/posix/DiskFilesystem.h"
#include "libmime/Entity.h"
#include "libsvproto/MailType.h"
#include "libsvproto/NocRequest.h"
#include "libsvproto/NocResponse.h"
#include "libsvproto/NocTestResult.h"

#include <iterator>

namespace tamrix {
namespace engine {

namespace {

// The protocol's code of each freezing reason, by reason.
const std::uint32_t NOC_FREEZING_CODES[] = {0, 1, 2, 8, 3, 4, 9, 10, 5, 6, 7};
const std::string NOC_SPAM_RATE_TEST = "spamRate";
const std::string OUTBREAK_SAMPLE_DIRECTORY = "outbreaks";

void setFirstRecipient(svproto::NocRequest& noc, const ScanRequest& request, bool withLocalpart)
{
    noc.recipientCount = static_cast<std::uint32_t>(request.rcptTos.size());
    if (request.rcptTos.empty())
        return;
    if (withLocalpart)
        noc.recipientLocalpart = request.rcptTos.front().localpart();
    noc.recipientDomain = request.rcptTos.front().domain();
}

void setBestResult(svproto::NocRequest& noc, const ScanResult& best)
{
    noc.mailType = svproto::toSvproto(best.type);
    noc.resultCode = static_cast<std::uint32_t>(best.reasonId);
    noc.resultText = best.detail;
}

// The leaf part numbered n by converter driving; null when there is none.
const converter::ResultNode* leafEntityNode(const converter::ResultTree& tree, std::uint64_t n)
{
    std::uint64_t leaves = 0;
    return sdkbase::for_each(tree.root(), [&](const converter::ResultNode& node) {
        const converter::ConverterResult& result = *node.value();
        if (result.converterType() != converter::CONVERTER_MIME || result.entity().numParts() != 0)
            return sdkbase::VISIT_CONTINUE;
        return ++leaves == n ? sdkbase::VISIT_STOP : sdkbase::VISIT_CONTINUE;
    });
}

} // namespace

void Engine::nocInsert(const ScanRequest& request, sdkbase::types::FreezingReason reason,
                       const std::string& text) const
{
    const auto index = static_cast<std::int64_t>(reason);
    if (index < 0 || index >= static_cast<std::int64_t>(std::size(NOC_FREEZING_CODES)))
        debug::fail(__FILE__, __LINE__, "invalid freezing reason");
    svproto::NocRequest noc;
    noc.displayFlags.set(svproto::NOC_DISPLAY_FROZEN);
    noc.requestId = request.uniqueId;
    setFirstRecipient(noc, request, true);
    noc.clientIp = request.clientAddress.ip();
    noc.sender = svproto::MailAddress(request.mailFrom.localpart(), request.mailFrom.domain());
    noc.freezingReason = NOC_FREEZING_CODES[index];
    noc.freezingText = text;
    svproto::NocTestResult spamRate;
    spamRate.text = NOC_SPAM_RATE_TEST;
    spamRate.value = request.spamRate;
    noc.testResults.push_back(spamRate);
    noc.mailId = request.answerId;
    for (const auto& entry : request.partAnswerIds) {
        if (entry.first.empty())
            noc.simcodeId = entry.second;
        else
            noc.nestedIds[entry.first] = std::to_string(entry.second);
    }
    svproto::NocResponse answer;
    m_client->nocReport(noc, answer);
}

void Engine::nocRemove(const ScanRequest& request) const
{
    svproto::NocRequest noc;
    noc.displayFlags.set(svproto::NOC_DISPLAY_WITHDRAWN);
    noc.requestId = request.uniqueId;
    if (const ScanResult* best = bestResult(request.results))
        setBestResult(noc, *best);
    svproto::NocResponse answer;
    m_client->nocReport(noc, answer);
}

void Engine::reportStatistics(const ScanRequest& request, const Simcodes& simcodes) const
{
    svproto::NocRequest noc;
    noc.requestId = request.uniqueId;
    noc.mailSize = static_cast<std::uint32_t>(request.mailSize);
    setFirstRecipient(noc, request, false);
    const ScanResult* best = bestResultWithFeatures(request.results, request.features);
    if (best)
        setBestResult(noc, *best);
    else
        noc.mailType = svproto::MAILTYPE_CLEAN;
    if (best && best->certified) {
        const auto code = simcodes.find(best->mimeId);
        if (code != simcodes.end() &&
            (code->second.state == 0 || (noc.mailType == svproto::MAILTYPE_DANGEROUS_VIRUS &&
                                         code->second.state == svproto::MAILTYPE_DANGEROUS_VIRUS_OUTBREAK))) {
            noc.statisticsFlag = true;
            noc.simcodeId = code->second.id;
            if (noc.mailType == svproto::MAILTYPE_DANGEROUS_VIRUS)
                noc.virusName = best->detail;
        }
    }
    svproto::NocResponse answer;
    m_client->nocReport(noc, answer);
}

void Engine::dumpOutbreakSample(const converter::ResultTree& tree, const std::string& mimeId,
                                const std::string& codeText) const
{
    // Every step is caught: a database verdict on the mail as a whole gives
    // no part number, and a sample is never worth a scan.
    try {
        const std::uint64_t n = base::strtoi<std::uint64_t>(mimeId.substr(0, mimeId.find('.')), 10);
        const converter::ResultNode* node = leafEntityNode(tree, n);
        if (!node)
            return;
        const mime::Entity& entity = node->value()->entity();
        const std::string fileName = entity.filename();
        if (fileName.empty())
            return;
        const std::string sampleText = codeText + "-" + mimeId + "-" + fileName;
        const std::string sampleName = sampleText.substr(sampleText.rfind('/') + 1);
        if (sampleName.empty() || sampleName == "." || sampleName == "..")
            return;
        io::Path temporary;
        // Closed at the end of the statement, before the move.
        dumpEntityToDisk(entity, temporary, false);
        try {
            io::Path target = temporary.getDirectory().getDirectory();
            target.down(OUTBREAK_SAMPLE_DIRECTORY).down(sampleName).canonicalize();
            io::DiskFilesystem::instance().move(temporary, target);
        } catch (...) {
            io::DiskFilesystem::instance().unlink(temporary);
            throw;
        }
    } catch (...) {
    }
}

} // namespace engine
} // namespace tamrix
