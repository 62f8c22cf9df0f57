/*
 * Wraps one C request made on an engine's shared handle, and keeps that handle so the C engine
 * lives as long as the request. Each setter forwards to its sv_request call and, on any code other
 * than SV_OK, throws the SdkError subclass built from the request's own error state. A scan or
 * clear refills a cached list of Result objects from the C request, and results() returns that
 * cache, so it changes only through those calls. Text getters turn a null answer into the same
 * kind of exception.
 */
#include "libsdkpp/Request.h"

#include "libbase/Convert.h"
#include "libbase/SharedPtr.h"
#include "libdebug/Assert.h"
#include "libio/Path.h"
#include "libio/posix/DiskFile.h"
#include "libnet/EmailAddress.h"
#include "libnet/SocketAddress.h"
#include "libsdk/Conversions.h"
#include "libsdk/ErrorState.h"
#include "libsdk/RequestHandle.h"
#include "libsdk/sorvane_sdk.h"
#include "libsdkpp/Engine.h"
#include "libsdkpp/Fail.h"

#include <cstdint>

namespace tamrix {
namespace sdkpp {

namespace {

// Deleter for the UniquePtr, so the request is released through the C interface's own destroy
// call.
struct DestroyRequestHandle {
    void operator()(SvRequest_s* request) const { sv_request_destroy(request); }
};

// The C side takes the whole file for 0 and 0; a negative number is
// refused here, the length first.
struct FileWindow {
    std::uint64_t offset;
    std::uint64_t length;
};

// Length is converted first, so when both are negative the length is what fails; 0 and 0 pass
// through unchanged and select the whole file.
FileWindow checkedWindow(long offset, long length)
{
    const std::uint64_t checkedLength = base::numeric_cast<std::uint64_t>(length);
    const std::uint64_t checkedOffset = base::numeric_cast<std::uint64_t>(offset);
    return FileWindow{checkedOffset, checkedLength};
}

} // namespace

// Members go in reverse order: the results, the C request, then the
// engine reference.
struct Request::Implementation {
    // Declared first, so it is destroyed last, after the C request that was built on the engine
    // pointer.
    base::SharedPtr<SvEngine_s> engine;
    base::UniquePtr<SvRequest_s> request;
    std::list<Result> results;
};

// What sv_request_create does, but a failure comes straight from here
// rather than through the engine's error state, which other threads share.
Request::Request(Engine& engine) : m_implementation(new Implementation)
{
    // Must be set before the construction below, which takes the raw engine pointer from this
    // handle.
    m_implementation->engine = engine.handle();
    SvRequest_s* created = nullptr;
    try {
        // A throw is turned into an SdkError inside the catch, where sdk::activeFailure supplies
        // the code and text. fail() never returns, so created is used only after success.
        created = new SvRequest_s(m_implementation->engine.get());
    } catch (...) {
        std::string text;
        const SvErrorCode code = sdk::activeFailure(text);
        fail(code, text.c_str(), __FILE__, __LINE__);
    }
    // The destructor is attached only once the request exists, so a failed construction leaves no
    // C request to destroy.
    m_implementation->request =
        base::UniquePtr<SvRequest_s>(created, base::make_destructor(created, DestroyRequestHandle()));
}

Request::~Request() = default;

// Reads the code and text from this request's own handle, not from the engine's shared state.
void Request::failed(const char* file, unsigned int line) const
{
    fail(m_implementation->request.get(), file, line);
}

void Request::setMailfrom(const net::EmailAddress& address)
{
    if (sv_request_setMailFrom(m_implementation->request.get(), address.toString().c_str()) != SV_OK)
        failed(__FILE__, __LINE__);
}

net::EmailAddress Request::mailfrom() const
{
    const char* text = sv_request_getMailFrom(m_implementation->request.get());
    // A null sender text is read as the empty string.
    return net::EmailAddress(text != nullptr ? text : "");
}

void Request::addRcptto(const net::EmailAddress& address)
{
    if (sv_request_addRcptTo(m_implementation->request.get(), address.toString().c_str()) != SV_OK)
        failed(__FILE__, __LINE__);
}

void Request::addRcptto(const net::EmailAddress& address, const Features& features)
{
    if (sv_request_addRcptToWithFeatures(m_implementation->request.get(), address.toString().c_str(),
                                         sdk::scanFeatureFromInternal(features)) != SV_OK)
        failed(__FILE__, __LINE__);
}

std::vector<net::EmailAddress> Request::rcpttos() const
{
    std::vector<net::EmailAddress> addresses;
    // A null array means no recipients; otherwise the array ends at its first null entry.
    const char* const* texts = sv_request_getRcptTos(m_implementation->request.get());
    for (; texts != nullptr && *texts != nullptr; ++texts)
        addresses.push_back(net::EmailAddress(*texts));
    return addresses;
}

void Request::setSourceAddress(const net::SocketAddress& address)
{
    // Only IPv4 sources reach the C request; any other version returns without an error and leaves
    // the stored source as it was.
    if (address.ip().version() != net::IPV4)
        return;
    if (sv_request_setSourceAddress(m_implementation->request.get(), address.ip().toInt(), address.port()) != SV_OK)
        failed(__FILE__, __LINE__);
}

net::SocketAddress Request::sourceAddress() const
{
    return net::SocketAddress(net::IpAddress(sv_request_getSourceIP(m_implementation->request.get())),
                              sv_request_getSourcePort(m_implementation->request.get()));
}

void Request::setScanId(const std::string& scanId)
{
    if (sv_request_setScanId(m_implementation->request.get(), scanId.c_str()) != SV_OK)
        failed(__FILE__, __LINE__);
}

void Request::setFeatures(const Features& features)
{
    if (sv_request_setScanFeatures(m_implementation->request.get(), sdk::scanFeatureFromInternal(features)) != SV_OK)
        failed(__FILE__, __LINE__);
}

Request::Features Request::features() const
{
    return sdk::scanFeatureToInternal(sv_request_getScanFeatures(m_implementation->request.get()));
}

void Request::setVirusScanner(const VirusScanner& scanner)
{
    // VIRUS_SCANNER_ANTIVIR is sent as 1 and every other scanner as 0; the getter maps 1 back and
    // any other number to VIRUS_SCANNER_NONE.
    if (sv_request_setVirusScanner(m_implementation->request.get(), scanner == VIRUS_SCANNER_ANTIVIR ? 1 : 0) !=
        SV_OK)
        failed(__FILE__, __LINE__);
}

VirusScanner Request::virusScanner() const
{
    return sv_request_getVirusScanner(m_implementation->request.get()) == 1 ? VIRUS_SCANNER_ANTIVIR
                                                                              : VIRUS_SCANNER_NONE;
}

void Request::clear()
{
    sv_request_clear(m_implementation->request.get());
    // Refreshes the cache so results() matches the cleared request.
    reloadResults();
}

void Request::scan(const void* buffer, unsigned long size)
{
    // On failure the throw comes before reloadResults, so results() still shows the previous scan.
    if (sv_request_scanBuffer(m_implementation->request.get(), buffer, size) != SV_OK)
        failed(__FILE__, __LINE__);
    reloadResults();
}

void Request::scan(const io::Path& path, long offset, long length)
{
    // A negative offset or length throws here, before the C call sees the file.
    const FileWindow window = checkedWindow(offset, length);
    if (sv_request_scanFile(m_implementation->request.get(), path.toString().c_str(), window.offset,
                            window.length) != SV_OK)
        failed(__FILE__, __LINE__);
    reloadResults();
}

void Request::scan(io::DiskFile& file, long offset, long length)
{
    const FileWindow window = checkedWindow(offset, length);
    if (sv_request_scanFd(m_implementation->request.get(), file.handle(), window.offset, window.length) != SV_OK)
        failed(__FILE__, __LINE__);
    reloadResults();
}

void Request::reloadResults()
{
    // Cleared first so no stale entry survives; the C array ends at a null entry, and a null array
    // leaves the list empty.
    m_implementation->results.clear();
    SvResult_s* const* entries = sv_request_getResults(m_implementation->request.get());
    for (; entries != nullptr && *entries != nullptr; ++entries)
        m_implementation->results.push_back(Result(*entries));
}

const std::list<Result>& Request::results() const
{
    return m_implementation->results;
}

base::MailType Request::type() const
{
    const SvRequest_s* request = m_implementation->request.get();
    return base::MailType(sdk::majorTypeToInternal(sv_request_getMajorType(request)),
                          sdk::minorTypeToInternal(sv_request_getMinorType(request)));
}

base::MailType Request::type(const Features& features) const
{
    const SvRequest_s* request = m_implementation->request.get();
    // Converted once, and the same bits are used for both the major and the minor type.
    const SvScanFeature bits = sdk::scanFeatureFromInternal(features);
    const base::mailtypes::MajorType major =
        sdk::majorTypeToInternal(sv_request_getMajorTypeWithFeatures(request, bits));
    return base::MailType(major, sdk::minorTypeToInternal(sv_request_getMinorTypeWithFeatures(request, bits)));
}

base::MailType Request::fallback() const
{
    // The minor part is always SV_MINOR_NONE; only the major part comes from the request.
    return base::MailType(sdk::majorTypeToInternal(sv_request_getFallbackType(m_implementation->request.get())),
                          sdk::minorTypeToInternal(SV_MINOR_NONE));
}

base::MailType Request::fallback(const Features& features) const
{
    return base::MailType(sdk::majorTypeToInternal(sv_request_getFallbackTypeWithFeatures(
                              m_implementation->request.get(), sdk::scanFeatureFromInternal(features))),
                          sdk::minorTypeToInternal(SV_MINOR_NONE));
}

CounterValue Request::suspectCounter() const
{
    // toCounterValue fails its assertion for any number outside 0 to 9.
    return toCounterValue(sv_request_getSuspectCounter(m_implementation->request.get()));
}

std::string Request::checkedText(const char* text, unsigned int line) const
{
    // The caller passes its own line so the error points at that getter, while the file is always
    // this one; a null text throws from the request's error state.
    if (text == nullptr)
        failed(__FILE__, line);
    return text;
}

std::string Request::sorvaneId() const
{
    return checkedText(sv_request_getSorvaneID(m_implementation->request.get()), __LINE__);
}

std::string Request::sorvaneId(const Features& features) const
{
    return checkedText(
        sv_request_getSorvaneIDWithFeatures(m_implementation->request.get(), sdk::scanFeatureFromInternal(features)),
        __LINE__);
}

std::string Request::scanId() const
{
    return checkedText(sv_request_getScanId(m_implementation->request.get()), __LINE__);
}

std::string Request::mailingId() const
{
    return checkedText(sv_request_getMailingID(m_implementation->request.get()), __LINE__);
}

std::string Request::virusName() const
{
    return checkedText(sv_request_getVirusName(m_implementation->request.get()), __LINE__);
}

void Request::nocInsert(sdkbase::types::FreezingReason reason, const std::string& text) const
{
    // The reason is passed as its number; no result is checked and nothing is thrown from here.
    sv_request_nocInsert(m_implementation->request.get(), static_cast<std::uint32_t>(reason), text.c_str());
}

void Request::nocRemove() const
{
    sv_request_nocRemove(m_implementation->request.get());
}

} // namespace sdkpp
} // namespace tamrix
