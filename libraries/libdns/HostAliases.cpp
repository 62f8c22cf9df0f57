/*
 * Reads host-alias files line by line into a map that ignores letter case, and publishes one table
 * for the process. init() and read() both clear the map and run the line shim, which hands each
 * valid alias and name pair to add(). The static load(), instance() and reload() wrap a
 * PublishedTable whose first load fills the table through init(). A reload reads into a fresh
 * table and installs it only when init() threw no io::IoException.
 */
#include "libdns/HostAliases.h"

#include "libbase/Ascii.h"
#include "libdns/PublishedTable.h"
#include "libdns/Shims.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <cstdlib>

namespace tamrix {
namespace dns {

const char* const HostAliases::VARIABLE = "HOSTALIASES";

namespace {

// Every line of the input, each offered to the table.
class host_aliases_shim : public io::input_shim {
public:
    // The shim holds a reference, so the table must outlive parse().
    explicit host_aliases_shim(HostAliases& target) : m_target(target) {}

    void parse(io::InputStream& stream) const override
    {
        const base::IsSpace isSpace;
        std::string text;
        while (stream.peek() >= 0) {
            // Each line is read with MAX_RESOLVER_FILE_SIZE as its bound.
            io::input_shims::line(text, MAX_RESOLVER_FILE_SIZE).parse(stream);
            // For "  mail  mx1.example.org  # backup" the comment and trailing blanks go, then
            // alias is "mail" and name is "mx1.example.org".
            const std::string::size_type comment = text.find('#');
            if (comment != std::string::npos)
                text.erase(comment);
            base::trimRightInPlace(text, base::WHITESPACE);
            std::string::size_type i = 0;
            while (i < text.size() && isSpace(static_cast<unsigned char>(text[i])))
                ++i;
            const std::string::size_type start = i;
            while (i < text.size() && !isSpace(static_cast<unsigned char>(text[i])))
                ++i;
            const std::string alias = text.substr(start, i - start);
            while (i < text.size() && isSpace(static_cast<unsigned char>(text[i])))
                ++i;
            // The name is the whole rest of the line, so a line with a third word gives a name
            // containing blanks.
            const std::string name = text.substr(i);
            // A name containing blanks fails isName, so that line is skipped silently, as is any
            // line whose alias or name has the wrong form.
            if (HostAliases::isAlias(alias) && HostAliases::isName(name))
                m_target.add(alias, name);
        }
    }

private:
    HostAliases& m_target;
};

// Built on first use, so that a reader running during static
// initialisation finds it ready.
PublishedTable<HostAliases>& published()
{
    static PublishedTable<HostAliases> table;
    return table;
}

// Exceptions from init() pass through to PublishedTable::load, which then installs nothing.
void fill(HostAliases& aliases) { aliases.init(); }

// Not empty, a letter first, then letters, digits, hyphens and, when
// dots is set, dots.
bool isWord(const std::string& text, bool dots)
{
    // "3com" is rejected for its leading digit, and "" for being empty.
    if (text.empty() || !base::ascii::isAlpha(static_cast<unsigned char>(text[0])))
        return false;
    for (std::string::size_type i = 1; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!base::ascii::isAlnum(c) && c != '-' && !(dots && c == '.'))
            return false;
    }
    return true;
}

} // namespace

void HostAliases::init()
{
    const char* const file = std::getenv(VARIABLE);
    // When the variable is unset the table is left as it is, which for a fresh table means empty.
    if (!file)
        return;
    // The file is read before the map is cleared, so a read error leaves the old entries.
    const std::string text = readFile(file, MAX_RESOLVER_FILE_SIZE);
    m_aliases.clear();
    parseText(text, host_aliases_shim(*this));
}

void HostAliases::read(io::InputStream& stream)
{
    m_aliases.clear();
    host_aliases_shim(*this).parse(stream);
}

void HostAliases::add(const std::string& alias, const std::string& name)
{
    // The lookup uses LessNoCase, so adding "Mail" and then "MAIL" keeps one entry, keyed "Mail".
    const auto known = m_aliases.find(alias);
    if (known != m_aliases.end())
        known->second = name;
    else
        m_aliases.emplace(alias, name);
}

bool HostAliases::lookup(const std::string& alias, const std::string** name) const
{
    const auto known = m_aliases.find(alias);
    if (known == m_aliases.end())
        return false;
    if (name)
        *name = &known->second;
    return true;
}

bool HostAliases::isAlias(const std::string& text)
{
    return isWord(text, false);
}

bool HostAliases::isName(const std::string& text)
{
    return isWord(text, true);
}

bool HostAliases::load()
{
    return published().load(fill);
}

base::SharedPtr<HostAliases> HostAliases::instance()
{
    load();
    return published().current();
}

void HostAliases::reload()
{
    // A true result means this call has just read the file, so nothing is left to do.
    if (load())
        return;
    base::SharedPtr<HostAliases> aliases(new HostAliases);
    try {
        aliases->init();
    } catch (const io::IoException&) {
        return;
    }
    published().install(aliases);
}

} // namespace dns
} // namespace tamrix
