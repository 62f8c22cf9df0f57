/*
 * Parses the hosts file into HostEntry values with the input-shim combinators and publishes one
 * table for the process. The file shim matches host lines, or skips any other line, until end of
 * input. Each host line is passed to add() as soon as its end of line has matched, so a failure
 * later in the input leaves the earlier entries in place. add() merges a line that names a known
 * host into that host's entry. The static load(), instance() and reload() wrap a PublishedTable
 * and swallow std::exception from init() on first load and on reload.
 */
#include "libdns/Hosts.h"

#include "libbase/StringTools.h"
#include "libdns/PublishedTable.h"
#include "libdns/Shims.h"
#include "libdns/posix/ResolverPaths.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MailInputShims.h"
#include "libio/Path.h"

#include <algorithm>
#include <exception>

namespace tamrix {
namespace dns {

namespace {

// The longest host name or alias of the file.
const std::size_t NAME_LIMIT = 255;

// Separates the fields of a host line; the leading white space is matched by hws instead.
const hws_shim blanks(1);

// One host line: optional blanks, an address, blanks, the canonical name,
// alias names each after blanks, the end of the line. Adds the line's
// entry to the table at once.
class host_entry_shim : public io::input_shim {
public:
    explicit host_entry_shim(Hosts& target) : m_target(target) {}

    void parse(io::InputStream& stream) const override
    {
        HostEntry entry;
        net::IpAddress address;
        hws.parse(stream);
        ipaddress_shim(address).parse(stream);
        blanks.parse(stream);
        io::input_shims::rfc2821_domain_name(entry.name, NAME_LIMIT).parse(stream);
        for (;;) {
            // The position is saved before the blanks so that a failed alias can be undone
            // completely.
            const std::int64_t start = stream.tell();
            std::string alias;
            try {
                blanks.parse(stream);
                io::input_shims::rfc2821_domain_name(alias, NAME_LIMIT).parse(stream);
            } catch (const io::MatchFailed&) {
                // Rewinding puts back the blanks as well, so eol sees the stream where the last
                // alias ended.
                stream.rewind(start);
                break;
            }
            entry.aliases.push_back(alias);
        }
        eol.parse(stream);
        // A line carries one address; a host gains more when add() merges later lines that name
        // it.
        entry.addresses.push_back(address);
        // The entry is added only after eol matched, so a line that fails anywhere adds nothing.
        m_target.add(entry);
    }

private:
    Hosts& m_target;
};

// The whole file: host lines, every other line skipped, then the end.
class hosts_file_shim : public io::input_shim {
public:
    explicit hosts_file_shim(Hosts& target) : m_target(target) {}

    void parse(io::InputStream& stream) const override
    {
        const host_entry_shim entry(m_target);
        const io::input_shims::alternate line(entry, skip_line);
        io::input_shims::kleene(line).parse(stream);
        io::input_shims::eof.parse(stream);
    }

private:
    Hosts& m_target;
};

// Built on first use, so that a reader running during static
// initialisation finds it ready.
PublishedTable<Hosts>& published()
{
    static PublishedTable<Hosts> table;
    return table;
}

// A first load installs whatever could be read.
void fillForLoad(Hosts& hosts)
{
    try {
        // If reading fails the table stays empty, and if parsing fails it holds the entries added
        // before the failure.
        hosts.init();
    } catch (const std::exception&) {
    }
}

template <class T, class Equal>
void appendMerged(std::vector<T>& list, const std::vector<T>& more, Equal equal)
{
    list.insert(list.end(), more.begin(), more.end());
    // std::unique drops only neighbouring duplicates: [a, b] plus [b, c] gives [a, b, c], but [a,
    // b] plus [a] stays [a, b, a].
    list.erase(std::unique(list.begin(), list.end(), equal), list.end());
}

} // namespace

bool Hosts::path(io::Path& path)
{
    // The location comes from the installed ResolverPaths, and the result is always true.
    path = io::Path(ResolverPaths::current().hosts);
    return true;
}

void Hosts::init()
{
    io::Path file;
    if (!path(file))
        return;
    // The file is read before the entries are cleared, so a read error keeps the old ones.
    const std::string text = readFile(file.toString(), MAX_RESOLVER_FILE_SIZE);
    m_entries.clear();
    parseText(text, hosts_file_shim(*this));
}

void Hosts::read(io::InputStream& stream)
{
    m_entries.clear();
    hosts_file_shim(*this).parse(stream);
}

void Hosts::add(const HostEntry& entry)
{
    // The search is linear and ignores letter case; "Mail.Example" then "mail.example" merge,
    // keeping the first spelling as canonical name.
    for (HostEntry& known : m_entries) {
        if (!base::equalNoCase(known.name, entry.name))
            continue;
        appendMerged(known.aliases, entry.aliases,
                     [](const std::string& a, const std::string& b) { return base::equalNoCase(a, b); });
        appendMerged(known.addresses, entry.addresses,
                     [](const net::IpAddress& a, const net::IpAddress& b) { return a == b; });
        return;
    }
    m_entries.push_back(entry);
}

bool Hosts::lookup(const std::string& name, const HostEntry** entry) const
{
    for (const HostEntry& known : m_entries) {
        bool equal = base::equalNoCase(known.name, name);
        // The alias scan stops at the first match.
        for (auto alias = known.aliases.begin(); !equal && alias != known.aliases.end(); ++alias)
            equal = base::equalNoCase(*alias, name);
        if (equal) {
            if (entry)
                *entry = &known;
            return true;
        }
    }
    if (entry)
        *entry = nullptr;
    return false;
}

bool Hosts::load()
{
    return published().load(fillForLoad);
}

base::SharedPtr<Hosts> Hosts::instance()
{
    load();
    return published().current();
}

void Hosts::reload()
{
    if (load())
        return;
    base::SharedPtr<Hosts> hosts(new Hosts);
    try {
        hosts->init();
    } catch (const std::exception&) {
        // Any std::exception keeps the installed table.
        return;
    }
    published().install(hosts);
}

} // namespace dns
} // namespace tamrix
