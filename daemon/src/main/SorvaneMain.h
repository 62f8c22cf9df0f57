// The program: builds the option set, parses the command line, builds the
// configuration and evaluates the options into it; when the daemon is to
// run, builds the daemon object with the given module factory and runs the
// Unix start-up until the daemon stops. Returns the exit status: 0 after a
// normal stop, an informational option, or a checking option that found
// everything it tested working; 1 after any failure, whose text goes to
// standard error once the objects are destroyed (a command-line error adds
// the hint line), 1 when a checking option found a failure (its own lines
// on standard output say which), and 1 when the daemon stopped because no
// generation was left.
//
// The values of --socks-pass and --snmp-community are overwritten in argv
// once the daemon object holds its own copy of the command line, so they
// do not show in the process list for the whole run.
#pragma once

namespace tamrix {
namespace sorvane {

class ModuleFactory;

int sorvaneMain(int argc, char** argv, ModuleFactory& factory);

} // namespace sorvane
} // namespace tamrix
