#include "config/parser/AddressSection.h"
#include "config/parser/DomainSection.h"
#include "config/parser/SourceSection.h"
#include "libconfig/tests/ShimTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace shim_table;
namespace parser = tamrix::sorvane::config::parser;

namespace {

// Renders the match flags of a domain pattern: exact matching adds '=', subdomain matching adds
// '*', so a pattern with both prints "=*" and one with neither prints nothing.
std::string flagsText(base::BitFlags<net::DomainScopeFlags> flags)
{
    std::string text;
    if (flags.isSet(net::MATCH_EXACT))
        text += "=";
    if (flags.isSet(net::MATCH_SUBDOMAINS))
        text += "*";
    return text;
}

// The line of the opening tag that the bodies are told.
const unsigned int OPENED = 4;

// The line number is written out here and must stay equal to OPENED, since the bodies report the
// line they were told.
std::string notClosed(const std::string& tag)
{
    return "!<" + tag + "> opened at line 4 is not closed";
}

// The failures every body shares, for its closing tag and descriptions.
std::vector<Case> commonFailures(const std::string& tag, const std::string& closeDescription)
{
    // Empty or blank input ends before any closing tag. A nested opening tag of the same name is
    // refused. A space inside "</tag >" breaks the closing keyword. A foreign closing tag is
    // reported lowercased ("</Other>" becomes "</other>"). Text after the right closing tag must
    // end at a newline.
    return {{"", notClosed(tag)},
            {"   ", notClosed(tag)},
            {"<" + tag + ">\n", "!invalid keyword `<" + tag + ">' inside <" + tag + "> opened at line 4"},
            {"</" + tag + " >\n", "!invalid keyword `</" + tag + "'"},
            {"</Other>\n", "!closing tag `</other>' does not match <" + tag + "> opened at line 4"},
            {"</" + tag + "> trailing\n", "!" + closeDescription + ": newline expected"}};
}

} // namespace

TEST(BlockBody, Addresses)
{
    parser::EmailAddresses addresses;
    // Joins the addresses with commas, so an empty container prints as "" and a case that only
    // closes the block expects "|" plus the rest.
    const auto show = [&] {
        std::string text;
        for (const net::EmailAddress& a : addresses)
            text += (text.empty() ? "" : ",") + a.toString();
        return text;
    };
    std::vector<Case> cases = {
        {"a@b.example\n  B@C.example # who\n\n# comment\n\t a@b.example\n</Addresses>\nrest",
         "B@c.example,a@b.example|rest"},
        {"postmaster\n\"x y\"@b.example\n</ADDRESSES>", "postmaster,x y@b.example"},
        {"</addresses>  # done\n\n  <next>", "|  <next>"},
        {"a@b.example\n", notClosed("addresses")},
        {"a@b.example x\n</addresses>\n", "!parsing of e-mail addresses: newline expected"},
        {"a@b.example,c@d.example\n", "!parsing of e-mail addresses: newline expected"},
        {"@b.example\n", "!parsing of e-mail addresses: RFC 2821 Atom expected"},
    };
    for (const Case& c : commonFailures("addresses", "</Addresses>"))
        cases.push_back(c);
    for (const Case& c : cases) {
        // The input is streamed after each failing expectation so the failing case can be
        // identified.
        EXPECT_EQ(c.result, run(c.input, parser::address_section(addresses, OPENED), show)) << c.input;
        // The container is reused across cases, so it is emptied here; without this each case's
        // print would include the addresses of the cases before it.
        addresses.clear();
    }
}

// A leading '*' without a dot gives both exact and subdomain matching ("*Any.Example" prints
// "any.example=*"). With a dot ("*.sub.example") it gives subdomain matching only, and a bare name
// gives exact matching only. Names are lowercased and listed in the container's own order, not the
// input's. A single-label name such as "localhost" is refused.
TEST(BlockBody, Domains)
{
    parser::DomainPatterns domains;
    const auto show = [&] {
        std::string text;
        for (const auto& d : domains)
            text += (text.empty() ? "" : ",") + d.first.toString() + flagsText(d.second);
        return text;
    };
    std::vector<Case> cases = {
        {"example.com\n*.sub.example\n*Any.Example\n</domains>\n", "example.com=,any.example=*,sub.example*"},
        // A repeated domain keeps the flags of its later line.
        {"example.com\n*example.com\n</Domains>", "example.com=*"},
        {"*.example.com\nexample.com\n</Domains>", "example.com="},
        {"localhost\n</domains>\n", "!parsing of domains: . expected"},
        {"example.c0m\n", "!parsing of domains: tld type expected"},
        {"example.com extra\n", "!parsing of domains: newline expected"},
        {"example.com\n# unclosed\n", notClosed("domains")},
    };
    for (const Case& c : commonFailures("domains", "</Domains>"))
        cases.push_back(c);
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, run(c.input, parser::domain_section(domains, OPENED), show)) << c.input;
        // Emptied per case for the same reason as in the address test: patterns would otherwise
        // carry over into the next case's print.
        domains.clear();
    }
}

TEST(BlockBody, Sources)
{
    parser::Networks sources;
    const auto show = [&] {
        std::string text;
        for (const net::Netmask& n : sources)
            text += (text.empty() ? "" : ",") + n.toString();
        return text;
    };
    std::vector<Case> cases = {
        // 10.1.2.3/8 is the network 10.0.0.0/8 again: stored once.
        {"10.0.0.0/8\n10.1.2.3/8\n192.0.2.1\n[2001:db8::1]\n2001:db8::/32\n</sources>\n",
         "10.0.0.0/8,192.0.2.1/32,2001:db8::/32,2001:db8::1/128"},
        {"10.0.0.0/33\n", "!parsing of sources: invalid netmask"},
        {"::1/129\n", "!parsing of sources: invalid netmask"},
        {"10.0.0.0/\n", "!parsing of sources: number expected"},
        {"example.com\n", "!parsing of sources: IP address expected"},
        {"10.0.0.1 10.0.0.2\n", "!parsing of sources: newline expected"},
    };
    for (const Case& c : commonFailures("sources", "</Sources>"))
        cases.push_back(c);
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, run(c.input, parser::source_section(sources, OPENED), show)) << c.input;
        // Emptied per case so networks from one case do not appear in the next case's print.
        sources.clear();
    }
}
