// The parser over tables of argument vectors: values, the rearranged
// vector, the exact error texts, commands and registration mistakes.
#include "libutil/Getopt.h"

#include "libutil/BoolOption.h"
#include "libutil/CountOption.h"
#include "libutil/IllegalCommandline.h"
#include "libutil/ListOption.h"
#include "libutil/SocketAddressOption.h"
#include "libutil/StringOption.h"

#include "libdebug/Assert.h"
#include "libdebug/tests/MessageOf.h"
#include "libnet/IpAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::util;
using tamrix::debug::test::assertionOf;
using tamrix::debug::test::messageOf;

namespace {

// Both the vector handed to run and what it returns; an error comes back as a one-entry vector, so
// each table row compares either outcome with one EXPECT_EQ.
typedef std::vector<std::string> Args;

// A parser with the kinds of options a daemon registers.
struct Parser {
    // Each Parser owns its own Getopt and options, so the tables build a new one per row and no
    // value set by one row reaches the next.
    Parser()
        : help("show this help", false),
          daemonize("run in the background", false),
          pidfile(OptionHelp("pid file", "FILE"), ""),
          listen(OptionHelp("listen address", "ADDRESS"), 25),
          verbose("more output"),
          include(OptionHelp("include file", "FILE"))
    {
        Getopt::Section& general = getopt.getSection("General options");
        general.add(help, "help", 'h');
        general.add(daemonize, "daemonize", 'd');
        // The same BoolOption under a second long name with no letter; the tables show this name
        // sets it to false, and between "-d" and "--no-daemonize" the later entry wins.
        general.add(daemonize, "no-daemonize");
        general.add(pidfile, "pidfile", 'p');
        Getopt::Section& smtp = getopt.getSection("SMTP server options");
        smtp.add(listen, "listen", 'l');
        // Hidden only from the help listing: FlagsOfTheParse shows "-v" and "--verbose" still
        // parse.
        smtp.addHidden(verbose, "verbose", 'v');
        smtp.add(include, "include", 'I');
    }

    // Runs parse (or parseCommand) and returns the vector left, or the
    // error text prefixed with "error: ".
    Args run(const Args& args, const GetoptFlags& flags, std::string* command = nullptr)
    {
        // The pointers come from args, which outlives argv for the whole call, so parse may
        // reorder them without copying.
        std::vector<const char*> argv;
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        // parse gets a null-terminated vector; the check below shows it still ends in null after
        // the leftover words are moved forward.
        argv.push_back(nullptr);
        // The count leaves out the terminating null, as a real main's argc does.
        int argc = static_cast<int>(args.size());
        try {
            if (command)
                *command = getopt.parseCommand(&argc, argv.data(), flags);
            else
                getopt.parse(&argc, argv.data(), flags);
        } catch (const IllegalCommandline& e) {
            // The message alone is kept, so a table row states the exact text.
            return Args{"error: " + e.message()};
        }
        Args left;
        // After parse, argc counts only what is left, at the front of argv; the program name stays
        // at index 0.
        for (int k = 0; k < argc; ++k)
            left.push_back(argv[static_cast<std::size_t>(k)]);
        EXPECT_EQ(argv[static_cast<std::size_t>(argc)], nullptr);
        return left;
    }

    Getopt getopt;
    BoolOption help;
    BoolOption daemonize;
    StringOption pidfile;
    SocketAddressOption listen;
    CountOption verbose;
    // Collects one string per occurrence, in order of appearance.
    ListOption<StringOption, std::string> include;
};

} // namespace

