// The request functions of the C interface apart from scanning and the
// result getters: life cycle, error state, contexts, envelope and options.
#include "libsdk/RequestHandle.h"

#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"
#include "libsdk/Conversions.h"
#include "libsdk/EngineHandle.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <new>
#include <sys/socket.h>

// rcptTexts and resultArray start as a single null, so the arrays handed to the host are
// null-terminated even when empty.
SvRequest_s::SvRequest_s(SvEngine_s* engine)
    : engine(engine),
      featuresSet(false),
      memoryContext(nullptr),
      logContext(nullptr),
      rcptTexts(1, nullptr),
      resultArray(1, nullptr)
{
}

SvRequest_s::~SvRequest_s()
{
    freeRcptTexts();
}

// free on the trailing null does nothing; afterwards only the terminating null is left.
void SvRequest_s::freeRcptTexts() noexcept
{
    for (char* text : rcptTexts)
        std::free(text);
    rcptTexts.assign(1, nullptr);
}

// Returns the request to its just-created state but keeps its engine; swapping each string with an
// empty one, rather than clearing it, also releases the memory it held.
void SvRequest_s::reset() noexcept
{
    freeRcptTexts();
    results.clear();
    resultArray.assign(1, nullptr);
    error.clear();
    // Swapping in a fresh ScanRequest drops the envelope, features, scanners, client address and
    // results in one step.
    tamrix::engine::ScanRequest fresh;
    std::swap(scanRequest, fresh);
    featuresSet = false;
    memoryContext = nullptr;
    logContext = nullptr;
    std::string().swap(scanId);
    std::string().swap(mailFrom);
    std::string().swap(idBuffer);
    std::string().swap(virusName);
}

// Both vectors are built on the side and swapped in only when complete, so a throw partway leaves
// the earlier results and array intact. For two engine results, the array holds three pointers,
// the last one null.
void SvRequest_s::rebuildResults()
{
    std::vector<tamrix::base::UniquePtr<SvResult_s>> handles;
    std::vector<SvResult_s*> array;
    handles.reserve(scanRequest.results.size());
    array.reserve(scanRequest.results.size() + 1);
    for (const tamrix::engine::ScanResult& result : scanRequest.results) {
        handles.emplace_back(new SvResult_s(result));
        array.push_back(handles.back().get());
    }
    array.push_back(nullptr);
    results.swap(handles);
    resultArray.swap(array);
}

namespace {

// Checks and copies the recipient before changing the request, so an empty, null or unparsable
// recipient leaves it as it was. The features given are or-ed into the request's, not set.
SvErrorCode addRecipient(SvRequest_s* request, const char* text, SvScanFeature features)
{
    if (text == nullptr || *text == '\0')
        return request->error.record(SV_ERROR_INVALID_ARGUMENT, "Invalid rcpt to");
    try {
        tamrix::net::EmailAddress address;
        try {
            address = tamrix::net::EmailAddress(text);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            return request->error.record(SV_ERROR_INVALID_ARGUMENT, "Invalid rcpt to");
        }
        // Room is reserved before the copy is made so the appends below need no reallocation;
        // rcptTexts needs one more slot because the new text takes the trailing null's place and a
        // fresh null follows.
        request->rcptTexts.reserve(request->rcptTexts.size() + 1);
        request->scanRequest.rcptTos.reserve(request->scanRequest.rcptTos.size() + 1);
        const std::size_t length = std::strlen(text);
        char* copy = static_cast<char*>(std::malloc(length + 1));
        if (copy == nullptr)
            return request->error.record(SV_ERROR_OUT_OF_MEMORY, "Out of memory");
        std::memcpy(copy, text, length + 1);
        request->scanRequest.features |= tamrix::sdk::scanFeatureToInternal(features);
        request->scanRequest.rcptTos.push_back(address);
        // With one recipient a, rcptTexts is [a, null]; the new copy b takes the null's slot and a
        // null is appended, giving [a, b, null].
        request->rcptTexts.back() = copy;
        request->rcptTexts.push_back(nullptr);
        return SV_OK;
    } catch (...) {
        return request->error.recordActive();
    }
}

// The host's pointer must cover a whole sockaddr_in or sockaddr_in6 for the family it names, since
// that many bytes are copied.
SvErrorCode setSocketAddress(SvRequest_s* request, const void* address)
{
    if (address == nullptr)
        return request->error.record(SV_ERROR_INVALID_ARGUMENT, "Invalid source socket address");
    // Copied out: the host's pointer carries no alignment promise.
    sa_family_t family;
    // Only the family is read first, to choose which structure to copy.
    std::memcpy(&family, static_cast<const char*>(address) + offsetof(struct sockaddr, sa_family), sizeof family);
    try {
        if (family == AF_INET) {
            struct sockaddr_in in;
            std::memcpy(&in, address, sizeof in);
            request->scanRequest.clientAddress =
                tamrix::net::SocketAddress(tamrix::net::IpAddress(&in.sin_addr, 4), ntohs(in.sin_port));
            return SV_OK;
        }
        if (family == AF_INET6) {
            struct sockaddr_in6 in6;
            std::memcpy(&in6, address, sizeof in6);
            request->scanRequest.clientAddress =
                tamrix::net::SocketAddress(tamrix::net::IpAddress(&in6.sin6_addr, 16), ntohs(in6.sin6_port));
            return SV_OK;
        }
        // Any other family is refused and the client address stays as it was.
        return request->error.record(SV_ERROR_NOT_SUPPORTED, "Socket address family not supported");
    } catch (...) {
        return request->error.recordActive();
    }
}

} // namespace

