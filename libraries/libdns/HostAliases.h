// The host aliases of this process: single-label names that stand for full
// host names, read from the file named by the environment variable
// HOSTALIASES (none when it is unset). Each line holds an alias (a letter,
// then letters, digits and hyphens), white space and one host name (a
// letter, then letters, digits, hyphens and dots); "#" starts a comment.
// Other lines are ignored; a later line for an alias replaces the earlier
// name. Aliases compare without regard to letter case.
//
// One table is installed for the process: instance() loads it on first
// use, reload() reads the file again and installs the new table; an
// installed table is never changed and lives on with its last holder.
// Failures: the named file's open and read errors (io::IoException) leave
// init(), and a first load then installs nothing and passes them on, so
// the next call tries again; a reload keeps the current table after them.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/StringTools.h"

#include <map>
#include <string>

namespace tamrix {
namespace io {
class InputStream;
}

namespace dns {

class HostAliases {
public:
    static const char* const VARIABLE;

    // Fills this table from the file that HOSTALIASES names, if set.
    void init();
    // Empties the table, then reads an alias file from the stream.
    void read(io::InputStream& stream);
    // Maps alias to name; an alias already present keeps its spelling and
    // takes the new name.
    void add(const std::string& alias, const std::string& name);
    // True when the alias is in the table; *name (when given) then points
    // to its host name, valid as long as the table lives, and is left
    // alone otherwise.
    bool lookup(const std::string& alias, const std::string** name) const;

    const std::map<std::string, std::string, base::LessNoCase>& aliases() const { return m_aliases; }

    static bool isAlias(const std::string& text);
    static bool isName(const std::string& text);

    // Installs the process-wide table unless one is installed; true when
    // this call did.
    static bool load();
    static base::SharedPtr<HostAliases> instance();
    static void reload();

private:
    std::map<std::string, std::string, base::LessNoCase> m_aliases;
};

} // namespace dns
} // namespace tamrix
