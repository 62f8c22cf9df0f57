// The option classes on their own: how each forms its value from one entry,
// the failures it raises, the defaults and the server ordering.
#include "libutil/BoolOption.h"
#include "libutil/CountOption.h"
#include "libutil/HostPortOption.h"
#include "libutil/HostPortPriority.h"
#include "libutil/HostPortPriorityOption.h"
#include "libutil/IntOption.h"
#include "libutil/ListOption.h"
#include "libutil/NetmaskOption.h"
#include "libutil/ShimOption.h"
#include "libutil/SocketAddressOption.h"
#include "libutil/StringOption.h"

#include "libdebug/tests/MessageOf.h"
#include "libio/IoException.h"
#include "libnet/IpAddress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::util;
using tamrix::debug::test::messageOf;

namespace {

// Parses one entry as the parser would after the option's name.
template <class O>
unsigned int give(O& option, const std::string& text)
{
    // The entry is followed by a null pointer and the count passed is 1; the tests compare the
    // returned number with how many entries the option should take, which is 1 for every option
    // here that wants a parameter.
    const char* args[] = {text.c_str(), nullptr};
    return option.parseLong("opt", args, 1);
}

// The count is 0 and the array holds only the null pointer, so an option that needs a parameter
// has nothing to read; the tests expect "Missing parameter" from it.
template <class O>
unsigned int giveNothing(O& option)
{
    const char* args[] = {nullptr};
    return option.parseLong("opt", args, 0);
}

// "LEVEL[,NAME]": a test grammar for ShimOption; settings left out keep
// their value.
struct Setting {
    // These are the values a default-constructed Setting starts from; the ShimOption test replaces
    // them with 5 and "start" before building its option.
    int level = 3;
    std::string name = "default";
};

// Holds a reference to the Setting it fills, so each parse writes straight into that object; the
// referenced Setting must outlive the shim.
class setting_shim : public io::input_shim {
public:
    explicit setting_shim(Setting& target) : m_target(target) {}

    // Reads a decimal level, then an optional comma and a run of lowercase letters, for example
    // "8,abc" gives level 8 and name "abc". It stops at the first character outside this grammar
    // and leaves it in the stream; the ShimOption test expects such leftovers, as in "9,abc!" or
    // "9 ", to be reported as "EOF expected".
    void parse(io::InputStream& stream) const override
    {
        // An entry that does not begin with a digit, including the empty entry, raises
        // MatchFailed; the test expects its message to be "level expected" and its type to be
        // io::MatchFailed.
        if (stream.peek() < '0' || stream.peek() > '9')
            throw io::MatchFailed("level", __FILE__, __LINE__);
        int level = 0;
        // Digits accumulate base ten: "42" gives 0*10+4 = 4, then 4*10+2 = 42.
        while (stream.peek() >= '0' && stream.peek() <= '9')
            level = level * 10 + (stream.get() - '0');
        // The level is stored before the name is read, so a failing name such as "9," has already
        // written 9 into the target; the ShimOption test still expects the option's value to stay
        // at its earlier level.
        m_target.level = level;
        // Without a comma the name keeps whatever the target already held, e.g. "7" leaves the
        // name "start".
        if (stream.peek() != ',')
            return;
        stream.get();
        std::string name;
        // Only 'a' to 'z' belong to the name, so in "9,abc!" the name is "abc" and the '!' stays
        // unread.
        while (stream.peek() >= 'a' && stream.peek() <= 'z')
            name += static_cast<char>(stream.get());
        // A comma followed by no lowercase letter, as in "9,", is rejected with "name missing".
        if (name.empty())
            throw io::ParseFailed("name missing", __FILE__, __LINE__);
        m_target.name = name;
    }

private:
    Setting& m_target;
};

} // namespace

