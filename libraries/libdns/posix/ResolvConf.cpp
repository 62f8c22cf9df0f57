/*
 * Builds the resolver configuration from the host's files and environment and shares it through a
 * process-wide published table. init applies its sources in a fixed order, so each later one can
 * override an earlier one: the resolver configuration file (which must read and parse),
 * LOCALDOMAIN, RES_OPTIONS, the host-name domain when no search list remains, the host
 * configuration file, RESOLV_SERV_ORDER and the name-service switch file. instance asks the table
 * to load and then returns its current record, while reload installs a fresh record only when init
 * completes.
 */
#include "libdns/posix/ResolvConf.h"

#include "libbase/StringTools.h"
#include "libdns/PublishedTable.h"
#include "libdns/Shims.h"
#include "libdns/posix/HostConfShims.h"
#include "libdns/posix/NsswitchConfShims.h"
#include "libdns/posix/ResolvConfShims.h"
#include "libdns/posix/ResolverPaths.h"
#include "libio/IoException.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/DomainName.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tamrix {
namespace dns {

// The letter b stands for DNS and f for the hosts file, so by default the hosts file is asked
// first.
const char* const ResolvConf::DEFAULT_LOOKUP = "fb";

namespace {

// Built on first use, so that a reader running during static
// initialisation finds it ready.
PublishedTable<ResolvConf>& published()
{
    static PublishedTable<ResolvConf> table;
    return table;
}

void fill(ResolvConf& conf) { conf.init(); }

const char* environment(const char* name) { return std::getenv(name); }

// The name of this host as gethostname() gives it, or the test seam's.
std::string hostName(const ResolverPaths& paths)
{
    if (paths.fixedHostName)
        return paths.hostName;
    char buffer[256];
    if (::gethostname(buffer, sizeof buffer) != 0)
        throw io::UnixIoException::fromErrno("gethostname", errno, __FILE__, __LINE__);
    // gethostname need not terminate a truncated name, so the last byte is forced to NUL.
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

// The parent domain of the host name, or nothing.
void addHostDomain(const std::string& host, std::vector<std::string>& search)
{
    net::DomainName name;
    try {
        name = net::DomainName(host);
    } catch (const debug::InvalidArgumentException&) {
        // A host name that is not a valid domain name adds no search domain.
        return;
    }
    if (name.empty())
        return;
    name.up();
    // A single-label host name has no parent, so nothing is added.
    if (!name.empty())
        search.push_back(name.toString());
}

// The words of a text between runs of white space.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> result;
    const base::IsSpace isSpace;
    std::string::size_type i = 0;
    // For example, " a\tb  c " gives a, b and c, and blanks alone give no words.
    while (i < text.size()) {
        while (i < text.size() && isSpace(static_cast<unsigned char>(text[i])))
            ++i;
        const std::string::size_type start = i;
        while (i < text.size() && !isSpace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            result.push_back(text.substr(start, i - start));
    }
    return result;
}

// The pieces between commas: "bind" gives "b", "hosts" "f", exactly and
// each time.
std::string servOrder(const std::string& text)
{
    // Unlike orderLetters, matching here is exact and repeats are kept, so "bind, hosts,bind"
    // gives "bfb".
    std::vector<std::string> pieces;
    base::splitString(text, pieces, ",", base::BitFlags<base::SplitStringOptions>());
    std::string letters;
    for (const std::string& raw : pieces) {
        const std::string piece = base::trim(raw, " \t\r\n");
        if (piece == "bind")
            letters.push_back('b');
        else if (piece == "hosts")
            letters.push_back('f');
    }
    return letters;
}

// Reads an optional file into the record; its failures end only this step.
void readOptional(const std::string& path, const io::input_shim& shim)
{
    // Only IoExceptions are caught, so a missing or oversized optional file leaves the record as
    // it was.
    try {
        parseText(readFile(path, MAX_RESOLVER_FILE_SIZE), shim);
    } catch (const io::IoException&) {
    }
}

} // namespace

ResolvConf::Options::Options()
    : debug(false),
      ndots(DEFAULT_NDOTS),
      timeout(DEFAULT_TIMEOUT),
      attempts(DEFAULT_ATTEMPTS),
      rotate(false),
      noCheckNames(false),
      inet6(false)
{
}

ResolvConf::ResolvConf() : lookup(DEFAULT_LOOKUP)
{
}

void ResolvConf::init()
{
    const ResolverPaths paths = ResolverPaths::current();

    parseText(readFile(paths.resolvConf, MAX_RESOLVER_FILE_SIZE), resolv_conf_shim(*this));

    // LOCALDOMAIN replaces the file's search list. An empty value clears the list, and the
    // host-domain step below then refills it.
    if (const char* localDomain = environment("LOCALDOMAIN"))
        search = words(localDomain);

    if (const char* resOptions = environment("RES_OPTIONS")) {
        const std::string value(resOptions);
        // The options are parsed into a copy and committed only on success, so an oversized
        // RES_OPTIONS, or one that fails with an IoException, keeps the file's options.
        Options parsed(options);
        try {
            if (value.size() <= MAX_RESOLVER_FILE_SIZE) {
                parseText(value, resolv_conf_options(parsed));
                options = parsed;
            }
        } catch (const io::IoException&) {
        }
    }

    if (search.empty())
        addHostDomain(hostName(paths), search);

    const char* hostConf = environment("RESOLV_HOST_CONF");
    readOptional(hostConf ? std::string(hostConf) : paths.hostConf, host_conf_shim(*this));

    // This is applied after the host configuration file, so it overrides that file's order; the
    // switch file read next overrides both.
    if (const char* servOrderValue = environment("RESOLV_SERV_ORDER")) {
        const std::string letters = servOrder(servOrderValue);
        if (!letters.empty())
            lookup = letters;
    }

    readOptional(paths.nsswitchConf, nsswitch_conf_shim(*this));

    // The check comes last, after all sources, so init fails when no source gave a name server.
    if (nameservers.empty())
        throw io::IoException("no nameservers defined", __FILE__, __LINE__);
}

bool ResolvConf::load()
{
    return published().load(fill);
}

base::SharedPtr<ResolvConf> ResolvConf::instance()
{
    load();
    return published().current();
}

void ResolvConf::reload()
{
    if (load())
        return;
    base::SharedPtr<ResolvConf> conf(new ResolvConf);
    try {
        conf->init();
    } catch (const io::IoException&) {
        // A failed init leaves the published record in place.
        return;
    }
    published().install(conf);
}

} // namespace dns
} // namespace tamrix
