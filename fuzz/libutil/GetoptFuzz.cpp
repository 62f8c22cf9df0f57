// Fuzz target of the command-line parser and the option classes. The first
// byte picks the parse flags and the help width, the rest is the argument
// vector with NUL bytes between the entries. Every outcome but a parse or
// an IllegalCommandline is a fault.
#include "libio/StringStream.h"
#include "libutil/BoolOption.h"
#include "libutil/CountOption.h"
#include "libutil/Getopt.h"
#include "libutil/HostPortOption.h"
#include "libutil/HostPortPriorityOption.h"
#include "libutil/IllegalCommandline.h"
#include "libutil/IntOption.h"
#include "libutil/ListOption.h"
#include "libutil/NetmaskOption.h"
#include "libutil/SocketAddressOption.h"
#include "libutil/StringOption.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::util;

namespace {

// Cap on argv entries, counting the leading "prog"; once it is reached, the remaining input bytes
// are dropped.
const std::size_t MAX_ARGUMENTS = 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Bits 0 to 3 choose permute, bundle, ignore case and parseCommand over parse; the high four
    // bits set the help width.
    const uint8_t control = data[0];

    std::vector<std::string> args{"prog"};
    std::string current;
    // Each NUL closes one entry, so "a\0\0b" gives prog, "a", "" and "b"; two NULs in a row make
    // an empty argument.
    for (size_t k = 1; k < size && args.size() < MAX_ARGUMENTS; ++k) {
        if (data[k] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[k]);
        }
    }
    // The text after the last NUL becomes the final entry, even when it is empty; an input of only
    // the control byte yields prog and "".
    if (args.size() < MAX_ARGUMENTS)
        args.push_back(current);

    Getopt getopt;
    BoolOption daemonize("run in the background", false);
    StringOption pidfile(OptionHelp("pid file", "FILE"), "");
    IntOption port(OptionHelp("port", "PORT"), 1, 65535, 25);
    CountOption verbose("more output");
    HostPortOption relay(OptionHelp("relay", "HOST:PORT"), 25);
    SocketAddressOption listen(OptionHelp("listen", "ADDRESS"), 25);
    NetmaskOption network(OptionHelp("network", "NETWORK"));
    ListOption<HostPortPriorityOption, HostPortPriority> servers(
        OptionHelp("server (+)", "HOST:PORT[@PRIORITY]"));
    Getopt::Section& general = getopt.getSection("General options");
    // The same daemonize object is registered under two long names, so both "daemonize" (or -d)
    // and "no-daemonize" reach it.
    general.add(daemonize, "daemonize", 'd');
    general.add(daemonize, "no-daemonize");
    general.add(pidfile, "pidfile", 'p');
    // Hidden from normal help, but still listed below because help is asked with HELP_SHOW_HIDDEN.
    general.addHidden(verbose, "verbose", 'v');
    Getopt::Section& servers_section = getopt.getSection("Servers");
    servers_section.add(port, "port", 'P');
    servers_section.add(relay, "relay", 'r');
    servers_section.add(listen, "listen", 'l');
    servers_section.add(network, "network", 'n');
    servers_section.add(servers, "server", 'e');
    getopt.registerCommand("start", "start the daemon");
    getopt.addExplanation("Options marked (+) may be repeated.\r\n\r\nEnd.");

    // The pointers point into the strings held by args, so args must not change after this loop;
    // the trailing nullptr is not counted in argc.
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());

    GetoptFlags flags;
    if (control & 1)
        flags.set(GETOPT_PERMUTE);
    if (control & 2)
        flags.set(GETOPT_BUNDLE);
    if (control & 4)
        flags.set(GETOPT_IGNORE_CASE);
    // argc is passed by pointer, so parsing may change it and reorder argv; only
    // IllegalCommandline is caught, and any other exception escapes to the fuzzer as a finding.
    try {
        if (control & 8)
            getopt.parseCommand(&argc, argv.data(), flags);
        else
            getopt.parse(&argc, argv.data(), flags);
    } catch (const IllegalCommandline&) {
    }

    io::StringStream help;
    // Help is written after every parse, failed or not; the width is 1 + (control >> 4) * 8, from
    // 1 up to 121, so control 0x35 gives 1 + 3 * 8 = 25.
    getopt.help(help.stream(), HELP_WRAP | HELP_SHOW_HIDDEN, 1 + (control >> 4) * 8);
    return 0;
}
