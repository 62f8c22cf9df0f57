/*
 * Parsers for the lines of the resolver configuration file, each writing straight into a field of
 * a ResolvConf. resolv_conf_shim tries the six keyword parsers and then skip_line on each line,
 * repeats that until no line matches and then demands the end of input. Each keyword parser reads
 * its keyword, its values into a local and the end of line before it touches the target, so a line
 * that fails partway leaves the record as it was.
 */
#include "libdns/posix/ResolvConfShims.h"

#include "libbase/Convert.h"
#include "libbase/StringTools.h"
#include "libdns/Shims.h"
#include "libio/InputShims.h"
#include "libio/IoException.h"
#include "libio/MailInputShims.h"

namespace tamrix {
namespace dns {

namespace {

using io::input_shims::alternate;
using io::input_shims::caseliteral;
using io::input_shims::list_shim;
using io::input_shims::sequence_of;

const hws_shim blanks(1);

io::input_shims::rfc2821_domain_name make_domain_shim(std::string& target)
{
    return io::input_shims::rfc2821_domain_name(target, io::input_shims::RFC2821_DOMAIN_LIMIT);
}

sequence_of make_word_shim(std::string& target)
{
    return sequence_of(target, "A-Za-z", 1, MAX_RESOLVER_FILE_SIZE);
}

// Digits, '-' and ':' are allowed so that no-check-names and ndots:2 each read as one word.
sequence_of make_option_shim(std::string& target)
{
    return sequence_of(target, "-A-Za-z0-9:", 1, MAX_RESOLVER_FILE_SIZE);
}

netmask_shim make_netmask_shim(net::Netmask& target)
{
    return netmask_shim(target);
}

// The keyword at the start of the line and the blanks after it.
void keyword(io::InputStream& stream, const char* word)
{
    caseliteral(word).parse(stream);
    // Because blanks must follow, a keyword alone on its line, or run into its value, does not
    // match.
    blanks.parse(stream);
}

// A whole decimal unsigned 32-bit number, an optional "+" allowed.
bool toNumber(const std::string& text, std::uint32_t& value)
{
    // On a debug::Exception from base::strtoi, value keeps what it had and the word is refused.
    try {
        value = base::strtoi<std::uint32_t>(text, 10);
        return true;
    } catch (const debug::Exception&) {
        return false;
    }
}

// A word it does not know, or whose number does not read, changes nothing; the flags can only be
// turned on, never off.
void applyOption(const std::string& word, ResolvConf::Options& options)
{
    const std::string::size_type colon = word.find(':');
    if (colon == std::string::npos) {
        if (base::equalNoCase(word, "debug"))
            options.debug = true;
        else if (base::equalNoCase(word, "rotate"))
            options.rotate = true;
        else if (base::equalNoCase(word, "no-check-names"))
            options.noCheckNames = true;
        else if (base::equalNoCase(word, "inet6"))
            options.inet6 = true;
        return;
    }
    // The name ends at the first colon: ndots:3 gives ndots and 3, while debug:1 names no numeric
    // option and is ignored.
    const std::string name = word.substr(0, colon);
    std::uint32_t value = 0;
    if (!toNumber(word.substr(colon + 1), value))
        return;
    if (base::equalNoCase(name, "ndots"))
        options.ndots = value;
    else if (base::equalNoCase(name, "attempts"))
        options.attempts = value;
    else if (base::equalNoCase(name, "timeout"))
        options.timeout = static_cast<double>(value);
}

} // namespace

void resolv_conf_shim::parse(io::InputStream& stream) const
{
    const resolv_conf_nameserver nameserver(m_target.nameservers);
    const resolv_conf_domain domain(m_target.search);
    const resolv_conf_search search(m_target.search);
    const resolv_conf_lookup lookup(m_target.lookup);
    const resolv_conf_sortlist sortlist(m_target.sortlist);
    const resolv_conf_options options(m_target.options);
    // Built from the innermost outward, so line1 tries nameserver, domain, search, lookup,
    // sortlist and options in that order, and skip_line last.
    const alternate line6(options, skip_line);
    const alternate line5(sortlist, line6);
    const alternate line4(lookup, line5);
    const alternate line3(search, line4);
    const alternate line2(domain, line3);
    const alternate line1(nameserver, line2);
    // kleene stops at the first line that none of them takes; eof then fails the whole file on
    // anything left unread.
    io::input_shims::kleene(line1).parse(stream);
    io::input_shims::eof.parse(stream);
}

void resolv_conf_nameserver::parse(io::InputStream& stream) const
{
    keyword(stream, "nameserver");
    net::IpAddress address;
    ipaddress_shim(address).parse(stream);
    eol.parse(stream);
    m_target.push_back(address);
}

void resolv_conf_domain::parse(io::InputStream& stream) const
{
    keyword(stream, "domain");
    std::string name;
    make_domain_shim(name).parse(stream);
    eol.parse(stream);
    // So search a.test b.test followed by domain c.test leaves c.test alone; whichever of the two
    // lines comes last wins.
    m_target.assign(1, name);
}

void resolv_conf_search::parse(io::InputStream& stream) const
{
    keyword(stream, "search");
    std::vector<std::string> names;
    list_shim(names, make_domain_shim, blanks).parse(stream);
    eol.parse(stream);
    m_target.swap(names);
}

void resolv_conf_lookup::parse(io::InputStream& stream) const
{
    keyword(stream, "lookup");
    std::vector<std::string> words;
    list_shim(words, make_word_shim, blanks).parse(stream);
    eol.parse(stream);
    // When orderLetters gives nothing, the earlier order stays.
    const std::string letters = orderLetters(words, "bind", "file");
    if (!letters.empty())
        m_target = letters;
}

void resolv_conf_sortlist::parse(io::InputStream& stream) const
{
    keyword(stream, "sortlist");
    std::vector<net::Netmask> networks;
    list_shim(networks, make_netmask_shim, blanks).parse(stream);
    eol.parse(stream);
    m_target.swap(networks);
}

void resolv_conf_options::parse(io::InputStream& stream) const
{
    keyword(stream, "options");
    std::vector<std::string> words;
    list_shim(words, make_option_shim, blanks).parse(stream);
    eol.parse(stream);
    // Applied in order onto the existing options, so options ndots:2 ndots:5 ends with 5, and
    // fields not named keep their earlier values.
    for (const std::string& word : words)
        applyOption(word, m_target);
}

} // namespace dns
} // namespace tamrix
