// Fuzz target of the guardline section grammar: the input is the section's
// text, "<guardline>" tag included. Expected outcomes are a parse, an
// io::ParseFailed (a mismatched opening tag included) and the address
// type's "Invalid IP address" for a broadcast address given by name; any
// other outcome is a fault.
#include "libconfig/ConfigFileShim.h"
#include "libconfig/GuardlineSection.h"
#include "libdebug/Exception.h"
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
    const std::string text(reinterpret_cast<const char*>(data), size);
    io::MemoryDevice device(text);
    // Kept as far back as a configuration file's stream keeps it.
    io::InputStream stream(device, device.blockSize(), config::input_shims::config_file_shim::REWIND_LIMIT);
    guardline::GuardlineClientPoolConfig config;
    try {
        stream >> cfg::guardline_section(config, "guardline");
    } catch (const io::ParseFailed&) {
    } catch (const debug::InvalidArgumentException& e) {
        if (e.message() != "Invalid IP address")
            throw;
    }
    return 0;
}