TEST(OptionTest, FlagAndItsNoForm)
{
    // The flag starts unset and its value is the default given here, false.
    BoolOption flag("run in the background", false);
    EXPECT_FALSE(flag.isSet());
    EXPECT_FALSE(flag.value());

    // Each name is parsed on its own: any name starting with "no-" gives false, even "no-" by
    // itself, and any other name gives true.
    const struct {
        const char* name;
        bool value;
    } cases[] = {
        {"daemonize", true}, {"no-daemonize", false}, {"no-x", false}, {"no-", false},
        // Two characters or fewer always set the flag.
        {"no", true}, {"n", true},
    };
    for (const auto& c : cases) {
        // Clearing the flag before each case makes isSet() show only what this one name did.
        flag.reset();
        // A flag takes no parameter, so it accepts null arguments with a count of 0 and reports
        // that no entries were consumed.
        EXPECT_EQ(flag.parseLong(c.name, nullptr, 0), 0u);
        EXPECT_TRUE(flag.isSet()) << c.name;
        EXPECT_EQ(flag.value(), c.value) << c.name;
    }
    flag.parseLong("no-daemonize", nullptr, 0);
    // The short form always sets true, here overriding the false just set by "no-daemonize".
    EXPECT_EQ(flag.parseShort('d', nullptr, 0), 0u);
    EXPECT_TRUE(flag.value());

    // reset() gives false with the flag cleared, so value() is the default.
    BoolOption on("on by default", true);
    // The "no-" form clears a flag whose default is true.
    on.parseLong("no-on", nullptr, 0);
    EXPECT_FALSE(on.value());
    on.reset();
    EXPECT_FALSE(on.isSet());
    EXPECT_TRUE(on.value());
}

TEST(OptionTest, CounterAddsPerOccurrence)
{
    // A counter starts at 0 and needs no default.
    CountOption verbose("more output");
    EXPECT_EQ(verbose.value(), 0u);
    // Each short occurrence adds one and consumes no parameter, so three occurrences give 3.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(verbose.parseShort('v', nullptr, 0), 0u);
    EXPECT_EQ(verbose.value(), 3u);
    // reset() returns the count to 0 and leaves the option unset.
    verbose.reset();
    EXPECT_FALSE(verbose.isSet());
    EXPECT_EQ(verbose.value(), 0u);
}

TEST(OptionTest, IntegerWithinRange)
{
    const struct {
        const char* text;
        const char* error; // nullptr: accepted
        int value;
    } cases[] = {
        {"1", nullptr, 1},       {"65535", nullptr, 65535}, {"0", "Invalid argument", 0},
        {"65536", "Invalid argument", 0}, {"", "Invalid argument", 0},
        {"25abc", "Invalid argument", 0}, {" 25", "Invalid argument", 0},
        {"-1", "Invalid argument", 0},    {"99999999999", "Invalid argument", 0},
    };
    for (const auto& c : cases) {
        // A fresh option per case, range 1 to 65535 inclusive with default 25, so isSet() and
        // value() reflect only this one entry.
        IntOption port(OptionHelp("port", "PORT"), 1, 65535, 25);
        if (c.error) {
            // Both ends of the range, the empty text, trailing letters, a leading space, a
            // negative number and a value too wide for int all give the same message and leave the
            // default 25 in place.
            EXPECT_EQ(messageOf([&] { give(port, c.text); }), c.error) << c.text;
            EXPECT_FALSE(port.isSet()) << c.text;
            EXPECT_EQ(port.value(), 25) << c.text;
        } else {
            EXPECT_EQ(give(port, c.text), 1u);
            EXPECT_EQ(port.value(), c.value);
        }
    }

    // Without bounds the option accepts the whole int range; its default is 7.
    IntOption any("any number", 7);
    EXPECT_EQ(any.value(), 7);
    give(any, "-2147483648");
    // INT_MIN is written as -2147483647 - 1 because 2147483648 is not an int literal, so negating
    // it would not give an int.
    EXPECT_EQ(any.value(), -2147483647 - 1);
    // One past INT_MAX is rejected.
    EXPECT_EQ(messageOf([&] { give(any, "2147483648"); }), "Invalid argument");
    EXPECT_EQ(messageOf([&] { giveNothing(any); }), "Missing parameter");
}

