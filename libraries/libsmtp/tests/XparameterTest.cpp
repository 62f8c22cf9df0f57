/*
 * Tests the three states of an Xparameter (none, unavailable, available) and how Xclient and
 * Xforward build on them: equality, text forms, parameter flag sets, difference, update and the
 * parsing of announced parameter lists. Flag sets are bit masks, and the five Xclient parameters
 * together make 31.
 */
#include "libsmtp/Xclient.h"
#include "libsmtp/Xforward.h"
#include "libsmtp/Xparameter.h"

#include "libdebug/Exception.h"
#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::smtp;
using tamrix::debug::test::messageOf;

namespace {

// Every Xclient parameter is available here, so its AVAILABLE flag set is the full 31; swap and
// difference use it as the reference set.
Xclient fullXclient()
{
    Xclient x;
    x.name.set(XclientHostName("mx.example"));
    x.addr.set(net::IpAddress("192.0.2.1"));
    x.port.set(25);
    x.proto.set(XCLIENT_ESMTP);
    x.helo.set("helo.example");
    return x;
}

} // namespace

TEST(XparameterTest, StatesAndValues)
{
    // value() throws "value not available" in both the none and the unavailable state; clear()
    // goes back to none, and 0 is an ordinary available value, not an absence.
    Xparameter<unsigned short> port;
    EXPECT_EQ(port.state(), XPARAMETER_NONE);
    EXPECT_EQ(messageOf([&] { port.value(); }), "value not available");
    port.set(2525);
    EXPECT_EQ(port.value(), 2525);
    port.setUnavailable();
    EXPECT_EQ(port.state(), XPARAMETER_UNAVAILABLE);
    EXPECT_EQ(messageOf([&] { port.value(); }), "value not available");
    port.set(1);
    port.clear();
    EXPECT_EQ(port.state(), XPARAMETER_NONE);
    port.set(0);
    EXPECT_EQ(port.state(), XPARAMETER_AVAILABLE);
}

TEST(XparameterTest, Equality)
{
    Xparameter<std::string> a, b;
    // Two parameters with no value and the same state are equal, and unavailable equals
    // unavailable.
    EXPECT_EQ(a, b);
    a.set("x");
    EXPECT_NE(a, b);
    b.set("x");
    EXPECT_EQ(a, b);
    b.set("y");
    EXPECT_NE(a, b);
    a.setUnavailable();
    b.setUnavailable();
    EXPECT_EQ(a, b);

    Xparameter<XclientHostName> n1, n2;
    // Names built from base::nothing_type equal each other, and a name built from a C string
    // equals one built from std::string with the same text.
    n1.set(XclientHostName(base::nothing_type()));
    n2.set(XclientHostName(base::nothing_type()));
    EXPECT_EQ(n1, n2);
    n2.set(XclientHostName("h"));
    EXPECT_NE(n1, n2);
    n1.set(XclientHostName(std::string("h")));
    EXPECT_EQ(n1, n2);
    n1.setUnavailable();
    EXPECT_NE(n1, n2);

    Xparameter<net::IpAddress> v4, v6;
    v4.set(net::IpAddress("0.0.0.0"));
    v6.set(net::IpAddress("::"));
    EXPECT_NE(v4, v6);
}

TEST(XparameterTest, AddressText)
{
    Xparameter<net::IpAddress> addr;
    EXPECT_EQ(addr.toString(), "");
    addr.setUnavailable();
    EXPECT_EQ(addr.toString(), "[UNAVAILABLE]");
    addr.set(net::IpAddress("192.0.2.7"));
    EXPECT_EQ(addr.toString(), "192.0.2.7");
    addr.set(net::IpAddress("2001:db8::1"));
    EXPECT_EQ(addr.toString(), "IPV6:2001:db8::1");

    EXPECT_EQ(toString(XclientHostName()), "[TEMPUNAVAIL]");
    EXPECT_EQ(toString(XclientHostName("h.example")), "h.example");
    EXPECT_EQ(toString(XCLIENT_SMTP), "SMTP");
    EXPECT_EQ(toString(XCLIENT_ESMTP), "ESMTP");
    EXPECT_EQ(toString(XFORWARD_LOCAL), "LOCAL");
    EXPECT_EQ(toString(XFORWARD_REMOTE), "REMOTE");
}

TEST(XparameterTest, SetsEmptyFlagsAndClear)
{
    Xclient x;
    EXPECT_TRUE(x.empty());
    // An empty Xclient has all five parameters in the none state; once HELO is unavailable it
    // counts only in the UNAVAILABLE set.
    EXPECT_EQ(x.getParameterFlags(XPARAMETER_NONE), 31);
    x.helo.setUnavailable();
    EXPECT_FALSE(x.empty());
    EXPECT_EQ(x.getParameterFlags(XPARAMETER_UNAVAILABLE), Xclient::HELO);

    Xforward f;
    EXPECT_TRUE(f.empty());
    f.addr.set(net::IpAddress("192.0.2.1"));
    f.source.set(XFORWARD_REMOTE);
    // 34 is ADDR (2) plus SOURCE (32); the four other bits belong to the parameters still in the
    // none state.
    EXPECT_EQ(f.getParameterFlags(XPARAMETER_AVAILABLE), 34);
    EXPECT_EQ(f.getParameterFlags(XPARAMETER_NONE), 1 | 4 | 8 | 16);

    Xclient full = fullXclient();
    EXPECT_EQ(full.getParameterFlags(XPARAMETER_AVAILABLE), 31);
    Xclient other;
    // swap exchanges all parameters, so the receiver ends up empty when the other side was.
    full.swap(other);
    EXPECT_TRUE(full.empty());
    EXPECT_EQ(other, fullXclient());
    other.clear();
    EXPECT_TRUE(other.empty());
    f.clear();
    EXPECT_EQ(f, Xforward());
}

