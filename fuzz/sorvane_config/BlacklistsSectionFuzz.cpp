// Runs the blacklist block grammars over arbitrary text: the first byte
// picks the <blacklists> block (fed into a blacklist store afterwards) or
// one of the address, domain and source list bodies; the rest is the input.
// Parse failures are expected, and so is a rewind past the stream's history
// (a domain label longer than it). A crash, any other exception, or a store
// that does not list a client network it was given is a fault.
#include "config/parser/AddressSection.h"
#include "config/parser/ApplyBlacklists.h"
#include "config/parser/BlacklistsSectionShim.h"
#include "config/parser/DomainSection.h"
#include "config/parser/SourceSection.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
namespace parser = tamrix::sorvane::config::parser;

namespace {

bool listsClient(const sorvane::config::policy::BlacklistConfig& store, const net::Netmask& network,
                 const net::EmailAddress& recipient)
{
    sorvane::policy::BlacklistReason reason = sorvane::policy::BLACKLIST_MAILFROM;
    return store.isBlacklisted(network.network(), net::EmailAddress(), recipient, reason) &&
           reason == sorvane::policy::BLACKLIST_IP;
}

void readBlacklists(io::InputStream& stream)
{
    parser::BlacklistsSection record;
    stream >> parser::blacklists_section(record, stream.line());
    sorvane::config::policy::BlacklistConfig store;
    parser::applyBlacklists(record, store);
    const net::EmailAddress anyone("someone", "example.com");
    for (const parser::SenderIpsSection& block : record.senderIps)
        for (const net::Netmask& network : block.sources)
            if (!listsClient(store, network, anyone))
                __builtin_trap();
    for (const parser::RecipientBlacklistSection& recipient : record.recipients)
        for (const net::EmailAddress& address : recipient.addresses)
            for (const parser::SenderIpsSection& block : recipient.senderIps)
                for (const net::Netmask& network : block.sources)
                    if (!listsClient(store, network, address))
                        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    io::MemoryDevice device(text);
    io::InputStream stream(device);
    try {
        switch (data[0] % 4) {
        case 0: {
            parser::EmailAddresses addresses;
            stream >> parser::address_section(addresses, 1);
            break;
        }
        case 1: {
            parser::DomainPatterns domains;
            stream >> parser::domain_section(domains, 1);
            for (const auto& domain : domains)
                if (domain.second.empty() || domain.first.empty())
                    __builtin_trap();
            break;
        }
        case 2: {
            parser::Networks sources;
            stream >> parser::source_section(sources, 1);
            break;
        }
        default:
            readBlacklists(stream);
            break;
        }
    } catch (const io::ParseFailed&) {
    } catch (const io::RewindFailed&) {
        // A domain label longer than the stream's rewind history; the file
        // framework reports it positioned.
    }
    return 0;
}
