// Fuzz target for the server profile: the input is what a server might
// answer to EHLO, read as one reply and turned into a profile. Reading may
// fail (that is the reply reader's business); the profile must never fail,
// never carry a bit it does not know, and never depend on the greeting
// line.
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libsmtp/SmtpProfile.h"
#include "libsmtp/SmtpResponse.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

using namespace tamrix;
using namespace tamrix::smtp;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    io::MemoryDevice device(data, size);
    io::InputStream stream(device);
    SmtpResponse reply;
    try {
        stream >> reply;
    } catch (const debug::Exception&) {
        return 0;
    }
    const SmtpProfile profile = parseSmtpProfile(reply);

    base::BitFlags<SmtpExtension, 32> known;
    for (SmtpExtension e : {EXTENSION_8BITMIME, EXTENSION_SIZE, EXTENSION_STARTTLS, EXTENSION_XCLIENT,
                            EXTENSION_XFORWARD, EXTENSION_AUTH, EXTENSION_DSN})
        known.set(e);
    require((profile.extensions & ~known).empty());
    require((profile.xclientAttributes & ~31) == 0);
    require((profile.xforwardAttributes & ~63) == 0);
    require(profile.extensions.isSet(EXTENSION_SIZE) || profile.maxSize == 0);

    // Another greeting changes nothing.
    if (!reply.lines().empty()) {
        std::list<std::string> lines = reply.lines();
        lines.front() = "STARTTLS DSN 8BITMIME SIZE 1";
        SmtpResponse other;
        other.setReply(250, lines);
        require(parseSmtpProfile(other) == profile);
    }
    return 0;
}