TEST(XparameterTest, Difference)
{
    const Xclient full = fullXclient();
    // difference keeps the receiver's parameters that differ from the argument's: none when it is
    // compared with itself, all when it is compared with an empty set.
    EXPECT_TRUE(full.difference(full).empty());
    EXPECT_EQ(full.difference(Xclient()), full);

    Xclient partial = full;
    partial.name.clear();
    partial.port.set(26);
    // Worked case: partial has no NAME and has PORT 26 against 25 in full, so only PORT survives,
    // with 26. A parameter in the none state on the receiver's side is not carried over, even
    // though it differs.
    const Xclient diff = partial.difference(full);
    EXPECT_EQ(diff.name.state(), XPARAMETER_NONE);
    EXPECT_EQ(diff.port.value(), 26);
    EXPECT_EQ(diff.getParameterFlags(XPARAMETER_NONE), Xclient::NAME | Xclient::ADDR |
                                                           Xclient::PROTO | Xclient::HELO);

    Xforward f, g;
    f.name.set("a");
    f.source.set(XFORWARD_LOCAL);
    g.source.set(XFORWARD_LOCAL);
    // SOURCE is equal on both sides and drops out; NAME is set only in f and stays.
    EXPECT_EQ(f.difference(g).getParameterFlags(XPARAMETER_AVAILABLE), Xforward::NAME);
}

TEST(XparameterTest, Update)
{
    // Given here and not in the newer set: recorded as unavailable.
    Xclient x;
    x.name.set(XclientHostName("a.example"));
    x.addr.set(net::IpAddress("192.0.2.1"));
    Xclient newer;
    newer.addr.set(net::IpAddress("192.0.2.2"));
    // addr takes the newer value, and port, which neither set has, stays in the none state.
    x.update(newer);
    EXPECT_EQ(x.name.state(), XPARAMETER_UNAVAILABLE);
    EXPECT_EQ(x.addr.value(), net::IpAddress("192.0.2.2"));
    EXPECT_EQ(x.port.state(), XPARAMETER_NONE);

    // PROTO of XCLIENT changes only to a newer available value.
    for (XparameterState state : {XPARAMETER_NONE, XPARAMETER_UNAVAILABLE}) {
        Xclient c;
        c.proto.set(XCLIENT_ESMTP);
        Xclient n;
        if (state == XPARAMETER_UNAVAILABLE)
            n.proto.setUnavailable();
        c.update(n);
        EXPECT_EQ(c.proto.value(), XCLIENT_ESMTP);

        Xforward f;
        f.proto.set("ESMTP");
        Xforward m;
        if (state == XPARAMETER_UNAVAILABLE)
            m.proto.setUnavailable();
        f.update(m);
        // Unlike the Xclient PROTO, the Xforward PROTO follows the general rule and turns
        // unavailable whether the newer one is none or unavailable.
        EXPECT_EQ(f.proto.state(), XPARAMETER_UNAVAILABLE);
    }
    Xclient c;
    Xclient n;
    n.proto.setUnavailable();
    c.update(n);
    // With no PROTO of its own, the set takes over an unavailable newer PROTO, and a later
    // available one replaces it.
    EXPECT_EQ(c.proto.state(), XPARAMETER_UNAVAILABLE);
    n.proto.set(XCLIENT_SMTP);
    c.update(n);
    EXPECT_EQ(c.proto.value(), XCLIENT_SMTP);
}

TEST(XparameterTest, AnnouncedParameterLists)
{
    // Names match in any case, runs of spaces separate them, and unknown names such as FOO add
    // nothing: NAME 1 + ADDR 2 + PORT 4 = 7.
    EXPECT_EQ(parseXclientParameters("name  ADDR port FOO"), 7);
    EXPECT_EQ(parseXclientParameters(""), 0);
    // SOURCE is not an Xclient parameter, so it adds nothing to the 31.
    EXPECT_EQ(parseXclientParameters("NAME ADDR PORT PROTO HELO SOURCE"), 31);
    // A tab does not separate names, so the whole text is one unknown name and gives 0.
    EXPECT_EQ(parseXclientParameters("NAME\tADDR"), 0);
    // For Xforward, SOURCE is bit 32.
    EXPECT_EQ(parseXforwardParameters("SOURCE"), 32);
    EXPECT_EQ(parseXforwardParameters("NAME ADDR PROTO HELO"), 1 | 2 | 8 | 16);
}
