// Fuzz target for the grammars of the host's resolver files: the input is
// read as a resolver configuration file, a host configuration file, a
// name-service switch file and a RES_OPTIONS value. Parse failures (every
// io::IoException) are expected; anything else escaping, or an order of
// name sources holding other letters than b and f, is a finding.
#include "libdns/Shims.h"
#include "libdns/posix/HostConfShims.h"
#include "libdns/posix/NsswitchConfShims.h"
#include "libdns/posix/ResolvConf.h"
#include "libdns/posix/ResolvConfShims.h"
#include "libio/IoException.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
using namespace tamrix::dns;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkOrder(const std::string& lookup)
{
    require(!lookup.empty());
    require(lookup.find_first_not_of("bf") == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    ResolvConf resolv;
    try {
        parseText(text, resolv_conf_shim(resolv));
    } catch (const io::IoException&) {
    }
    checkOrder(resolv.lookup);
    require(resolv.lookup.size() <= 2);
    for (const std::string& domain : resolv.search)
        require(!domain.empty() && domain.size() <= 255);

    ResolvConf host;
    try {
        parseText(text, host_conf_shim(host));
    } catch (const io::IoException&) {
    }
    checkOrder(host.lookup);

    ResolvConf nsswitch;
    try {
        parseText(text, nsswitch_conf_shim(nsswitch));
    } catch (const io::IoException&) {
    }
    checkOrder(nsswitch.lookup);

    ResolvConf::Options options;
    try {
        parseText(text, resolv_conf_options(options));
    } catch (const io::IoException&) {
    }
    return 0;
}