TEST(GetoptTest, ParsesAndRearranges)
{
    const GetoptFlags none;
    const GetoptFlags permute(GETOPT_PERMUTE);
    const GetoptFlags bundle(GETOPT_BUNDLE);
    const struct {
        Args args;
        GetoptFlags flags;
        Args left;
        // pidfile's default is "", so nullptr marks "not given" and isSet is checked apart from
        // the value.
        const char* pidfile; // nullptr: not given
        int daemonize;       // -1: not given
    } cases[] = {
        {{"prog"}, none, {"prog"}, nullptr, -1},
        {{"prog", "--pidfile", "/run/x.pid", "-d", "rest", "-h"}, none, {"prog", "rest", "-h"},
         "/run/x.pid", 1},
        // A value is the next entry whatever it looks like.
        {{"prog", "--pidfile", "-d"}, none, {"prog"}, "-d", -1},
        {{"prog", "-p", "--"}, none, {"prog"}, "--", -1},
        // "--" is consumed and ends the options.
        {{"prog", "--", "-d", "--pidfile"}, none, {"prog", "-d", "--pidfile"}, nullptr, -1},
        {{"prog", "-d", "--no-daemonize"}, none, {"prog"}, nullptr, 0},
        {{"prog", "--no-daemonize", "-d"}, none, {"prog"}, nullptr, 1},
        // A lone dash and an empty entry are words.
        {{"prog", "-", "-d"}, none, {"prog", "-", "-d"}, nullptr, -1},
        {{"prog", "", "-d"}, none, {"prog", "", "-d"}, nullptr, -1},
        {{"prog", "a", "-d", "b", "--pidfile", "p", "c"}, permute, {"prog", "a", "b", "c"}, "p", 1},
        {{"prog", "-", "-d", "x"}, permute, {"prog", "-", "x"}, nullptr, 1},
        {{"prog", "a", "--", "-d", "b"}, permute, {"prog", "a", "-d", "b"}, nullptr, -1},
        {{"prog", "a", "-d", "--"}, permute, {"prog", "a"}, nullptr, 1},
        // Bundled letters that take values take the following entries in turn.
        {{"prog", "-dp", "/x", "rest"}, bundle, {"prog", "rest"}, "/x", 1},
        {{"prog", "-pd", "/x"}, bundle, {"prog"}, "/x", 1},
    };
    for (const auto& c : cases) {
        Parser p;
        // Labels a failure by the entry after the program name, or "empty" when there is none.
        const std::string where = c.args.size() > 1 ? c.args[1] + " ..." : "empty";
        EXPECT_EQ(p.run(c.args, c.flags), c.left) << where;
        EXPECT_EQ(p.pidfile.isSet(), c.pidfile != nullptr) << where;
        if (c.pidfile) {
            EXPECT_EQ(p.pidfile.value(), c.pidfile) << where;
        }
        EXPECT_EQ(p.daemonize.isSet(), c.daemonize >= 0) << where;
        if (c.daemonize >= 0) {
            EXPECT_EQ(p.daemonize.value(), c.daemonize == 1) << where;
        }
    }
}

TEST(GetoptTest, ErrorTexts)
{
    const GetoptFlags none;
    const GetoptFlags bundle(GETOPT_BUNDLE);
    // Case folding applies only to option names; the last two rows show an unknown name still
    // fails and, without the flag, a differently cased name is unknown.
    const GetoptFlags ignoreCase(GETOPT_IGNORE_CASE);
    const struct {
        Args args;
        GetoptFlags flags;
        const char* error;
    } cases[] = {
        {{"prog", "--x"}, none, "Unknown option --x"},
        {{"prog", "--pidfile=/x"}, none, "Unknown option --pidfile=/x"},
        {{"prog", "-hx"}, bundle, "Unknown option -hx"},
        {{"prog", "-xh"}, bundle, "Unknown option -xh"},
        {{"prog", "-hd"}, none, "Unknown option -hd"},
        {{"prog", "-p1", "x"}, bundle, "Unknown option -p1"},
        {{"prog", "---pidfile", "x"}, none, "Unknown option ---pidfile"},
        {{"prog", "--pidfile"}, none, "Missing parameter for option --pidfile"},
        {{"prog", "-d", "-p"}, none, "Missing parameter for option -p"},
        {{"prog", "-dp"}, bundle, "Missing parameter for option -dp"},
        {{"prog", "--listen", "host:99999"}, none,
         "Invalid argument: Invalid port for option --listen"},
        {{"prog", "--LISTEN", "[::1"}, ignoreCase,
         "Missing IPv6 address closing bracket for option --LISTEN"},
        {{"prog", "--PIDFILE", "/x"}, none, "Unknown option --PIDFILE"},
        {{"prog", "--Nope"}, ignoreCase, "Unknown option --Nope"},
    };
    for (const auto& c : cases) {
        Parser p;
        EXPECT_EQ(p.run(c.args, c.flags), Args{std::string("error: ") + c.error}) << c.args[1];
    }

    // The option's message keeps its file and line; the parse ends at the
    // first error and keeps what the arguments before it set.
    Parser p;
    // Parsed directly rather than through run, to reach the exception's file and keep the options
    // for checking afterwards.
    std::vector<const char*> argv = {"prog", "--pidfile", "/x", "--listen", "host:99999", "--bogus",
                                     nullptr};
    // Six entries before the null; "--bogus" is never reached, since the bad port throws first.
    int argc = 6;
    try {
        p.getopt.parse(&argc, argv.data(), none);
        FAIL() << "no exception";
    } catch (const IllegalCommandline& e) {
        // The exception is raised in code whose file name contains "HostPortOption", and the
        // parser only appends the option's name to the message.
        EXPECT_NE(std::string(e.file()).find("HostPortOption"), std::string::npos) << e.file();
        EXPECT_NE(e.message().find(" for option --listen"), std::string::npos) << e.message();
    }
    EXPECT_EQ(p.pidfile.value(), "/x");
    // The failing option stays unset, while pidfile, parsed before it, keeps its value.
    EXPECT_FALSE(p.listen.isSet());
}

