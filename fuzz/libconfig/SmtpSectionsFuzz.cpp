// Fuzz target of the SMTP protocol and relay section grammars: the first
// byte picks the section (even: protocol section "<smtp>", odd: relay
// section "<relay>"), the rest is the section's text. Every outcome but a
// parse or an io::ParseFailed (a mismatched opening tag included) is a
// fault.
#include "libconfig/ConfigFileShim.h"
#include "libconfig/SmtpProtocolSection.h"
#include "libconfig/SmtpRelaySection.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
namespace cfg = tamrix::config::input_shims;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool relay = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    io::MemoryDevice device(text);
    // Kept as far back as a configuration file's stream keeps it.
    io::InputStream stream(device, device.blockSize(), config::input_shims::config_file_shim::REWIND_LIMIT);
    smtp::SmtpProtocolConfig protocol;
    smtp::SmtpClientFactoryConfig factory;
    smtp::SmtpClientPoolConfig pool;
    try {
        if (relay)
            stream >> cfg::smtp_relay_section(factory, pool, "relay");
        else
            stream >> cfg::smtp_protocol_section(protocol, "smtp");
    } catch (const io::ParseFailed&) {
    }
    return 0;
}
