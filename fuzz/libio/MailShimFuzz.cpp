// Fuzz target for the mail grammar's input shims and the path printer. The
// first byte picks a shim, the second the size (1 to 32) of the pieces a
// second, trickling device hands out, the third the limit; the rest is the
// text. Each shim runs once over a buffer holding the whole text and once
// over the trickling device: the outcome (failure class and message, bytes
// consumed, targets) must be the same. A path or mailbox that reads prints
// unless its local part and domain exceed the path limit (a mailbox read
// with a larger limit), and its print reads back to the same values.
#include "libdebug/Exception.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MailInputShims.h"
#include "libio/MailOutputShims.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
using namespace tamrix::io;
namespace in = tamrix::io::input_shims;
namespace out = tamrix::io::output_shims;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// A memory device whose reads return at most a few bytes.
class TrickleDevice : public MemoryDevice {
public:
    TrickleDevice(const std::string& text, std::size_t most) : MemoryDevice(text), m_most(most) {}
    std::size_t read(void* buffer, std::size_t size) override
    {
        return MemoryDevice::read(buffer, std::min(size, m_most));
    }

private:
    std::size_t m_most;
};

struct Targets {
    // No shim stores a blank here, so a target left alone shows.
    std::string a = "stale a";
    std::string b = "stale b";
};

struct Outcome {
    std::string error;
    std::int64_t consumed = 0;
    Targets targets;

    bool operator==(const Outcome& o) const
    {
        return error == o.error && consumed == o.consumed && targets.a == o.targets.a &&
               targets.b == o.targets.b;
    }
};

const int SHIMS = 15;

void parseWith(int which, std::size_t limit, Targets& t, InputStream& stream)
{
    switch (which) {
    case 0: in::rfc2821_path(t.a, t.b, limit).parse(stream); break;
    case 1: in::rfc2821_mailbox(t.a, t.b, limit).parse(stream); break;
    case 2: in::rfc2821_localpart(t.a, limit).parse(stream); break;
    case 3: in::rfc2821_dot_string(t.a, limit).parse(stream); break;
    case 4: in::rfc2821_atom(t.a, limit).parse(stream); break;
    case 5: in::rfc2821_quoted_string(t.a, limit).parse(stream); break;
    case 6: in::rfc2821_quoted_string_content(t.a, limit).parse(stream); break;
    case 7: in::rfc2821_domain(t.a, limit).parse(stream); break;
    case 8: in::rfc2821_domain_name(t.a, limit).parse(stream); break;
    case 9: in::rfc2821_ldh_string(t.a, limit).parse(stream); break;
    case 10: in::ipv4_address_literal(t.a).parse(stream); break;
    case 11: in::ipv6_address_literal(t.a).parse(stream); break;
    case 12: in::general_address_literal(t.a, t.b, limit).parse(stream); break;
    case 13: in::rfc3461_xtext(t.a, limit).parse(stream); break;
    default: in::base64_string(t.a, limit).parse(stream); break;
    }
}

Outcome run(int which, std::size_t limit, const std::string& text, std::size_t trickle)
{
    TrickleDevice device(text, trickle);
    InputStream stream(device, trickle);
    Outcome outcome;
    try {
        parseWith(which, limit, outcome.targets, stream);
    } catch (const SizeExceeded& e) {
        outcome.error = "SizeExceeded: " + e.message();
    } catch (const MatchFailed& e) {
        outcome.error = "MatchFailed: " + e.message();
    } catch (const ParseFailed& e) {
        outcome.error = "ParseFailed: " + e.message();
    }
    // Anything else (RewindFailed above all) escapes and is a finding.
    outcome.consumed = stream.tell();
    return outcome;
}

std::string printPath(const std::string& localpart, const std::string& domain)
{
    std::string text;
    StringDevice device(text, OPEN_WRITE);
    OutputStream stream(device);
    stream << out::rfc2821_path(localpart, domain);
    stream.flush();
    return text;
}

// A path or mailbox that was read prints, and reads back the same.
void roundTrip(const Targets& read)
{
    if (read.b == Targets().b)
        return; // the bare postmaster: no domain to print
    std::string printed;
    try {
        printed = printPath(read.a, read.b);
    } catch (const debug::InvalidArgumentException&) {
        require(read.a.size() + read.b.size() > in::RFC2821_PATH_LIMIT);
        return;
    }
    require(printed.size() >= 2 && printed.front() == '<' && printed.back() == '>');
    const std::string mailbox = printed.substr(1, printed.size() - 2);
    Targets again;
    MemoryDevice device(mailbox);
    InputStream stream(device);
    in::rfc2821_mailbox(again.a, again.b, UNBOUNDED).parse(stream);
    require(stream.tell() == static_cast<std::int64_t>(mailbox.size()));
    require(again.a == read.a && again.b == read.b);
    require(printPath(again.a, again.b) == printed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 4096)
        return 0;
    const int which = data[0] % SHIMS;
    const std::size_t trickle = 1 + data[1] % 32;
    const std::size_t limits[] = {in::RFC2821_PATH_LIMIT, in::RFC2821_DOMAIN_LIMIT, 0, 1, 8, 64, 300};
    const std::size_t limit = data[2] < 7 * 32 ? limits[data[2] % 7] : data[2];
    const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);

    const Outcome whole = run(which, limit, text, text.size() + 1);
    const Outcome pieces = run(which, limit, text, trickle);
    require(whole == pieces);

    if (whole.error.empty() && (which == 0 || which == 1))
        roundTrip(whole.targets);
    return 0;
}