TEST(OptionTest, FailingOptionKeepsItsValue)
{
    IntOption number("n", 0, 100, 50);
    // A valid entry sets the option to 42 before the failing one is tried.
    give(number, "42");
    // 420 is above the maximum 100, so it throws; isSet() and the value 42 from the earlier entry
    // remain.
    EXPECT_THROW(give(number, "420"), debug::Exception);
    EXPECT_TRUE(number.isSet());
    EXPECT_EQ(number.value(), 42);

    HostPortOption relay("relay", 25);
    give(relay, "relay.example.org:2525");
    // An unclosed bracket and a missing parameter both throw; neither touches the host and port
    // set just before.
    EXPECT_THROW(give(relay, "[::1"), debug::Exception);
    EXPECT_THROW(giveNothing(relay), debug::Exception);
    EXPECT_EQ(relay.value().host(), "relay.example.org");
    EXPECT_EQ(relay.value().port(), 2525);
}

TEST(OptionTest, StringTakesTheEntryUnchanged)
{
    StringOption pidfile(OptionHelp("pid file", "FILE"), "/run/sorvane.pid");
    EXPECT_EQ(pidfile.value(), "/run/sorvane.pid");
    // An entry starting with '-' is taken as the value, not as another option, and counts as one
    // entry.
    EXPECT_EQ(give(pidfile, "-d"), 1u);
    EXPECT_EQ(pidfile.value(), "-d");
    // An empty entry is a valid value and marks the option set.
    give(pidfile, "");
    EXPECT_TRUE(pidfile.isSet());
    EXPECT_EQ(pidfile.value(), "");
    EXPECT_EQ(messageOf([&] { giveNothing(pidfile); }), "Missing parameter");
    // help() is the description from OptionHelp, and parameters() lists its parameter name.
    EXPECT_EQ(pidfile.help(), "pid file");
    EXPECT_EQ(pidfile.parameters(), std::vector<std::string>{"FILE"});
}

TEST(OptionTest, HostPortRule)
{
    // A null error means the entry is accepted with the host and port given; a port left out takes
    // the option's default 25, so "[2001:db8::1]" gives port 25, and in "[a]b]:27" the inner ']'
    // stays in the host a]b.
    const struct {
        const char* text;
        const char* error;
        const char* host;
        unsigned short port;
    } cases[] = {
        {"mail.example.org", nullptr, "mail.example.org", 25},
        {"mail.example.org:2525", nullptr, "mail.example.org", 2525},
        {"192.0.2.1:0", nullptr, "192.0.2.1", 0},
        {"[2001:db8::1]:26", nullptr, "2001:db8::1", 26},
        {"[2001:db8::1]", nullptr, "2001:db8::1", 25},
        {"[a]b]:27", nullptr, "a]b", 27},
        {":25", "Invalid argument: Missing address", nullptr, 0},
        {"", "Invalid argument: Missing address", nullptr, 0},
        {"[]", "Invalid argument: Missing address", nullptr, 0},
        {"[]:25", "Invalid argument: Missing address", nullptr, 0},
        {"host:65536", "Invalid argument: Invalid port", nullptr, 0},
        {"host:", "Invalid argument: Invalid port", nullptr, 0},
        {"host:25x", "Invalid argument: Invalid port", nullptr, 0},
        {"host:-1", "Invalid argument: Invalid port", nullptr, 0},
        // An IPv6 literal without brackets: the text after its first colon
        // is no port.
        {"2001:db8::1", "Invalid argument: Invalid port", nullptr, 0},
        {"x[::1]", "Stray IPv6 address opening bracket", nullptr, 0},
        {"[::1", "Missing IPv6 address closing bracket", nullptr, 0},
        {"[::1]x", "Invalid argument", nullptr, 0},
        {"[::1]x:25", "Invalid argument", nullptr, 0},
        {"[::1]:x", "Invalid argument: Invalid port", nullptr, 0},
    };
    for (const auto& c : cases) {
        // A fresh option per case with default port 25.
        HostPortOption option(OptionHelp("relay", "HOST:PORT"), 25);
        if (c.error) {
            EXPECT_EQ(messageOf([&] { give(option, c.text); }), c.error) << c.text;
            // A rejected entry leaves the option unset.
            EXPECT_FALSE(option.isSet());
        } else {
            EXPECT_EQ(give(option, c.text), 1u);
            EXPECT_EQ(option.value().host(), c.host) << c.text;
            EXPECT_EQ(option.value().port(), c.port) << c.text;
        }
    }

    // With a whole HostPort as default, an entry without a port keeps the default's port 10025 and
    // replaces only the host.
    HostPortOption withHost("relay", net::HostPort("localhost", 10025));
    EXPECT_EQ(withHost.value().host(), "localhost");
    give(withHost, "relay");
    EXPECT_EQ(withHost.value().port(), 10025);
}