TEST(GetoptTest, FlagsOfTheParse)
{
    // One Parser for several runs, to show what each parse resets.
    Parser p;
    EXPECT_EQ(p.run({"prog", "--PidFile", "/x", "--NO-DAEMONIZE"}, GETOPT_IGNORE_CASE),
              Args{"prog"});
    EXPECT_EQ(p.pidfile.value(), "/x");
    EXPECT_TRUE(p.daemonize.isSet());
    EXPECT_FALSE(p.daemonize.value());

    // Hidden options parse as any other; several letters of one dash.
    EXPECT_EQ(p.run({"prog", "-vvdv", "--verbose"}, GETOPT_BUNDLE), Args{"prog"});
    EXPECT_EQ(p.verbose.value(), 4u);
    EXPECT_TRUE(p.daemonize.value());
    // Every parse starts from the reset options.
    EXPECT_FALSE(p.pidfile.isSet());

    // With permute, the word "w" between options is kept while the later "--include" and "-I" are
    // still parsed.
    EXPECT_EQ(p.run({"prog", "-I", "a", "w", "--include", "b", "-I", "c"},
                    GETOPT_PERMUTE | GETOPT_BUNDLE),
              (Args{"prog", "w"}));
    EXPECT_EQ(p.include.value(), (std::vector<std::string>{"a", "b", "c"}));
    // An empty parse clears the list and the count that the runs before it set.
    EXPECT_EQ(p.run({"prog"}, GetoptFlags()), Args{"prog"});
    EXPECT_TRUE(p.include.value().empty());
    EXPECT_EQ(p.verbose.value(), 0u);
}

TEST(GetoptTest, Commands)
{
    // Without registered commands every word is an unknown command.
    Parser p;
    // Any value other than "" shows below that parseCommand writes an empty command when no word
    // follows the options.
    std::string command = "unset";
    // "-d" is parsed before the first word, and with no commands registered that word is an error.
    EXPECT_EQ(p.run({"prog", "-d", "foo", "bar"}, GETOPT_BUNDLE, &command),
              Args{"error: Unknown command foo"});
    EXPECT_EQ(p.run({"prog", "-d"}, GETOPT_BUNDLE, &command), Args{"prog"});
    EXPECT_EQ(command, "");

    p.getopt.registerCommand("stop", "stop the daemon");
    p.getopt.registerCommand("start", "start the daemon");
    // Parsing stops at the command word: "-p x" is left in the vector unparsed, so pidfile stays
    // unset.
    EXPECT_EQ(p.run({"prog", "-d", "start", "-p", "x"}, GETOPT_BUNDLE, &command),
              (Args{"prog", "-p", "x"}));
    EXPECT_EQ(command, "start");
    EXPECT_TRUE(p.daemonize.value());
    EXPECT_FALSE(p.pidfile.isSet());
    // A "--" before the command word is consumed, and the word after it is still taken as the
    // command.
    EXPECT_EQ(p.run({"prog", "--", "stop"}, GETOPT_BUNDLE, &command), Args{"prog"});
    EXPECT_EQ(command, "stop");
    // Command names match case by case, since no case flag is given.
    EXPECT_EQ(p.run({"prog", "Start"}, GETOPT_BUNDLE, &command),
              Args{"error: Unknown command Start"});
}

TEST(GetoptTest, RegistrationMistakesAreAssertions)
{
    Parser p;
    StringOption other("other", "");
    // getopt.add registers in the default section, yet duplicates are found across all sections.
    EXPECT_EQ(assertionOf([&] { p.getopt.add(other, "pidfile"); }), "Duplicate option --pidfile");
    // A letter already taken is refused even in a different, new section.
    EXPECT_EQ(assertionOf([&] { p.getopt.getSection("New").add(other, "other", 'p'); }),
              "Duplicate option -p");
    EXPECT_EQ(assertionOf([&] {
                  p.getopt.getSection("New").add(Getopt::FullOption(nullptr, "x", 0, false));
              }),
              "Assertion 'full.option != 0' failed");
    p.getopt.registerCommand("start", "start");
    EXPECT_EQ(assertionOf([&] { p.getopt.registerCommand("start", "again"); }),
              "Duplicate command start");

    // A null inside the counted range: argc is 4, so parse meets the null at index 2 while "x"
    // follows it.
    std::vector<const char*> argv = {"prog", "-d", nullptr, "x", nullptr};
    int argc = 4;
    // With no flags argument, parse runs with the defaults.
    EXPECT_EQ(assertionOf([&] { p.getopt.parse(&argc, argv.data()); }),
              "Assertion 'param != 0' failed");

    // The same title finds the same section; add() uses "Options".
    EXPECT_EQ(&p.getopt.getSection("General options"), &p.getopt.getSection("General options"));
    p.getopt.add(other, "other");
    // Only "other" is in the default section, since every option in Parser went to a named one.
    EXPECT_EQ(p.getopt.getSection(Getopt::DEFAULT_SECTION).entries().size(), 1u);
    EXPECT_EQ(std::string(Getopt::DEFAULT_SECTION), "Options");
}