extern "C" {

SvRequest_s* sv_request_create(SvEngine_s* engine)
{
    if (engine == nullptr)
        return nullptr;
    try {
        // A failed allocation is recorded on the engine, since there is no request to hold it.
        return new SvRequest_s(engine);
    } catch (...) {
        engine->error.recordActive();
        return nullptr;
    }
}

void sv_request_clear(SvRequest_s* request)
{
    if (request != nullptr)
        request->reset();
}

void sv_request_destroy(SvRequest_s* request)
{
    // Taking ownership deletes the request when the call returns; its destructor frees the
    // recipient copies.
    tamrix::base::UniquePtr<SvRequest_s> owned(request);
}

SvErrorCode sv_request_getError(const SvRequest_s* request)
{
    // A null request yields the invalid-argument code without anything being recorded.
    return request == nullptr ? SV_ERROR_INVALID_ARGUMENT : request->error.code();
}

const char* sv_request_getErrorString(const SvRequest_s* request)
{
    return request == nullptr ? nullptr : request->error.text();
}

void sv_request_clearError(SvRequest_s* request)
{
    if (request != nullptr)
        request->error.clear();
}

SvErrorCode sv_request_setMemoryContext(SvRequest_s* request, void* context)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    request->memoryContext = context;
    return SV_OK;
}

void* sv_request_getMemoryContext(const SvRequest_s* request)
{
    return request == nullptr ? nullptr : request->memoryContext;
}

SvErrorCode sv_request_setLogContext(SvRequest_s* request, void* context)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    request->logContext = context;
    return SV_OK;
}

void* sv_request_getLogContext(const SvRequest_s* request)
{
    return request == nullptr ? nullptr : request->logContext;
}

SvErrorCode sv_request_setSourceSockAddress(SvRequest_s* request, const void* address)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    return setSocketAddress(request, address);
}

SvErrorCode sv_request_setSourceAddress(SvRequest_s* request, uint32_t ip, uint16_t port)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    if (ip == 0)
        return request->error.record(SV_ERROR_INVALID_ARGUMENT, "Invalid source address");
    struct sockaddr_in in;
    std::memset(&in, 0, sizeof in);
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(ip);
    in.sin_port = htons(port);
    return setSocketAddress(request, &in);
}

SvErrorCode sv_request_setMailFrom(SvRequest_s* request, const char* mailFrom)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    if (mailFrom == nullptr || *mailFrom == '\0')
        return request->error.record(SV_ERROR_INVALID_ARGUMENT, "Invalid mail from");
    try {
        // Parsed and rendered into locals and swapped in only when both succeed, so a bad address
        // keeps the earlier one; getMailFrom returns the rendered form, not the host's text.
        tamrix::net::EmailAddress address(mailFrom);
        std::string text = address.toString();
        request->scanRequest.mailFrom.swap(address);
        request->mailFrom.swap(text);
        return SV_OK;
    } catch (...) {
        return request->error.recordActive();
    }
}

