// The result getters of the C interface: types with and without a feature
// set, the fallback type, the suspect counter, the ids and the virus name,
// all read from the request's engine results; and the result handles.
// Nothing here records a failure: a failure while building a text gives
// the empty text.
#include "libsdk/ConfigHandle.h"
#include "libsdk/EngineHandle.h"
#include "libsdk/RequestHandle.h"

#include "libcodec/Base64Encoder.h"
#include "libcodec/Codec.h"
#include "libengine/Engine.h"
#include "libsdk/Conversions.h"

#include <algorithm>

namespace {

using tamrix::engine::ScanResult;
namespace mailtypes = tamrix::base::mailtypes;

// Reason ids by the slot of the composite id their detail fills.
constexpr std::int32_t SLOT_C_REASONS[] = {9, 17, 21};
constexpr std::int32_t SLOT_A_REASONS[] = {1, 3, 19, 20};
constexpr std::int32_t SLOT_B_REASONS[] = {2, 10};

// Linear search over one reason table; N comes from the array type, so a table can grow without a
// separate count.
template <std::size_t N>
bool isOneOf(std::int32_t reason, const std::int32_t (&reasons)[N])
{
    return std::find(reasons, reasons + N, reason) != reasons + N;
}

// The unique id stays empty until a scan succeeds: scanMail gives the engine a copy with the id
// cleared and moves it back only after scanEmail returns, so a failed first scan still reads as
// unscanned.
bool isScanned(const SvRequest_s* request)
{
    return !request->scanRequest.uniqueId.empty();
}

// Null when no result falls within the features; which result counts as best is decided by the
// engine.
const ScanResult* bestWithin(const SvRequest_s* request, SvScanFeature features)
{
    return tamrix::engine::Engine::bestResultWithFeatures(request->scanRequest.results,
                                                          tamrix::sdk::scanFeatureToInternal(features));
}

// A detail goes into ids and the SMTP reply only up to its first line end:
// a line break there would forge reply lines.
std::string firstLine(const std::string& text)
{
    // With no CR or LF, find_first_of gives npos and the whole text is kept: "a\r\nb" gives "a",
    // and "ab" gives "ab".
    return text.substr(0, text.find_first_of("\r\n"));
}

// The id has the form "<unique id>/<A>-<B>/<C>-<reason>", each slot "0" unless the best result's
// reason fills it; unique id "u" with reason 17 and detail "x\ny" gives "u/0-0/x-17", and no best
// result gives "u/0-0/0-0".
std::string compositeId(const SvRequest_s* request, SvScanFeature features)
{
    std::string slotA = "0";
    std::string slotB = "0";
    std::string slotC = "0";
    std::string reason = "0";
    if (const ScanResult* best = bestWithin(request, features)) {
        const std::string detail = firstLine(best->detail);
        // At most one slot takes the detail; a reason in no table leaves all three at "0" but
        // still shows as the last field, e.g. "u/0-0/0-5".
        if (isOneOf(best->reasonId, SLOT_C_REASONS))
            slotC = detail;
        else if (isOneOf(best->reasonId, SLOT_A_REASONS))
            slotA = detail;
        else if (isOneOf(best->reasonId, SLOT_B_REASONS))
            slotB = detail;
        reason = std::to_string(best->reasonId);
    }
    return request->scanRequest.uniqueId + "/" + slotA + "-" + slotB + "/" + slotC + "-" + reason;
}

std::string mailingId(const SvRequest_s* request)
{
    const ScanResult* best = bestWithin(request, SV_SCAN_ALL);
    if (best == nullptr)
        return std::string();
    const std::int32_t reason = best->reasonId;
    // Slot A and slot C reasons always name a mailing; slot B reasons do so only when the result's
    // major type is not suspect.
    const bool named = isOneOf(reason, SLOT_A_REASONS) || isOneOf(reason, SLOT_C_REASONS) ||
                       (isOneOf(reason, SLOT_B_REASONS) && best->type.major != mailtypes::MAJOR_SUSPECT);
    if (!named)
        return std::string();
    std::string text = std::to_string(reason) + "-" + best->detail;
    const unsigned char* key = request->engine->config->mailingIdKey;
    // Each byte is XORed with the key byte at its position modulo 4, so bytes 0, 4 and 8 all use
    // key[0]; the text "3-d" uses key[0], key[1] and key[2].
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^ key[i % 4]);
    // The encoding comes out as one line, so the id is one text with no line breaks.
    tamrix::codec::Base64Encoder encoder{tamrix::codec::Base64FlagSet(tamrix::codec::NO_LINE_BREAKS)};
    return tamrix::codec::convert(encoder, text, text.size() * 4 / 3 + 4);
}

