// The engine's report request: what the classification database is told
// about one mail after converter driving, and the spam-rate figure that
// goes with it. Links travel as a set ordered by their text alone, so a
// link of the Subject is sent once even when the display part has it too;
// similarity codes close to the display part's main code are not sent
// again for a part.
#include "libengine/Engine.h"

#include "libbase/StringTools.h"
#include "libconverter/IoBuffer.h"
#include "libconverter/ReportedAttachmentsCollector.h"
#include "libconverter/ResultQueries.h"
#include "libdebug/Assert.h"
#include "libengine/ScanRequest.h"
#include "libhtml/LimitExceeded.h"
#include "liblinks/LinkExtractorSet.h"
#include "libmime/Email.h"
#include "libsdkbase/QrlVariables.h"
#include "libstructure/Fingerprint.h"
#include "libsvproto/ReportRequest.h"

#include <cmath>
#include <set>
#include <utility>

namespace tamrix {
namespace engine {

using converter::ConverterResult;
using converter::ResultNode;

namespace {

// The longest link or address text reported.
const std::string::size_type MAX_REPORTED_LINK = 255;
// Codes nearer than this to the display part's main code say nothing new.
const unsigned int MIN_SIMCODE_DISTANCE = 28;

using ReportedCode = std::pair<sdkbase::Fingerprint, std::uint64_t>;
using ReportedCodes = std::set<ReportedCode>;

// Cuts the text at 255 characters and then trims whitespace, so the result can be shorter than the
// limit. The link type is kept.
svproto::Uri reportedLink(const svproto::Uri& link)
{
    return svproto::Uri(link.type, base::trim(link.text.substr(0, MAX_REPORTED_LINK), base::WHITESPACE));
}

// The address inside a From or Reply-To value: between the first "<" and
// the last ">" when both are there in that order, else the whole value.
std::string extractHeaderAddress(const std::string& value)
{
    const std::string::size_type open = value.find('<');
    const std::string::size_type close = value.rfind('>');
    if (open != std::string::npos && close != std::string::npos && open < close)
        return base::trim(value.substr(open + 1, close - open - 1), base::WHITESPACE);
    return base::trim(value, base::WHITESPACE);
}

// The links and codes of the subtree, without the excluded links and
// without codes near the reference code.
void extractLinksAndSimcodes(const ResultNode& node, links::LinkSet& links, ReportedCodes& simcodes,
                             const links::LinkSet& excludedLinks, const sdkbase::Fingerprint& referenceCode)
{
    // Each code travels with the REPORTED_SIZE of the node that produced it, or 0 when that node
    // has none. Codes with no bits, and codes within distance 28 of the reference, are dropped.
    // Being a set, equal code and size pairs are reported once.
    sdkbase::for_each(node, [&](const ResultNode& each) {
        const ConverterResult& result = *each.value();
        links.insert(result.links().begin(), result.links().end());
        const std::uint64_t reportedSize = result.qrlVariables().has(sdkbase::REPORTED_SIZE)
                                               ? static_cast<std::uint64_t>(result.qrlVariables().get(sdkbase::REPORTED_SIZE))
                                               : 0;
        for (const sdkbase::Fingerprint& code : result.simcodes())
            if (code.bits() > 0 && code.distance(referenceCode) > MIN_SIMCODE_DISTANCE)
                simcodes.insert(ReportedCode(code, reportedSize));
        return sdkbase::VISIT_CONTINUE;
    });
    // Excluded links are removed only after the whole subtree has been collected.
    for (const svproto::Uri& excluded : excludedLinks)
        links.erase(excluded);
}

// Writes one nested record per code, in set order, or a single record without a code when there
// are links but no codes. Links go only on the first record, so each link is sent once per part.
void addNestedReportData(svproto::ReportRequest& report, const ConverterResult& result, const links::LinkSet& links,
                         const ReportedCodes& simcodes)
{
    if (links.empty() && simcodes.empty())
        return;
    std::vector<const ReportedCode*> codes;
    for (const ReportedCode& code : simcodes)
        codes.push_back(&code);
    if (codes.empty())
        codes.push_back(nullptr);
    bool first = true;
    for (const ReportedCode* code : codes) {
        svproto::ReportData record;
        record.requestType = report.requestType;
        record.detailFlags = report.detailFlags;
        record.nestedRequestId = result.mimeId();
        // Example: request "R" and part "2" give "R#2". An extended code whose byte 31 is 3 makes
        // it "R#2.3", with nestedRequestId "2.3" and "-ext3" appended to the content type.
        record.requestId = report.requestId + "#" + result.mimeId();
        record.contentType = result.entity().contentType();
        record.filename = result.entity().filename();
        if (code) {
            record.simcode = code->first.binary();
            record.reportedSize = static_cast<std::uint32_t>(code->second);
            if (code->first.isExtended()) {
                const std::string n = std::to_string(static_cast<unsigned int>(code->first[31]));
                record.nestedRequestId += "." + n;
                record.requestId += "." + n;
                record.contentType += "-ext" + n;
            }
        }
        if (first)
            for (const svproto::Uri& link : links)
                record.uris.push_back(reportedLink(link));
        first = false;
        report.nestedData.push_back(record);
    }
}

// A step of the log2 scale: 0 up to 2^offset, then one per doubling, at
// most 9, times the digit's weight.
std::uint32_t log2Digit(std::int64_t value, int offset, std::uint32_t weight)
{
    // Example: 5000 with offset 7 gives log2 ≈ 12.29 - 7 = 5.29, so 5 times the weight. 128 with
    // offset 7 gives exactly 0. From 2^(offset+9) upward the step is 9.
    if (value <= 0)
        return 0;
    const double e = std::log2(static_cast<double>(value)) - offset;
    if (e <= 0)
        return 0;
    if (e >= 9)
        return 9 * weight;
    return static_cast<std::uint32_t>(e) * weight;
}

// A count of 1 to 5 maps to itself, and larger counts fall into the bands 6 to 9. The initial -1,
// for no link count found, maps to 0.
std::uint32_t linkCountDigit(int links)
{
    if (links < 0)
        return 0;
    if (links <= 5)
        return static_cast<std::uint32_t>(links);
    if (links <= 10)
        return 6;
    if (links <= 20)
        return 7;
    if (links <= 50)
        return 8;
    return 9;
}

} // namespace

void Engine::constructReportRequest(svproto::ReportRequest& report, const mime::Email& email,
                                    const converter::ResultTree& tree, const ResultNode* displayNode,
                                    const links::LinkExtractorSet& linkExtractorSet, ScanRequest& request,
                                    bool idGenerated) const
{
    // idGenerated means the engine made up the unique id rather than receiving it.
    report.requestType = idGenerated ? svproto::REPORT_REQUEST_NEW_ID : svproto::REPORT_REQUEST_GIVEN_ID;
    if (request.features.isSet(sdkbase::types::SCAN_FEATURE_HI))
        report.detailFlags.set(svproto::REPORT_DETAIL_HI);

    report.requestId = request.uniqueId;
    report.senderLocalpart = request.mailFrom.localpart();
    report.senderDomain = request.mailFrom.domain();
    // Only an IPv4 client address is reported. Other versions leave clientIp unset.
    if (request.clientAddress.ip().version() == net::IPV4)
        report.clientIp = request.clientAddress.ip();

    // Each recipient is added with an empty localpart. The first is then moved out of the list
    // into the single recipient fields, so the list holds the rest.
    for (const net::EmailAddress& recipient : request.rcptTos)
        report.recipients.push_back(svproto::MailAddress(std::string(), recipient.domain()));
    if (!report.recipients.empty()) {
        report.recipientLocalpart = report.recipients.front().localpart;
        report.recipientDomain = report.recipients.front().domain;
        report.recipients.pop_front();
    }

    const mime::Header& header = email.header();
    // From comes before Reply-To. Each address is cut at 255 characters, but unlike reportedLink
    // it is not trimmed again after the cut.
    for (const char* name : {"From", "Reply-To"}) {
        if (!header.has(name))
            continue;
        const std::string address = extractHeaderAddress(header.first(name, mime::STYLE_STRIPPED));
        if (!address.empty())
            report.uris.push_back(svproto::Uri(svproto::URI_TYPE_EMAIL, address.substr(0, MAX_REPORTED_LINK)));
    }
    // Kept so that links already sent from the Subject are not sent again from the display part.
    links::LinkSet subjectLinks;
    if (header.has("Subject")) {
        const std::string subject = header.first("Subject", mime::STYLE_STRIPPED);
        linkExtractorSet.search(subject.data(), subject.size(), subjectLinks);
        for (const svproto::Uri& link : subjectLinks)
            report.uris.push_back(reportedLink(link));
    }

    const ResultNode* const displayEntity = displayNode;
    TAMRIX_ASSERT(displayEntity != 0);
    const ConverterResult& display = *displayEntity->value();
    report.filename = display.entity().filename();
    report.contentType = display.entity().contentType();
    // Mirrors prepareConverterData, where a display entity labelled multipart carries a text/plain
    // buffer.
    if (report.contentType.compare(0, 10, "multipart/") == 0)
        report.contentType = "text/plain";

    // The first non-extended code of the display subtree is both the report's main code and the
    // reference for dropping near codes in every part.
    sdkbase::Fingerprint referenceCode;
    std::uint64_t referenceSize = 0;
    if (converter::findFirstNonExtSimcode(*displayNode, referenceCode, referenceSize)) {
        report.simcode = referenceCode.binary();
        report.reportedSize = static_cast<std::uint32_t>(referenceSize);
    }

    try {
        report.structureFingerprint = structure::scan(email).binary();
    } catch (const html::LimitExceeded&) {
        // The mail's structure is past the limits of its scan: the report
        // goes without it.
    }
    report.mailSize = static_cast<std::uint32_t>(request.mailSize);

    links::LinkSet displayLinks;
    ReportedCodes displayCodes;
    // The display part's codes go as one nested record without links, since its links are already
    // in report.uris.
    extractLinksAndSimcodes(*displayNode, displayLinks, displayCodes, subjectLinks, referenceCode);
    for (const svproto::Uri& link : displayLinks)
        report.uris.push_back(reportedLink(link));
    if (!displayCodes.empty())
        addNestedReportData(report, display, links::LinkSet(), displayCodes);

    // Each attachment leaves out the display part's links. Every reported attachment gets a
    // partAnswerIds entry of 0 under its mime id. nocInsert later reads those entries.
    converter::ReportedAttachmentsCollector collector(*displayNode);
    sdkbase::for_each(tree.root(), collector);
    for (const ResultNode* attachment : collector.nodes()) {
        links::LinkSet attachmentLinks;
        ReportedCodes attachmentCodes;
        extractLinksAndSimcodes(*attachment, attachmentLinks, attachmentCodes, displayLinks, referenceCode);
        addNestedReportData(report, *attachment->value(), attachmentLinks, attachmentCodes);
        request.partAnswerIds[attachment->value()->mimeId()] = 0;
    }

    // Kept on the request too, where nocInsert sends it as the spamRate test result.
    request.spamRate = computeSpamrate(tree, displayNode);
    report.spamRate = request.spamRate;
}

std::uint32_t Engine::computeSpamrate(const converter::ResultTree& tree, const ResultNode* displayNode) const
{
    const ConverterResult& root = *tree.root().value();
    const ConverterResult::QrlVariables& variables = root.qrlVariables();
    // 9 thousands marks a missing display node. Otherwise plain text, HTML or any other type gives
    // 0, 2 or 4, plus 1 when there are attachments.
    std::uint32_t thousands = 9;
    if (displayNode) {
        const std::string type = converter::getContentType(*displayNode->value());
        thousands = type == "text/plain" ? 0 : type == "text/html" ? 2 : 4;
        if (variables.get(sdkbase::BODY_ATTACHMENT_COUNT) > 0)
            ++thousands;
    }
    // Reads the variables that finalizeConverterData set on the root. Example: HTML with no
    // attachments, a parsed size of 5000, a display size of 1000 and 3 links gives 2000 + 500 + 50
    // + 3 = 2553.
    const std::int64_t displaySize = displayNode ? variables.get(sdkbase::DISPLAY_ENTITY_FULL_SIZE) : 0;
    return thousands * 1000 + log2Digit(root.entity().parsedSize(), 7, 100) + log2Digit(displaySize, 4, 10) +
           linkCountDigit(variables.get(sdkbase::BODY_LINK_COUNT));
}

} // namespace engine
} // namespace tamrix
