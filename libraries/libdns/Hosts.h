// The host's hosts file as a table of host entries, one per canonical name
// (letter case ignored), in the order in which the names first appear.
// Lines that name a known host again add their aliases and addresses to
// its entry (neighbouring duplicates merged). Lookups compare a name with
// the canonical names and aliases, letter case ignored and nothing else
// changed: no final dot removed, no search domain added.
//
// One table is installed for the process: instance() loads it on first
// use, reload() reads the file again and installs the new table; an
// installed table is never changed and lives on with its last holder.
// Failures: read() lets its parse failures pass (the entries read until
// then stay) and init() the file's open and read errors; load() and
// reload() swallow both, so a missing or broken hosts file gives the table
// read so far on the first load and keeps the current one on a reload.
#pragma once

#include "libbase/SharedPtr.h"
#include "libdns/HostEntry.h"

#include <string>
#include <vector>

namespace tamrix {
namespace io {
class InputStream;
class Path;
} // namespace io

namespace dns {

class Hosts {
public:
    // Where the hosts file is; false when this system has none.
    static bool path(io::Path& path);

    // Fills this table from the hosts file, if there is one.
    void init();
    // Empties the table, then reads a hosts file from the stream, which
    // must be able to rewind to the start of any line.
    void read(io::InputStream& stream);
    // Merges the entry into the table.
    void add(const HostEntry& entry);
    // The first entry whose canonical name or one of whose aliases equals
    // name, letter case ignored; *entry (when given) points to it, or is
    // null when none does. Valid as long as the table lives.
    bool lookup(const std::string& name, const HostEntry** entry) const;

    const std::vector<HostEntry>& entries() const { return m_entries; }

    // Installs the process-wide table unless one is installed; true when
    // this call did.
    static bool load();
    static base::SharedPtr<Hosts> instance();
    static void reload();

private:
    std::vector<HostEntry> m_entries;
};

} // namespace dns
} // namespace tamrix
