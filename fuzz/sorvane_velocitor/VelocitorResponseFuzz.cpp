// Fuzz target for what a velocitor server sends: the first byte chooses one
// of the nine response records, the setup record, an answer's frame id (an
// error or fatal frame in its place), the error record or a value passed
// over by its type; the second byte, times four, is the byte limit; the rest
// is the server's bytes. No read may consume more than its limit; a record
// that was read must write out and read back to the same bytes. Failures of
// the tagged serialisation and the server's error and fatal answers are
// expected; anything else escaping is a finding. Mail actions that were
// read are also converted into the daemon's, which may refuse them.
#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/StringStream.h"
#include "libserialize/ErrorInfo.h"
#include "libserialize/FatalResponse.h"
#include "libserialize/proto/Coders.h"
#include "libserialize/proto/Ids.h"
#include "libserialize/proto/Serializer.h"
#include "libserialize/proto/Skip.h"
#include "libvelocitor/Protocol.h"
#include "libvelocitor/ProtocolSetup.h"
#include "velocitor/Conversions.h"
#include "velocitor/Packets.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::serialize;
using namespace tamrix::sorvane::velocitor;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

template <class T>
std::string written(const T& value)
{
    io::StringStream out;
    proto::Serializer<T>()(value, out.stream());
    return out.str();
}

// Reads a T; returns the bytes consumed, or -1 after an expected failure.
template <class F>
std::int64_t bounded(const std::string& input, std::uint64_t limit, F read)
{
    io::MemoryDevice device(input);
    io::InputStream in(device);
    std::int64_t result = 0;
    try {
        read(in, limit);
        result = in.tell();
    } catch (const io::IoException&) {
        result = -1;
    } catch (const FatalResponse&) {
        result = -1;
    }
    require(static_cast<std::uint64_t>(in.tell()) <= limit);
    return result;
}

// Returns whether the record was read (into value).
template <class T>
bool checkRecord(const std::string& input, std::uint64_t limit, T& value)
{
    const std::int64_t consumed =
        bounded(input, limit, [&](io::InputStream& in, std::uint64_t n) { proto::Deserializer<T>()(value, in, n); });
    if (consumed < 0)
        return false;
    // Writing normalises (defaults left out, unknown and repeated members
    // gone); the normal form is a fixed point.
    const std::string first = written(value);
    T copy;
    const std::int64_t again = bounded(first, first.size(), [&](io::InputStream& in, std::uint64_t n) {
        proto::Deserializer<T>()(copy, in, n);
    });
    require(again == static_cast<std::int64_t>(first.size()));
    require(written(copy) == first);
    return true;
}

template <class T>
void checkRecord(const std::string& input, std::uint64_t limit)
{
    T value;
    checkRecord(input, limit, value);
}

// The answer's header names and values, servers, addresses and mail types
// are parsed only when the daemon converts them; a refusal is expected, a
// broken internal assumption is not.
void checkConversion(const std::vector<MailAction>& actions)
{
    try {
        toMailActions(actions);
    } catch (const debug::AssertionFailed&) {
        __builtin_trap();
    } catch (const debug::Exception&) {
    }
}

void checkErrorRecord(const std::string& input, std::uint64_t limit)
{
    ErrorInfo info;
    if (bounded(input, limit, [&](io::InputStream& in, std::uint64_t n) { proto::impl::decode(info, in, n); }) < 0)
        return;
    io::StringStream out;
    proto::impl::encode(info, out.stream());
    ErrorInfo copy;
    require(bounded(out.str(), out.str().size(), [&](io::InputStream& in, std::uint64_t n) {
                proto::impl::decode(copy, in, n);
            }) == static_cast<std::int64_t>(out.str().size()));
    require(copy == info);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint64_t limit = data[1] * 4u;
    const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
    switch (data[0] % 16) {
    case 0:
        checkRecord<LocalDomainResponsePacket>(input, limit);
        break;
    case 1:
        checkRecord<RecipientResponsePacket>(input, limit);
        break;
    case 2:
        checkRecord<BlacklistResponsePacket>(input, limit);
        break;
    case 3:
        checkRecord<BatvPolicyResponsePacket>(input, limit);
        break;
    case 4:
        checkRecord<TlsPolicyResponsePacket>(input, limit);
        break;
    case 5:
        checkRecord<CertificateResponsePacket>(input, limit);
        break;
    case 6:
        checkRecord<FeatureResponsePacket>(input, limit);
        break;
    case 7: {
        MailActionResponsePacket answer;
        if (checkRecord(input, limit, answer))
            checkConversion(answer.actions);
        break;
    }
    case 8:
        checkRecord<IpBlockResponsePacket>(input, limit);
        break;
    case 9:
        checkRecord<tamrix::velocitor::ProtocolSetup>(input, limit);
        break;
    case 10:
        bounded(input, limit, [](io::InputStream& in, std::uint64_t n) {
            proto::impl::verifyId(tamrix::velocitor::PROTO_ID_RESPONSE, in, n);
        });
        break;
    case 11:
        checkErrorRecord(input, limit);
        break;
    case 12:
        bounded(input, limit, [](io::InputStream& in, std::uint64_t n) { proto::impl::skipByType(in, n); });
        break;
    default:
        break;
    }
    return 0;
}