SvErrorCode sv_request_addRcptTo(SvRequest_s* request, const char* rcptTo)
{
    // Each recipient added this way or-s the features of SV_SCAN_ALL into the request's.
    return sv_request_addRcptToWithFeatures(request, rcptTo, SV_SCAN_ALL);
}

SvErrorCode sv_request_addRcptToWithFeatures(SvRequest_s* request, const char* rcptTo, SvScanFeature features)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    return addRecipient(request, rcptTo, features);
}

SvErrorCode sv_request_setRcptTos(SvRequest_s* request, const char* const* rcptTos)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    if (rcptTos == nullptr || rcptTos[0] == nullptr)
        return request->error.record(SV_ERROR_INVALID_ARGUMENT, "Invalid rcpt to");
    // The old recipients go before the new ones are checked; if one fails, those before it stay
    // set and the rest are not added.
    request->freeRcptTexts();
    request->scanRequest.rcptTos.clear();
    for (const char* const* text = rcptTos; *text != nullptr; ++text) {
        const SvErrorCode code = addRecipient(request, *text, SV_SCAN_ALL);
        if (code != SV_OK)
            return code;
    }
    return SV_OK;
}

SvErrorCode sv_request_setEnvelope(SvRequest_s* request, const char* mailFrom, const char* const* rcptTos)
{
    // setMailFrom also refuses a null request; the recipients are set only after the mail from
    // succeeded.
    const SvErrorCode code = sv_request_setMailFrom(request, mailFrom);
    return code != SV_OK ? code : sv_request_setRcptTos(request, rcptTos);
}

const char* sv_request_getMailFrom(const SvRequest_s* request)
{
    return request == nullptr ? nullptr : request->mailFrom.c_str();
}

const char* const* sv_request_getRcptTos(const SvRequest_s* request)
{
    // A null-terminated array of the recipient texts as the host gave them, valid until the
    // recipients change or the request is cleared.
    return request == nullptr ? nullptr : request->rcptTexts.data();
}

SvErrorCode sv_request_setScanFeatures(SvRequest_s* request, SvScanFeature features)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    // Replaces the features outright, unlike adding a recipient, which or-s its features in.
    request->scanRequest.features = tamrix::sdk::scanFeatureToInternal(features);
    request->featuresSet = true;
    return SV_OK;
}

SvScanFeature sv_request_getScanFeatures(const SvRequest_s* request)
{
    return request == nullptr ? 0 : tamrix::sdk::scanFeatureFromInternal(request->scanRequest.features);
}

SvErrorCode sv_request_setVirusScanner(SvRequest_s* request, int value)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    tamrix::base::BitFlags<tamrix::engine::Scanner, 32>& scanners = request->scanRequest.scanners;
    // The scanners are cleared before the value is checked, so a value other than 0 or 1 leaves
    // none set and returns invalid argument without recording it. 0 sets the content scanner only;
    // 1 sets content and virus.
    scanners = tamrix::base::BitFlags<tamrix::engine::Scanner, 32>();
    if (value != 0 && value != 1)
        return SV_ERROR_INVALID_ARGUMENT;
    scanners.set(tamrix::engine::SCANNER_CONTENT);
    if (value == 1)
        scanners.set(tamrix::engine::SCANNER_VIRUS);
    return SV_OK;
}

int sv_request_getVirusScanner(const SvRequest_s* request)
{
    return request != nullptr && request->scanRequest.scanners.isSet(tamrix::engine::SCANNER_VIRUS) ? 1 : 0;
}

SvErrorCode sv_request_setScanId(SvRequest_s* request, const char* scanId)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    try {
        // Null is stored as empty, which makes getScanId fall back to the scan request's unique
        // id.
        request->scanId = scanId == nullptr ? "" : scanId;
        return SV_OK;
    } catch (...) {
        return request->error.recordActive();
    }
}

const char* sv_request_getScanId(const SvRequest_s* request)
{
    if (request == nullptr)
        return nullptr;
    // An id set by the host wins; otherwise the scan request's own uniqueId is returned.
    return request->scanId.empty() ? request->scanRequest.uniqueId.c_str() : request->scanId.c_str();
}

} // extern "C"
