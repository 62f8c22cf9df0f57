// The engine's own checks of a converted mail, beside the database's
// answer: the downloaded QRL rules, empty and almost empty mails, bounces,
// dangerous attachments (by name, and by the names of ZIP members),
// dangerous iframes and virus outbreaks among dangerous attachments. Each
// reads the converter-result tree and appends results; missing data makes a
// check append nothing. Only the file and ZIP handling and the rules'
// evaluation throw.
#include "libengine/Engine.h"

#include "libbase/Ascii.h"
#include "libbase/Regex.h"
#include "libbase/StringTools.h"
#include "libconverter/ConverterResult.h"
#include "libconverter/HasLeafReportedSizeGreaterThan.h"
#include "libconverter/HasNonEmptyInputBuffers.h"
#include "libconverter/IframeCount.h"
#include "libconverter/IsAttachmentOneOf.h"
#include "libconverter/ResultQueries.h"
#include "libio/File.h"
#include "libio/Path.h"
#include "libio/ZipDirectory.h"
#include "libio/posix/DiskFilesystem.h"
#include "libmime/Email.h"
#include "libnet/EmailAddress.h"
#include "libqrl/RuleSet.h"
#include "libsdkbase/DynamicVariables.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace tamrix {
namespace engine {

namespace {

using base::mailtypes::MajorType;
using base::mailtypes::MinorType;

// Reason ids written into the results these checks append.
const std::int32_t REASON_QRL = 17;
const std::int32_t REASON_CLEAN_SUBCATEGORY = 14;
const std::int32_t REASON_BOUNCE = 18;
const std::string BOUNCE_DETAIL = "BOUNCE";
// Matched against each Received value; " +" allows one or more spaces between the words, in any
// case.
const base::Regex BOUNCE_RECEIVED_REGEX("invoked +for +bounce", base::BitFlags<base::RegexFlags, 32>(
                                                                     base::REGEX_CASELESS));
// The words must stand alone: "Delivery Status Notification" matches on "Delivery", while
// "undelivered" matches none, since no word boundary falls before "delivered".
const base::Regex BOUNCE_SUBJECT_REGEX(
    "\\b(postmaster|notify|notice|notification|deliver|delivered|delivery|fail|failed|failure|delay|delayed|"
    "bounce|bounced|status|return|unknown|could not|zustellbar|unzustellbar|zugestellt)\\b",
    base::BitFlags<base::RegexFlags, 32>(base::REGEX_CASELESS));

// Every local result gets SCAN_FEATURE_SPAM, whether its major type is spam, clean or dangerous;
// the outbreak result adds SCAN_FEATURE_OUTBREAK on top of it.
ScanResult localResult(MajorType major, MinorType minor, std::int32_t reason, const std::string& mimeId,
                       const std::string& detail)
{
    ScanResult result;
    result.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
    result.type = base::MailType(major, minor);
    result.reasonId = reason;
    result.mimeId = mimeId;
    result.detail = detail;
    return result;
}

// The MIME part nodes whose file names end in one of the suffixes, in
// pre-order.
std::vector<const converter::ResultNode*> attachmentsEndingIn(const converter::ResultTree& tree,
                                                              const std::set<std::string>& suffixes)
{
    const converter::IsAttachmentOneOf matches(converter::CONVERTER_MIME, suffixes);
    std::vector<const converter::ResultNode*> found;
    sdkbase::for_each(tree.root(), [&](const converter::ResultNode& node) {
        if (matches(node))
            found.push_back(&node);
        return sdkbase::VISIT_CONTINUE;
    });
    return found;
}

// for_each returns a non-null node once a visit stops, so the result is true exactly when some
// node passes the test.
bool anyNode(const converter::ResultTree& tree, const std::function<bool(const converter::ResultNode&)>& test)
{
    return sdkbase::for_each(tree.root(), [&](const converter::ResultNode& node) {
               return test(node) ? sdkbase::VISIT_STOP : sdkbase::VISIT_CONTINUE;
           }) != nullptr;
}

// Both tests are case-insensitive prefixes, so "MAILER-DAEMON" and "postmaster-bounces" both
// count.
bool startsWithBounceSender(const std::string& localpart)
{
    return base::startsWithNoCase(localpart, "Mailer-Daemon") || base::startsWithNoCase(localpart, "postmaster");
}

} // namespace

void Engine::runQrl(const qrl::RuleSet& ruleSet, const converter::ResultTree& tree, Results& results) const
{
    // At most one result is added; its detail is the returned rule number as decimal text.
    const base::Maybe<std::uint32_t> rule = ruleSet.compute(tree);
    if (rule.isSet())
        results.push_back(localResult(base::mailtypes::MAJOR_SPAM, base::mailtypes::MINOR_NORMAL, REASON_QRL,
                                      std::string(), std::to_string(rule.value())));
}

void Engine::checkForCleanSubCategories(const converter::ResultTree& tree, const mime::Email& email,
                                        const sdkbase::DynamicVariableContainer& variables,
                                        Results& results) const
{
    // For example, "multipart/mixed" ends the check, while "multipart/alternative" and
    // "text/plain" go on.
    const std::string type = converter::getContentType(*tree.root().value());
    if (base::startsWithNoCase(type, "multipart/") && !base::endsWithNoCase(type, "/alternative"))
        return;
    const converter::HasNonEmptyInputBuffers hasContent(converter::CONVERTER_MIME);
    // No MIME node with a non-empty input buffer means an empty mail: MINOR_EMPTY when the subject
    // is empty as well, else MINOR_EMPTY_BODY. The return keeps "empty" and "almost empty" from
    // both being added.
    if (!anyNode(tree, hasContent)) {
        results.push_back(localResult(base::mailtypes::MAJOR_CLEAN,
                                      email.subject().empty() ? base::mailtypes::MINOR_EMPTY
                                                              : base::mailtypes::MINOR_EMPTY_BODY,
                                      REASON_CLEAN_SUBCATEGORY, std::string(), std::string()));
        return;
    }
    // A negative limit is clamped to 0 before the unsigned cast. With 0, any leaf whose reported
    // size is above 0 counts as content; otherwise the mail is almost empty.
    const std::int64_t limit = variables.get(sdkbase::DYNAMIC_CLEAN_ALMOST_EMPTY_SIZE);
    const converter::HasLeafReportedSizeGreaterThan larger(static_cast<std::uint64_t>(std::max<std::int64_t>(limit, 0)));
    if (!anyNode(tree, larger))
        results.push_back(localResult(base::mailtypes::MAJOR_CLEAN, base::mailtypes::MINOR_ALMOST_EMPTY,
                                      REASON_CLEAN_SUBCATEGORY, std::string(), std::string()));
}

void Engine::checkForCleanBounce(const converter::ResultTree& tree, const net::EmailAddress& sender,
                                 Results& results) const
{
    const mime::Entity& top = tree.root().value()->entity();
    const std::string type = top.contentType();
    // The content type is compared exactly, including case.
    bool bounce = type == "multipart/report" || type == "message/delivery-status";
    if (!bounce) {
        // An empty sender goes on to the header tests; a sender whose local part has neither
        // bounce prefix ends the check.
        if (!sender.empty() && !startsWithBounceSender(sender.localpart()))
            return;
        const mime::Header& header = top.header();
        // X-Failed-Recipients alone is enough; Received values are read only when it is absent,
        // and one matching value decides it.
        if (header.has("X-Failed-Recipients")) {
            bounce = true;
        } else if (header.has("Received")) {
            std::vector<std::string> values;
            header.all("Received", values);
            for (const std::string& value : values)
                bounce = bounce || BOUNCE_RECEIVED_REGEX.match(value);
        }
        // The Subject is tested only when no header test hit, in its stripped form.
        if (!bounce && header.has("Subject"))
            bounce = BOUNCE_SUBJECT_REGEX.match(header.first("Subject", mime::STYLE_STRIPPED));
    }
    if (bounce)
        results.push_back(localResult(base::mailtypes::MAJOR_CLEAN, base::mailtypes::MINOR_BOUNCE, REASON_BOUNCE,
                                      std::string(), BOUNCE_DETAIL));
}

void Engine::checkForDangerousAttachments(const converter::ResultTree& tree, Results& results) const
{
    for (const converter::ResultNode* node : attachmentsEndingIn(tree, m_config.dangerousExtensions))
        results.push_back(localResult(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_ATTACHMENT,
                                      REASON_VIRUS, node->value()->mimeId(), std::string()));

    // Members are looked up lower-cased, so only lower-case entries could
    // match them: the configured set is lower-cased once to match.
    std::set<std::string> lowerExtensions;
    for (const std::string& extension : m_config.dangerousExtensions)
        lowerExtensions.insert(base::ascii::lowercase(extension));
    io::DiskFilesystem& filesystem = io::DiskFilesystem::instance();
    for (const converter::ResultNode* node : attachmentsEndingIn(tree, {".zip"})) {
        io::Path path;
        // false picks mode 0600; the dumped file must be removed on every path below.
        const base::SharedPtr<io::File> file = dumpEntityToDisk(node->value()->entity(), path, false);
        bool dangerous = false;
        try {
            const base::SharedPtr<io::ZipDirectory> archive =
                io::ZipDirectory::open(file, io::ZipDirectory::AUTOMATIC);
            io::ZipDirectory::Entry entry;
            // Stops at the first dangerous member. Only the text from the last dot is compared,
            // lower-cased, so "report.PDF.EXE" is tested as ".exe".
            while (!dangerous && archive->next(entry)) {
                const std::string::size_type dot = entry.name.rfind('.');
                if (dot != std::string::npos)
                    dangerous = lowerExtensions.count(base::ascii::lowercase(entry.name.substr(dot))) != 0;
            }
        } catch (...) {
            // Any failure while reading the archive removes the dumped file, ignoring an unlink
            // error, and rethrows the original exception.
            try {
                filesystem.unlink(path);
            } catch (const debug::Exception&) {
            }
            throw;
        }
        // This unlink is outside the try, so its failure throws before this archive's result is
        // appended.
        filesystem.unlink(path);
        if (dangerous)
            results.push_back(localResult(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_ATTACHMENT,
                                          REASON_VIRUS, node->value()->mimeId(), std::string()));
    }
}

void Engine::checkForDangerousIframe(const converter::ResultTree& tree, Results& results) const
{
    // One dangerous-iframe result is added for each mime id that IframeCount reports.
    converter::IframeCount iframes(converter::CONVERTER_MIME);
    sdkbase::for_each(tree.root(), iframes);
    for (const std::string& mimeId : iframes.mimeIds())
        results.push_back(localResult(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_IFRAME, REASON_VIRUS,
                                      mimeId, std::string()));
}

void Engine::checkForDangerousOutbreak(const converter::ResultTree& tree, const Simcodes& simcodes,
                                       const sdkbase::DynamicVariableContainer& variables,
                                       const base::Timestamp& now, Results& results) const
{
    // Only fires when the best result already appended is a dangerous attachment, so it depends on
    // checks that ran before it.
    const ScanResult* best = bestResult(results);
    if (!best || best->type.major != base::mailtypes::MAJOR_DANGEROUS ||
        best->type.minor != base::mailtypes::MINOR_ATTACHMENT)
        return;
    // simcodes is looked up by the best result's mime id; a part without a code ends the check.
    const auto code = simcodes.find(best->mimeId);
    if (code == simcodes.end())
        return;
    // Example: first seen at 1000 s and now 1600 s gives an age of 600; with a maximum age of 300
    // the check returns, while an age equal to the maximum passes.
    const double age = now.seconds() - code->second.firstSeen.seconds();
    if (static_cast<double>(variables.get(sdkbase::DYNAMIC_MAX_OUTBREAK_AGE)) < age)
        return;
    const std::int64_t minimum = variables.get(sdkbase::DYNAMIC_MIN_OUTBREAK_COUNT);
    // Example: a count of 3 against a minimum of 5 returns without a result.
    if (code->second.count < static_cast<std::uint64_t>(static_cast<std::uint32_t>(minimum)))
        return;
    ScanResult outbreak = localResult(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_VIRUS_OUTBREAK,
                                      REASON_SIMCODE, best->mimeId, std::to_string(code->second.id));
    outbreak.features.set(sdkbase::types::SCAN_FEATURE_OUTBREAK);
    outbreak.counter = code->second.count;
    outbreak.certified = true;
    // best points into results: the sample is written before the append.
    dumpOutbreakSample(tree, best->mimeId, outbreak.detail);
    results.push_back(outbreak);
}

} // namespace engine
} // namespace tamrix
