// Fuzz target for reading guardline response frames as a server (or anyone
// answering on its port) might send them: the input is a stream of frames,
// read one after the other as a connection would until one fails or the
// input ends. A frame must never be read past its 8-byte head and the
// 65,536-byte body limit; a frame that was read must write out and read
// back to the same members, and its verdict text must be fit for a reply
// line. Parse failures are expected; anything else escaping is a finding.
#include "libguardline/GuardlineClient.h"
#include "libguardline/GuardlineClientPool.h"
#include "libguardline/GuardlineCommon.h"
#include "libguardline/Response.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/StringStream.h"
#include "libnet/IpAddress.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
using namespace tamrix::guardline;

namespace {

const std::int64_t FRAME_LIMIT = 8 + GuardlineClient::MAX_BODY_LENGTH;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool unspecified(const net::IpAddress& address)
{
    return address == net::IpAddress::ANY || address == net::IpAddress::ANY_V6;
}

// The delay is fixed-point on the wire: written back it may lose the last
// unit.
bool same(const Response& a, const Response& b)
{
    const double delay = a.delay.seconds() - b.delay.seconds();
    return a.code == b.code && a.protocolId == b.protocolId && a.peerId == b.peerId && a.sessionId == b.sessionId &&
           (a.address == b.address || (unspecified(a.address) && unspecified(b.address))) && delay < 1e-9 &&
           delay > -1e-9 && a.text == b.text;
}

void checkReadBack(const Response& response)
{
    // A delay the encoding reads but cannot write.
    if (response.delay.seconds() > 2147483647.0 || response.delay.seconds() < -2147483648.0)
        return;
    io::StringStream out;
    response.serialize(out.stream());
    const std::string bytes = out.str();
    io::MemoryDevice device(bytes);
    io::InputStream in(device);
    Response copy;
    GuardlineClient::readResponse(in, copy);
    require(same(response, copy));
    require(in.tell() == static_cast<std::int64_t>(bytes.size()));
}

void checkVerdict(const Response& response)
{
    GuardlineResult result;
    result.set(response);
    require(result.text.size() <= MAX_REPLY_TEXT_LENGTH);
    for (char c : result.text)
        require(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) != 0x7F);
    require(result.delay.seconds() >= 0.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    io::MemoryDevice device(data, size);
    io::InputStream in(device);
    for (;;) {
        const std::int64_t start = in.tell();
        if (in.peek() < 0)
            break;
        Response response;
        try {
            GuardlineClient::readResponse(in, response);
        } catch (const io::IoException&) {
            require(in.tell() - start <= FRAME_LIMIT);
            break;
        }
        require(in.tell() - start <= FRAME_LIMIT);
        checkReadBack(response);
        checkVerdict(response);
    }
    return 0;
}