TEST(OptionTest, SocketAddressNeedsAnAddressLiteral)
{
    SocketAddressOption listen(OptionHelp("listen", "ADDRESS"), 25);
    // A default given as a port alone pairs it with IpAddress::ANY.
    EXPECT_EQ(listen.value().ip(), net::IpAddress::ANY);
    EXPECT_EQ(listen.value().port(), 25);

    give(listen, "127.0.0.1:2525");
    EXPECT_EQ(listen.value().ip(), net::IpAddress("127.0.0.1"));
    EXPECT_EQ(listen.value().port(), 2525);
    // An entry without a port takes the default's port 25, not the 2525 set by the previous entry.
    give(listen, "[::1]");
    EXPECT_EQ(listen.value().ip(), net::IpAddress("::1"));
    EXPECT_EQ(listen.value().port(), 25);

    // The address's own failure passes through; the host-port rule's too.
    EXPECT_EQ(messageOf([&] { give(listen, "localhost:25"); }),
              messageOf([] { net::IpAddress("localhost"); }));
    // An out-of-range port is rejected by the host-port rule before any address is formed.
    EXPECT_EQ(messageOf([&] { give(listen, "127.0.0.1:99999"); }),
              "Invalid argument: Invalid port");
    // After both failures the value is still the ::1 set earlier.
    EXPECT_EQ(listen.value().ip(), net::IpAddress("::1"));

    SocketAddressOption withDefault("snmp", net::SocketAddress(net::IpAddress::LOCALHOST, 161));
    give(withDefault, "0.0.0.0");
    EXPECT_EQ(withDefault.value().port(), 161);
}

