#include "libsdk/ScanMail.h"

#include "libbase/SharedPtr.h"
#include "libcodec/ClippingDevice.h"
#include "libdebug/Assert.h"
#include "libengine/Engine.h"
#include "libio/SeekableDevice.h"
#include "libmime/DeviceStore.h"
#include "libmime/Email.h"
#include "libmime/ParserFlags.h"
#include "libsdk/CallbackMemoryManager.h"
#include "libsdk/ConfigHandle.h"
#include "libsdk/Conversions.h"
#include "libsdk/EngineHandle.h"
#include "libsdkbase/MemoryManager.h"

#include <cstring>
#include <utility>

namespace tamrix {
namespace sdk {

namespace {

constexpr char ENVELOPE_MARKER[] = "From ";
constexpr std::size_t ENVELOPE_MARKER_LENGTH = sizeof ENVELOPE_MARKER - 1;
constexpr std::size_t ENVELOPE_READ_CHUNK = 4096;

// Where the mail starts: after an envelope line when the data begins with
// one ("From " exactly, through CR, LF or CRLF, or through the end), else
// at 0. Leaves the device's position anywhere.
std::int64_t mailStart(io::SeekableDevice& device)
{
    char marker[ENVELOPE_MARKER_LENGTH];
    std::size_t got = 0;
    while (got < sizeof marker) {
        const std::size_t n = device.read(marker + got, sizeof marker - got);
        if (n == 0)
            return 0;
        got += n;
    }
    if (std::memcmp(marker, ENVELOPE_MARKER, sizeof marker) != 0)
        return 0;
    std::int64_t position = static_cast<std::int64_t>(sizeof marker);
    char chunk[ENVELOPE_READ_CHUNK];
    bool afterCr = false;
    for (;;) {
        const std::size_t n = device.read(chunk, sizeof chunk);
        if (n == 0)
            return position;
        for (std::size_t i = 0; i < n; ++i) {
            if (afterCr)
                return position + (chunk[i] == '\n' ? 1 : 0);
            ++position;
            if (chunk[i] == '\n')
                return position;
            afterCr = chunk[i] == '\r';
        }
    }
}

// Clears the engine scan request's manager when the scan ends: it lives
// only as long as the scan.
class MemoryManagerScope {
public:
    MemoryManagerScope(engine::ScanRequest& request, sdkbase::MemoryManager& manager) : m_request(request)
    {
        m_request.memoryManager = &manager;
    }
    ~MemoryManagerScope() { m_request.memoryManager = nullptr; }
    MemoryManagerScope(const MemoryManagerScope&) = delete;
    MemoryManagerScope& operator=(const MemoryManagerScope&) = delete;

private:
    engine::ScanRequest& m_request;
};

} // namespace

void scanMail(SvRequest_s& request, io::SeekableDevice& device)
{
    TAMRIX_ASSERT(request.engine != 0);
    const SvConfig_s& config = *request.engine->config;
    base::UniquePtr<sdkbase::MemoryManager> manager(
        config.memoryCallbacks.malloc != nullptr
            ? new CallbackMemoryManager(config.memoryCallbacks, request.memoryContext)
            : new sdkbase::MemoryManager());

    const std::int64_t size = device.seek(0, io::FROM_END);
    device.seek(0, io::FROM_BEGIN);
    const std::int64_t start = mailStart(device);
    device.seek(0, io::FROM_BEGIN);
    io::ClippingDevice window(device, start, size - start);

    mime::Email email;
    email.parse(base::SharedPtr<mime::Store>(new mime::DeviceStore(window)), mime::allParserFlags(),
                SCAN_NESTING_LIMIT);

    if (request.scanRequest.rcptTos.empty() && !request.featuresSet)
        request.scanRequest.features = scanFeatureToInternal(SV_SCAN_ALL);
    request.scanRequest.mailSize = static_cast<std::uint64_t>(size - start);
    // The engine fills a copy: a failed scan leaves the last id and results,
    // a second scan replaces them.
    engine::ScanRequest scan = request.scanRequest;
    scan.uniqueId.clear();
    scan.results.clear();
    {
        MemoryManagerScope scope(scan, *manager);
        // Its unique id (the scan id when given) and results go into scan.
        request.engine->engine->scanEmail(&email, &scan, request.scanId);
    }
    request.scanRequest = std::move(scan);
    request.rebuildResults();
}

} // namespace sdk
} // namespace tamrix
