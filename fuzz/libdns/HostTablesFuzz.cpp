// Fuzz target for the readers of the hosts file and the host-alias file:
// the input is read as both. Parse failures of the hosts file (every
// io::IoException) are expected; the alias reader must never fail. Anything
// else escaping, an entry without a name or an address, a name longer than
// 255 characters, or an alias or host name of another form than the table
// accepts is a finding.
#include "libdns/HostAliases.h"
#include "libdns/Hosts.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    Hosts hosts;
    {
        io::MemoryDevice device(text);
        io::InputStream stream(device, text.size() + 1, text.size() + 1);
        try {
            hosts.read(stream);
        } catch (const io::IoException&) {
        }
    }
    for (const HostEntry& entry : hosts.entries()) {
        require(!entry.name.empty() && entry.name.size() <= 255);
        require(!entry.addresses.empty());
        for (const std::string& alias : entry.aliases)
            require(!alias.empty() && alias.size() <= 255);
        const HostEntry* found = nullptr;
        require(hosts.lookup(entry.name, &found) && found != nullptr);
    }

    HostAliases aliases;
    {
        io::MemoryDevice device(text);
        io::InputStream stream(device, text.size() + 1, text.size() + 1);
        aliases.read(stream);
    }
    for (const auto& alias : aliases.aliases()) {
        require(HostAliases::isAlias(alias.first));
        require(HostAliases::isName(alias.second));
        const std::string* name = nullptr;
        require(aliases.lookup(alias.first, &name) && name == &alias.second);
    }
    return 0;
}