// Keeps the text in the buffer and returns it; the empty text when that
// fails.
const char* storeId(std::string& buffer, const std::string& text)
{
    // Copying can throw on allocation; the catch turns that into the empty text, so no exception
    // reaches the host.
    try {
        buffer = text;
    } catch (...) {
        buffer.clear();
    }
    // The pointer points into the request's own buffer and stays valid until the next store into
    // that same buffer.
    return buffer.c_str();
}

} // namespace

extern "C" {

SvResult_s* const* sv_request_getResults(const SvRequest_s* request)
{
    // The array filled by the last rebuildResults, ended by a null entry.
    return request == nullptr ? nullptr : request->resultArray.data();
}

const char* sv_request_getUniqueID(const SvRequest_s* request)
{
    return request == nullptr ? nullptr : request->scanRequest.uniqueId.c_str();
}

SvMajorType sv_request_getMajorTypeWithFeatures(const SvRequest_s* request, SvScanFeature features)
{
    // Unknown before any scan; once scanned, having no result within the features means clean
    // rather than unknown.
    if (request == nullptr || !isScanned(request))
        return SV_MAJOR_UNKNOWN;
    try {
        const ScanResult* best = bestWithin(request, features);
        return best == nullptr ? SV_MAJOR_CLEAN : tamrix::sdk::majorTypeFromInternal(best->type.major);
    } catch (...) {
        // A type the engine cannot make: the host still gets no exception.
        return SV_MAJOR_UNKNOWN;
    }
}

SvMinorType sv_request_getMinorTypeWithFeatures(const SvRequest_s* request, SvScanFeature features)
{
    // None both before a scan and when no result falls within the features, so the two cases
    // cannot be told apart here.
    if (request == nullptr || !isScanned(request))
        return SV_MINOR_NONE;
    try {
        const ScanResult* best = bestWithin(request, features);
        return best == nullptr ? SV_MINOR_NONE : tamrix::sdk::minorTypeFromInternal(best->type.minor);
    } catch (...) {
        return SV_MINOR_NONE;
    }
}

SvMajorType sv_request_getFallbackTypeWithFeatures(const SvRequest_s* request, SvScanFeature features)
{
    if (request == nullptr || !isScanned(request))
        return SV_MAJOR_UNKNOWN;
    try {
        const ScanResult* best = bestWithin(request, features);
        // Suspect falls back to clean; bulk with the pornography or advertisement minor becomes
        // spam when the matching configuration flag is set, e.g. bulk porn with bulkPornIsSpam
        // gives SV_MAJOR_SPAM; any other result keeps its mapped major type.
        if (best == nullptr || best->type.major == mailtypes::MAJOR_SUSPECT)
            return SV_MAJOR_CLEAN;
        if (best->type.major == mailtypes::MAJOR_BULK) {
            const SvConfig_s& config = *request->engine->config;
            if ((best->type.minor == mailtypes::MINOR_PORNOGRAPHY && config.bulkPornIsSpam) ||
                (best->type.minor == mailtypes::MINOR_ADVERTISEMENT && config.bulkAdvIsSpam))
                return SV_MAJOR_SPAM;
        }
        return tamrix::sdk::majorTypeFromInternal(best->type.major);
    } catch (...) {
        return SV_MAJOR_UNKNOWN;
    }
}

SvMajorType sv_request_getMajorType(const SvRequest_s* request)
{
    // SV_SCAN_ALL lets the best result be chosen over every feature.
    return sv_request_getMajorTypeWithFeatures(request, SV_SCAN_ALL);
}

SvMinorType sv_request_getMinorType(const SvRequest_s* request)
{
    return sv_request_getMinorTypeWithFeatures(request, SV_SCAN_ALL);
}

SvMajorType sv_request_getFallbackType(const SvRequest_s* request)
{
    return sv_request_getFallbackTypeWithFeatures(request, SV_SCAN_ALL);
}

SvCounterValue sv_request_getSuspectCounter(const SvRequest_s* request)
{
    if (request == nullptr)
        return 0;
    // The floor is 1: a null request gives 0, no results give 1, and results with counters 2 and 5
    // give 5; nothing checks isScanned, so the counted results are those of the last rebuild.
    SvCounterValue largest = 1;
    for (const auto& result : request->results)
        largest = std::max(largest, sv_result_getCounter(result.get()));
    return largest;
}

const char* sv_request_getSorvaneIDWithFeatures(SvRequest_s* request, SvScanFeature features)
{
    if (request == nullptr)
        return nullptr;
    try {
        // Before a scan the buffer holds the empty text, not an id made of "0" slots.
        return storeId(request->idBuffer, isScanned(request) ? compositeId(request, features) : std::string());
    } catch (...) {
        // idBuffer is shared with sv_request_getMailingID, so every store here overwrites a
        // mailing id returned earlier.
        return storeId(request->idBuffer, std::string());
    }
}

const char* sv_request_getSorvaneID(SvRequest_s* request)
{
    return sv_request_getSorvaneIDWithFeatures(request, SV_SCAN_ALL);
}

const char* sv_request_getMailingID(SvRequest_s* request)
{
    if (request == nullptr)
        return nullptr;
    try {
        // Writes the same idBuffer as the composite id, so it overwrites any composite id returned
        // before.
        return storeId(request->idBuffer, mailingId(request));
    } catch (...) {
        return storeId(request->idBuffer, std::string());
    }
}

const char* sv_request_getVirusName(SvRequest_s* request)
{
    if (request == nullptr)
        return nullptr;
    try {
        const ScanResult* best = bestWithin(request, SV_SCAN_ALL);
        // Only a dangerous result with the virus minor names a virus; the name is its detail's
        // first line, kept in its own buffer so the ids stay untouched.
        const bool virus = best != nullptr && best->type.major == mailtypes::MAJOR_DANGEROUS &&
                           best->type.minor == mailtypes::MINOR_VIRUS;
        return storeId(request->virusName, virus ? firstLine(best->detail) : std::string());
    } catch (...) {
        return storeId(request->virusName, std::string());
    }
}

uint32_t sv_request_getSourceIP(const SvRequest_s* request)
{
    if (request == nullptr)
        return 0;
    const tamrix::net::IpAddress& ip = request->scanRequest.clientAddress.ip();
    // An IPv6 address gives 0, since the return value holds IPv4 only.
    return ip.version() == tamrix::net::IPV4 ? ip.toInt() : 0;
}

uint16_t sv_request_getSourcePort(const SvRequest_s* request)
{
    return request == nullptr ? 0 : request->scanRequest.clientAddress.port();
}

SvScanFeature sv_result_getScanFeatures(const SvResult_s* result)
{
    // 0 means no feature, the same value a null handle gives.
    return result == nullptr ? 0 : tamrix::sdk::scanFeatureFromInternal(result->result.features);
}

const char* sv_result_getMimeId(const SvResult_s* result)
{
    return result == nullptr ? nullptr : result->result.mimeId.c_str();
}

SvMajorType sv_result_getMajorType(const SvResult_s* result)
{
    try {
        // The conversion can throw, so it is caught just as in the request getters.
        return result == nullptr ? SV_MAJOR_UNKNOWN : tamrix::sdk::majorTypeFromInternal(result->result.type.major);
    } catch (...) {
        return SV_MAJOR_UNKNOWN;
    }
}

SvMinorType sv_result_getMinorType(const SvResult_s* result)
{
    try {
        return result == nullptr ? SV_MINOR_NONE : tamrix::sdk::minorTypeFromInternal(result->result.type.minor);
    } catch (...) {
        return SV_MINOR_NONE;
    }
}

int32_t sv_result_getReasonId(const SvResult_s* result)
{
    return result == nullptr ? 0 : result->result.reasonId;
}

SvCounterValue sv_result_getCounter(const SvResult_s* result)
{
    return result == nullptr ? 0 : tamrix::sdk::counterValueFromInternal(result->result.counter);
}

const char* sv_result_getDetail(const SvResult_s* result)
{
    return result == nullptr ? nullptr : result->result.detail.c_str();
}

} // extern "C"
