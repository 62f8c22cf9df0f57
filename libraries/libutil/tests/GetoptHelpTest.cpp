// The help layout against texts written by hand from the layout rules:
// columns, aliases, hidden entries, the wrap boundary (column + text + 16
// against the width), explanations with CR LF, the commands block, and the
// width taken from the terminal.
#include "libutil/Getopt.h"

#include "libutil/BoolOption.h"
#include "libutil/PrintHelp.h"
#include "libutil/SocketAddressOption.h"
#include "libutil/StringOption.h"

#include "libio/StringStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::util;

namespace {

// Padding written as a count of blanks, so each expected line shows how its columns add up.
std::string sp(std::size_t n)
{
    return std::string(n, ' ');
}

// One Getopt with a named section, an unnamed section that prints without heading, and a boundary
// section; daemonize has an alias, the hidden dump is the widest entry, listen wraps, and limit
// and fits lie just either side of the wrap limit at 80.
struct HelpFixture {
    HelpFixture()
        : config(OptionHelp("read the configuration from FILE (*)", "FILE"), ""),
          daemonize("detach from the terminal and run in the background", false),
          dump(OptionHelp("dump the parsed configuration", "WHAT", "WHERE"), ""),
          listen(OptionHelp("address and port the SMTP server listens on; an IPv6 address is "
                            "written in brackets, as in [::1]:25 (+)",
                            "ADDRESS"),
                 25),
          version("show version information", false),
          limit(OptionHelp("stop after this many messages have been seen, or none", "NUM"), ""),
          fits("print the summary line once every run has been ended", false)
    {
        Getopt::Section& general = getopt.getSection("General options");
        general.add(config, "config", 'c');
        general.add(daemonize, "daemonize", 'd');
        // A second name for the same option is an alias: the first line keeps the short option
        // without text, and the last shown name carries the text, with five blanks where " [-x]"
        // would go.
        general.add(daemonize, "no-daemonize");
        // Hidden, but it widens the column all the same.
        general.addHidden(dump, "dump");
        general.add(listen, "listen", 'l');
        getopt.getSection("").add(version, "version", 'V');
        Getopt::Section& boundary = getopt.getSection("Boundary options");
        boundary.add(limit, "limit", 'L');
        boundary.add(fits, "fits");
        // The CR LF pairs become paragraph breaks in the output, and each paragraph is wrapped on
        // its own to the width.
        getopt.addExplanation("Options marked (*) are mandatory, options marked (+) may be given "
                              "more than once.\r\n\r\nReport problems to the postmaster.");
    }

    // A width of 0 takes the terminal's width, as the last test shows through a pipe and a
    // pseudo-terminal.
    std::string help(const GetoptHelpFlags& flags, unsigned int width)
    {
        io::StringStream out;
        getopt.help(out.stream(), flags, width);
        return out.str();
    }