TEST(OptionTest, ServerRule)
{
    // A true "fails" means the option must throw "Invalid argument"; otherwise host, port and
    // priority are the values expected.
    const struct {
        const char* text;
        bool fails;
        const char* host;
        unsigned short port;
        unsigned short priority;
    } cases[] = {
        // Port and priority start as the default's: 55555 and 5.
        {"svdb.example.org", false, "svdb.example.org", 55555, 5},
        {"svdb:1234", false, "svdb", 1234, 5},
        {"svdb:1234@7", false, "svdb", 1234, 7},
        {"svdb:0@0", false, "svdb", 0, 0},
        {"svdb:65535@65535", false, "svdb", 65535, 65535},
        // Without a colon an "@" belongs to the host.
        {"svdb@7", false, "svdb@7", 55555, 5},
        {"svdb:1234@", true, nullptr, 0, 0},
        {"svdb:1234@x", true, nullptr, 0, 0},
        {"svdb:1234@65536", true, nullptr, 0, 0},
        {"svdb:", true, nullptr, 0, 0},
        {"svdb:@7", true, nullptr, 0, 0},
        {"svdb:65536", true, nullptr, 0, 0},
        {":1234", true, nullptr, 0, 0},
        {"", true, nullptr, 0, 0},
        // Brackets mean nothing here.
        {"[::1]:25", true, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        // A fresh option per case; its default's port 55555 and priority 5 fill in whatever the
        // entry leaves out, while the host always comes from the entry.
        HostPortPriorityOption option(OptionHelp("server", "HOST:PORT[@PRIORITY]"),
                                      HostPortPriority("", 55555, 5));
        if (c.fails) {
            // Every rejected entry gives the same message and leaves the option unset.
            EXPECT_EQ(messageOf([&] { give(option, c.text); }), "Invalid argument") << c.text;
            EXPECT_FALSE(option.isSet());
        } else {
            EXPECT_EQ(give(option, c.text), 1u);
            EXPECT_EQ(option.value().host(), c.host) << c.text;
            EXPECT_EQ(option.value().port(), c.port) << c.text;
            EXPECT_EQ(option.value().priority(), c.priority) << c.text;
        }
    }
    // With only a description the default's port and priority are 0, which "svdb" then shows.
    HostPortPriorityOption plain("server");
    EXPECT_EQ(messageOf([&] { giveNothing(plain); }), "Missing parameter");
    give(plain, "svdb");
    EXPECT_EQ(plain.value().port(), 0);
    EXPECT_EQ(plain.value().priority(), 0);
}

TEST(OptionTest, NetworkRule)
{
    // A true "fails" means "Invalid argument"; otherwise the network address and the prefix length
    // expected.
    const struct {
        const char* text;
        bool fails;
        const char* network;
        unsigned int bits;
    } cases[] = {
        {"10.1.0.0/16", false, "10.1.0.0", 16},
        {"10.1.2.3/16", false, "10.1.0.0", 16},
        {"10.1.2.3", false, "10.1.2.3", 32},
        {"0.0.0.0/0", false, "0.0.0.0", 0},
        {"2001:db8::/32", false, "2001:db8::", 32},
        // Without a prefix the single address, IPv6 included.
        {"2001:db8::1", false, "2001:db8::1", 128},
        // The prefix is not checked against the address's size.
        {"10.0.0.0/255", false, "10.0.0.0", 255},
        {"10.0.0.0/256", true, nullptr, 0},
        {"10.0.0.0/", true, nullptr, 0},
        {"10.0.0.0/x", true, nullptr, 0},
        {"/8", true, nullptr, 0},
        {"", true, nullptr, 0},
        {"mail.example.org/8", true, nullptr, 0},
        {"10.0.0/8", true, nullptr, 0},
    };
    for (const auto& c : cases) {
        NetmaskOption option(OptionHelp("network", "NETWORK"));
        if (c.fails) {
            EXPECT_EQ(messageOf([&] { give(option, c.text); }), "Invalid argument") << c.text;
        } else {
            EXPECT_EQ(give(option, c.text), 1u);
            EXPECT_EQ(option.value().network(), net::IpAddress(c.network)) << c.text;
            EXPECT_EQ(option.value().bits(), c.bits) << c.text;
        }
    }
    // A default Netmask is what value() gives until an entry is parsed.
    NetmaskOption defaulted("network", net::Netmask(net::IpAddress("192.168.0.0"), 16));
    EXPECT_EQ(defaulted.value().bits(), 16u);
    EXPECT_EQ(messageOf([&] { giveNothing(defaulted); }), "Missing parameter");
}

TEST(OptionTest, ShimOptionParsesIntoACopyOfTheDefault)
{
    Setting start;
    start.level = 5;
    start.name = "start";
    // The value type and the shim type are both template arguments; "start" with level 5 is the
    // default that parsed entries begin from.
    ShimOption<Setting, setting_shim> option(OptionHelp("setting", "LEVEL[,NAME]"), start);

    give(option, "7");
    EXPECT_EQ(option.value().level, 7);
    EXPECT_EQ(option.value().name, "start"); // left out: the default's
    // Both parts given: level 8 and name "abc".
    give(option, "8,abc");
    EXPECT_EQ(option.value().level, 8);
    EXPECT_EQ(option.value().name, "abc");

    // The shim's failures pass through with their messages and leave the
    // value as it was; the whole text must be used.
    const struct {
        const char* text;
        const char* error;
    } failures[] = {
        {"x", "level expected"}, {"", "level expected"}, {"9,", "name missing"},
        {"9,abc!", "EOF expected"}, {"9 ", "EOF expected"},
    };
    // Each failure must give its own message and leave level 8 and name "abc" from the last
    // successful entry.
    for (const auto& f : failures) {
        EXPECT_EQ(messageOf([&] { give(option, f.text); }), f.error) << f.text;
        EXPECT_EQ(option.value().level, 8) << f.text;
        EXPECT_EQ(option.value().name, "abc") << f.text;
    }
    // The shim's exception reaches the caller with its own type, io::MatchFailed.
    EXPECT_THROW(give(option, "x"), io::MatchFailed);
    // Like the other options, a ShimOption needs a parameter.
    EXPECT_EQ(messageOf([&] { giveNothing(option); }), "Missing parameter");
    // The default object itself was never touched.
    EXPECT_EQ(option.defaultValue().level, 5);
}

TEST(OptionTest, ListsAppendInOrder)
{
    // The first template argument parses each element and the second is the element's value type;
    // the list starts empty and unset.
    ListOption<StringOption, std::string> includes(OptionHelp("include", "FILE"));
    EXPECT_FALSE(includes.isSet());
    EXPECT_TRUE(includes.value().empty());
    // Every entry is appended, duplicates included, in the order given, and each counts as one
    // entry.
    for (const char* file : {"b.conf", "a.conf", "b.conf"})
        EXPECT_EQ(give(includes, file), 1u);
    EXPECT_EQ(includes.value(), (std::vector<std::string>{"b.conf", "a.conf", "b.conf"}));
    // A failing element leaves the list as it was.
    EXPECT_EQ(messageOf([&] { giveNothing(includes); }), "Missing parameter");
    // The failed element added nothing, so three elements remain.
    EXPECT_EQ(includes.value().size(), 3u);
    // reset() empties the list and clears isSet().
    includes.reset();
    EXPECT_FALSE(includes.isSet());
    EXPECT_TRUE(includes.value().empty());

    ListOption<HostPortPriorityOption, HostPortPriority> servers(
        OptionHelp("server (+)", "HOST:PORT[@PRIORITY]"));
    for (const char* server : {"a.example.org:55555@2", "b.example.org", "c.example.org:10"})
        give(servers, server);
    // A port that is not a number is rejected and not appended, so three servers remain.
    EXPECT_EQ(messageOf([&] { give(servers, "d.example.org:x"); }), "Invalid argument");
    const auto& list = servers.value();
    // ASSERT stops the test before the list is indexed if the size differs.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].host(), "a.example.org");
    EXPECT_EQ(list[0].port(), 55555);
    EXPECT_EQ(list[0].priority(), 2);
    // Without ":" port and priority are 0; without "@" the priority is 0.
    EXPECT_EQ(list[1].host(), "b.example.org");
    EXPECT_EQ(list[1].port(), 0);
    EXPECT_EQ(list[1].priority(), 0);
    EXPECT_EQ(list[2].port(), 10);
    EXPECT_EQ(list[2].priority(), 0);
}

TEST(OptionTest, ServerOrder)
{
    // This list gives the expected order: priority first (0, then 1, then 65535), then host
    // compared byte by byte, then port, so "a" at port 25 comes before "a" at port 26.
    const std::vector<HostPortPriority> sorted = {
        HostPortPriority("z.example.org", 99, 0),
        HostPortPriority("a", 25, 1),
        HostPortPriority("a", 26, 1),
        HostPortPriority("ab", 1, 1), // a prefix comes first
        HostPortPriority("b", 1, 1),
        HostPortPriority("\xe9", 1, 1), // bytes compare unsigned
        HostPortPriority("a", 1, 65535),
    };
    // The list is copied in reverse, and two elements are then swapped so that the input is not
    // simply the reversed order.
    std::vector<HostPortPriority> shuffled(sorted.rbegin(), sorted.rend());
    std::swap(shuffled[1], shuffled[4]);
    // std::sort uses HostPortPriority's operator<.
    std::sort(shuffled.begin(), shuffled.end());
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        EXPECT_EQ(shuffled[k].host(), sorted[k].host()) << k;
        EXPECT_EQ(shuffled[k].port(), sorted[k].port()) << k;
        EXPECT_EQ(shuffled[k].priority(), sorted[k].priority()) << k;
    }
    // Equal values are not less than each other, as std::sort requires.
    EXPECT_FALSE(HostPortPriority("a", 1, 1) < HostPortPriority("a", 1, 1));
    // A default-constructed value has an empty host and zero port and priority.
    const HostPortPriority empty;
    EXPECT_EQ(empty.host(), "");
    EXPECT_EQ(empty.port(), 0);
    EXPECT_EQ(empty.priority(), 0);
}
