// Fuzz target for the reader of frozen mails' control files: the input is
// a control file as it might lie in the store after a crash or by a hand's
// edit. A read either fails with an exception of the library's kinds or
// gives an envelope that, written and read again, comes back the same
// (but for empty recipients, which are not written).
// Anything else escaping, or a round trip that changes the envelope, is a
// finding.
#include "libdebug/Exception.h"
#include "libfridge/ControlFile.h"
#include "libio/InputShim.h"
#include "libio/StringStream.h"
#include "libsmtp/SmtpEnvelope.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    smtp::SmtpEnvelope envelope;
    base::Timestamp wakeTime;
    try {
        io::parse(text, fridge::in::fridge_control(envelope, wakeTime));
    } catch (const debug::Exception&) {
        return 0;
    }

    // The writer leaves out empty recipients (the store refuses them anyway).
    envelope.recipients.erase(net::EmailAddress());

    io::StringStream written;
    written.stream() << fridge::out::fridge_control(envelope, wakeTime);
    smtp::SmtpEnvelope again;
    base::Timestamp againWakeTime;
    io::parse(written.str(), fridge::in::fridge_control(again, againWakeTime));
    require(again == envelope);
    require(againWakeTime == wakeTime);
    return 0;
}
