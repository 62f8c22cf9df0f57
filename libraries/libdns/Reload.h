// Reads the host's resolver configuration, hosts file and host-alias file
// again, in this order, and installs what was read for the resolvers built
// from now on; those built before keep what they have. A file that cannot
// be read leaves its previous contents installed, except that a first load
// of the host aliases passes on the error of the file HOSTALIASES names
// (and the later tables are then not read). Called when the daemon
// reconfigures and once before it changes its root.
#pragma once

namespace tamrix {
namespace dns {

void reload();

} // namespace dns
} // namespace tamrix
