// Runs the daemon's whole configuration file over arbitrary text: the root
// grammar with every top-level section, read as one in-memory file. An
// input holding the word include (in any case) is skipped, so nothing is
// opened from the disk. Expected outcomes are a parse and the positioned
// parse failure the file framework raises for every fault it meets; a
// crash or any other exception is a finding.
#include "config/Config.h"
#include "config/parser/ConfigShim.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
namespace sconfig = tamrix::sorvane::config;

namespace {

bool mentionsInclude(const std::string& text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower.find("include") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (mentionsInclude(text))
        return 0;
    io::MemoryDevice device(text);
    io::InputStream stream(device);
    sconfig::Config settings;
    try {
        sconfig::parser::config_shim(settings).parseFile(stream, io::Path("fuzz.conf"));
    } catch (const io::ParseFailed&) {
    }
    return 0;
}