    Getopt getopt;
    StringOption config;
    BoolOption daemonize;
    StringOption dump;
    SocketAddressOption listen;
    BoolOption version;
    StringOption limit;
    BoolOption fits;
};

// The general section's column is 19 ("dump <WHAT> <WHERE>"), so its
// texts start in column 30; the boundary section's is 11 ("limit <NUM>").
const std::string CONT_GENERAL = "\n  " + sp(27);
// Wrapped lines indent by 2 plus the section's column plus 8, and each continuation text begins
// with one blank, so the general texts line up at 30 columns in and the boundary texts at 22.
const std::string CONT_BOUNDARY = "\n  " + sp(19);

const std::string GOLDEN_80 =
    "\nGeneral options:\n\n"
    "  --config <FILE>" + sp(6) + " [-c]  read the configuration from FILE (*)\n"
    "  --daemonize" + sp(10) + " [-d]\n"
    "  --no-daemonize" + sp(7) + sp(5) + "  detach from the terminal and run in the" +
    CONT_GENERAL + " background\n"
    "  --listen <ADDRESS>" + sp(3) + " [-l]  address and port the SMTP server listens on;" +
    CONT_GENERAL + " an IPv6 address is written in brackets, as" +
    CONT_GENERAL + " in [::1]:25 (+)\n"
    "\n"
    "  --version [-V]  show version information\n"
    "\n"
    "\nBoundary options:\n\n"
    // 11 + 53 + 16 = 80: not below the width, so wrapped.
    "  --limit <NUM> [-L]  stop after this many messages have been seen, or" +
    CONT_BOUNDARY + " none\n"
    // 11 + 52 + 16 = 79: fits.
    "  --fits" + sp(7) + sp(5) + "  print the summary line once every run has been ended\n"
    "\n"
    "Options marked (*) are mandatory, options marked (+) may be given more than\n"
    "once.\n"
    "\n"
    "Report problems to the postmaster.\n"
    "\n";

// At 60 every long text wraps, including fits (11 + 52 + 16 = 79 is not below 60), and the
// explanation wraps at the narrower width too.
const std::string GOLDEN_60 =
    "\nGeneral options:\n\n"
    "  --config <FILE>" + sp(6) + " [-c]  read the configuration" +
    CONT_GENERAL + " from FILE (*)\n"
    "  --daemonize" + sp(10) + " [-d]\n"
    "  --no-daemonize" + sp(12) + "  detach from the terminal" +
    CONT_GENERAL + " and run in the" +
    CONT_GENERAL + " background\n"
    "  --listen <ADDRESS>" + sp(3) + " [-l]  address and port the SMTP" +
    CONT_GENERAL + " server listens on; an" +
    CONT_GENERAL + " IPv6 address is written" +
    CONT_GENERAL + " in brackets, as in" +
    CONT_GENERAL + " [::1]:25 (+)\n"
    "\n"
    "  --version [-V]  show version information\n"
    "\n"
    "\nBoundary options:\n\n"
    "  --limit <NUM> [-L]  stop after this many messages" +
    CONT_BOUNDARY + " have been seen, or none\n"
    "  --fits" + sp(12) + "  print the summary line once every" +
    CONT_BOUNDARY + " run has been ended\n"
    "\n"
    "Options marked (*) are mandatory, options marked (+) may be\n"
    "given more than once.\n"
    "\n"
    "Report problems to the postmaster.\n"
    "\n";

// Runs f with standard output on the descriptor fd, then puts it back.
template <class F>
void withStdout(int fd, F f)
{
    // A failed ASSERT returns from withStdout only, before f runs and with nothing to restore;
    // after f the saved descriptor is put back and closed.
    const int saved = ::dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(::dup2(fd, STDOUT_FILENO), 0);
    f();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
}

} // namespace

TEST(GetoptHelpTest, GoldenAt80And60)
{
    HelpFixture f;
    EXPECT_EQ(f.help(HELP_WRAP, 80), GOLDEN_80);
    EXPECT_EQ(f.help(HELP_WRAP, 60), GOLDEN_60);
}

