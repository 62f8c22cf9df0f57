// Fuzz target for reading classification-database messages: the first byte
// chooses a response, a request or a record type, the second the size limit
// of the outer record (0: the session's default), and the rest is what a
// server (or a local client of the proxy) might send. A read must never
// consume more than the limit allows; a message that was read must write
// out and read back to the same bytes. Parse failures are expected;
// anything else escaping is a finding.
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/StringStream.h"
#include "libsvproto/ConnectRequest.h"
#include "libsvproto/ConnectResponse.h"
#include "libsvproto/CounterState.h"
#include "libsvproto/FeatureRequest.h"
#include "libsvproto/FeatureResponse.h"
#include "libsvproto/LinkData.h"
#include "libsvproto/LinkDataRequest.h"
#include "libsvproto/LinkDataResponse.h"
#include "libsvproto/LinkPattern.h"
#include "libsvproto/LinkTransform.h"
#include "libsvproto/MailAction.h"
#include "libsvproto/MailActionRequest.h"
#include "libsvproto/MailActionResponse.h"
#include "libsvproto/NocRequest.h"
#include "libsvproto/NocResponse.h"
#include "libsvproto/NocTestResult.h"
#include "libsvproto/PingRequest.h"
#include "libsvproto/PingResponse.h"
#include "libsvproto/QrlCondition.h"
#include "libsvproto/QrlParameter.h"
#include "libsvproto/QrlRevision.h"
#include "libsvproto/QrlRule.h"
#include "libsvproto/ReportData.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/ReportResponseData.h"
#include "libsvproto/SenderCondition.h"
#include "libsvproto/SenderRule.h"
#include "libsvproto/SvdbClientConfig.h"
#include "libsvproto/UpdateRequest.h"
#include "libsvproto/UpdateResponse.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
using namespace tamrix::svproto;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string written(const Serializable& value)
{
    io::StringStream out;
    value.serialize(out.stream());
    value.dump(out.stream(), 0);
    return out.str();
}

// Bytes in front of the outer record: the magic and type code of a
// connect request, the type code of other messages.
template <class T>
void check(const std::string& input, std::uint64_t limit, std::uint64_t prefix)
{
    T value;
    io::MemoryDevice device(input);
    io::InputStream in(device);
    try {
        value.deserialize(in, limit);
    } catch (const io::IoException&) {
        require(static_cast<std::uint64_t>(in.tell()) <= prefix + 4 + limit);
        return;
    }
    require(static_cast<std::uint64_t>(in.tell()) <= prefix + 4 + limit);

    // Writing normalises (unknown tags, repeated tags and keys go); the
    // normal form is a fixed point.
    const std::string first = written(value);
    io::StringStream wire;
    value.serialize(wire.stream());
    const std::string bytes = wire.str();
    io::MemoryDevice again(bytes);
    io::InputStream back(again);
    T copy;
    copy.deserialize(back, 0);
    require(back.tell() == static_cast<std::int64_t>(bytes.size()));
    require(written(copy) == first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint64_t limit = data[1] == 0 ? SvdbClientConfig::DEFAULT_MAX_RESPONSE_SIZE : data[1] * 8u;
    const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
    switch (data[0] % 32) {
    case 0:
        check<ConnectResponse>(input, limit, 4);
        break;
    case 1:
        check<ReportResponse>(input, limit, 4);
        break;
    case 2:
        check<PingResponse>(input, limit, 4);
        break;
    case 3:
        check<NocResponse>(input, limit, 4);
        break;
    case 4:
        check<MailActionResponse>(input, limit, 4);
        break;
    case 5:
        check<FeatureResponse>(input, limit, 4);
        break;
    case 6:
        check<UpdateResponse>(input, limit, 4);
        break;
    case 7:
        check<LinkDataResponse>(input, limit, 4);
        break;
    case 8:
        check<ReportResponseData>(input, limit, 0);
        break;
    case 9:
        check<SenderRule>(input, limit, 0);
        break;
    case 10:
        check<SenderCondition>(input, limit, 0);
        break;
    case 11:
        check<MailAction>(input, limit, 0);
        break;
    case 12:
        check<QrlRule>(input, limit, 0);
        break;
    case 13:
        check<QrlCondition>(input, limit, 0);
        break;
    case 14:
        check<QrlParameter>(input, limit, 0);
        break;
    case 15:
        check<QrlRevision>(input, limit, 0);
        break;
    case 16:
        check<LinkPattern>(input, limit, 0);
        break;
    case 17:
        check<LinkTransform>(input, limit, 0);
        break;
    case 18:
        check<LinkData>(input, limit, 0);
        break;
    case 19:
        check<ConnectRequest>(input, limit, 12);
        break;
    case 20:
        check<ReportRequest>(input, limit, 4);
        break;
    case 21:
        check<PingRequest>(input, limit, 4);
        break;
    case 22:
        check<NocRequest>(input, limit, 4);
        break;
    case 23:
        check<MailActionRequest>(input, limit, 4);
        break;
    case 24:
        check<FeatureRequest>(input, limit, 4);
        break;
    case 25:
        check<UpdateRequest>(input, limit, 4);
        break;
    case 26:
        check<LinkDataRequest>(input, limit, 4);
        break;
    case 27:
        check<ReportData>(input, limit, 0);
        break;
    case 28:
        check<NocTestResult>(input, limit, 0);
        break;
    default:
        break;
    }
    return 0;
}