// Without HELP_WRAP each text goes on a line of its own indented four; the names are still padded
// to the column, and hidden entries are left out.
TEST(GetoptHelpTest, WithoutWrapAndWithHiddenEntries)
{
    HelpFixture f;
    const std::string text = f.help(GetoptHelpFlags(), 60);
    EXPECT_NE(text.find("  --config <FILE>" + sp(6) + " [-c]\n    read the configuration from "
                        "FILE (*)\n  --daemonize"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  --fits" + sp(12) + "\n    print the summary line once every run has "
                        "been ended\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("--dump"), std::string::npos);

    // Shown, the hidden entry is one more line, between the alias and listen.
    const std::string shown = f.help(HELP_WRAP | HELP_SHOW_HIDDEN, 80);
    // The dump name fills the column exactly, so only the five blanks of the missing short option
    // follow it.
    const std::string dumpLine =
        "  --dump <WHAT> <WHERE>" + sp(5) + "  dump the parsed configuration\n";
    const std::string::size_type at = GOLDEN_80.find("  --listen");
    EXPECT_EQ(shown, GOLDEN_80.substr(0, at) + dumpLine + GOLDEN_80.substr(at));
}

TEST(GetoptHelpTest, NoRoomToWrap)
{
    // A width of exactly column + 16 leaves no column: texts stay whole.
    HelpFixture f;
    // 27 is the boundary column 11 plus 16, so nothing is wrapped; the general column 19 plus 16
    // is already over 27.
    const std::string text = f.help(HELP_WRAP, 27);
    EXPECT_NE(text.find("  --limit <NUM> [-L]  stop after this many messages have been seen, or "
                        "none\n"),
              std::string::npos)
        << text;
    // The general section's column is wider still.
    EXPECT_NE(text.find(" [-c]  read the configuration from FILE (*)\n"), std::string::npos);
}

// Hidden names widen the column even when they are not shown (9 for "supervise"); with hidden
// entries shown the text moves on to "supervise", the last name of the option.
TEST(GetoptHelpTest, AliasCarriesTheTextOnItsLastLine)
{
    // An alias followed by a hidden entry still gets its text.
    Getopt getopt;
    BoolOption nanny("restart the daemon when it dies", false);
    BoolOption debug("debug", false);
    getopt.add(nanny, "nanny");
    getopt.add(nanny, "no-nanny");
    getopt.addHidden(nanny, "supervise");
    getopt.addHidden(debug, "debug");
    io::StringStream out;
    getopt.help(out.stream(), HELP_WRAP, 80);
    EXPECT_EQ(out.str(), "\nOptions:\n\n"
                         "  --nanny" + sp(4) + sp(5) + "\n"
                         "  --no-nanny" + sp(1) + sp(5) + "  restart the daemon when it dies\n"
                         "\n");
    io::StringStream all;
    getopt.help(all.stream(), HELP_SHOW_HIDDEN, 80);
    EXPECT_EQ(all.str(), "\nOptions:\n\n"
                         "  --nanny" + sp(4) + sp(5) + "\n"
                         "  --no-nanny" + sp(1) + sp(5) + "\n"
                         "  --supervise" + sp(5) + "  restart the daemon when it dies\n"
                         "  --debug" + sp(4) + sp(5) + "  debug\n"
                         "\n");
}

// Commands print sorted by name, so "start" comes before "status" though it was registered later;
// names are padded to the longest, giving text at 2 + 6 + 2 = 10.
TEST(GetoptHelpTest, CommandsBlock)
{
    Getopt getopt;
    BoolOption help("show this help", false);
    getopt.add(help, "help", 'h');
    getopt.registerCommand("status", "tell whether the daemon runs");
    getopt.registerCommand("start", "run the daemon");

    const std::string section = "\nOptions:\n\n  --help [-h]  show this help\n\n";
    const std::string commands = "Commands:\n\n"
                                 "  start   run the daemon\n"
                                 "  status  tell whether the daemon runs\n"
                                 "\n";
    io::StringStream after;
    getopt.help(after.stream(), HELP_WRAP, 80);
    EXPECT_EQ(after.str(), section + commands);
    io::StringStream first;
    getopt.help(first.stream(), HELP_WRAP | HELP_COMMANDS_FIRST, 80);
    EXPECT_EQ(first.str(), commands + section);

    // 6 + 28 + 6 = 40 does not fit 30.
    io::StringStream narrow;
    // The wrapped command text continues 10 blanks in, without the extra blank the option texts
    // get.
    getopt.commandHelp(narrow.stream(), HELP_WRAP, 30);
    EXPECT_EQ(narrow.str(), "Commands:\n\n"
                            "  start   run the daemon\n"
                            "  status  tell whether the\n" + sp(10) + "daemon runs\n"
                            "\n");
    io::StringStream plain;
    getopt.commandHelp(plain.stream(), GetoptHelpFlags(), 30);
    EXPECT_EQ(plain.str(), "Commands:\n\n"
                           "  start   run the daemon\n"
                           "  status\n    tell whether the daemon runs\n"
                           "\n");

    // A Getopt without commands prints nothing at all, not even the heading.
    Getopt none;
    io::StringStream empty;
    none.commandHelp(empty.stream(), HELP_WRAP, 80);
    EXPECT_EQ(empty.str(), "");
}

TEST(GetoptHelpTest, WidthFromTheTerminal)
{
    HelpFixture f;

    // A pipe is no terminal: 80 columns.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    std::string onPipe;
    std::string printed;
    withStdout(pipeFds[1], [&] {
        // Width 0 with standard output on a pipe falls back to 80 columns, matching GOLDEN_80.
        onPipe = f.help(HELP_WRAP, 0);
        io::StringStream out;
        out.stream() << print_help(f.getopt);
        printed = out.str();
    });
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_EQ(onPipe, GOLDEN_80);
    // print_help: wrapped, commands first (there are none), terminal width.
    EXPECT_EQ(printed, GOLDEN_80);

    // A pseudo-terminal reports its window's columns.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0)
            ::close(master);
        GTEST_SKIP() << "no pseudo-terminal here";
    }
    // Opened with O_NOCTTY so it does not become the controlling terminal; TIOCSWINSZ sets the 60
    // columns that terminalWidth then reads through standard output.
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    struct winsize size = {};
    size.ws_col = 60;
    size.ws_row = 24;
    ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
    std::string onTerminal;
    unsigned int width = 0;
    withStdout(slave, [&] {
        width = Getopt::terminalWidth();
        onTerminal = f.help(HELP_WRAP, 0);
    });
    ::close(slave);
    ::close(master);
    EXPECT_EQ(width, 60u);
    EXPECT_EQ(onTerminal, GOLDEN_60);
}
