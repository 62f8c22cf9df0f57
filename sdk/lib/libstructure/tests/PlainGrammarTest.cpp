// The grammars of addresses, host names, e-mail addresses, URL authorities
// and URLs over the tokens of a text: each table row is a text and the tree
// that the grammar leaves (a grammar that does not match leaves the tokens
// as they were).
#include "TreeText.h"

#include "libstructure/plain/Domain.h"
#include "libstructure/plain/Email.h"
#include "libstructure/plain/IpAddress.h"
#include "libstructure/plain/Tokenize.h"
#include "libstructure/plain/Url.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tamrix;
using structure::Node;
using structure::test::dump;
using structure::tree::Range;
using structure::tree::Result;

namespace {

struct TextCase {
    const char* text;
    bool matches;
    std::string tree;
};

template <class Grammar>
void checkTextGrammar(const Grammar& grammar, const TextCase& row)
{
    base::Tree<Node> tree;
    structure::plain::tokenize(tree, row.text);
    const Result result = grammar(Range(tree));
    EXPECT_EQ(result.isSet(), row.matches) << row.text;
    EXPECT_EQ(dump(tree), row.tree) << row.text;
}

} // namespace

TEST(PlainGrammarTest, IpAddresses)
{
    const TextCase rows[] = {
        {"192.168.0.1", true, "ip.v4(ip.group\"192\" ip.group\"168\" ip.group\"0\" ip.group\"1\")"},
        {"999.01.0002.3", true,
         "ip.v4(ip.group\"999\" ip.group\"01\" ip.group\"0002\" ip.group\"3\")"},
        {"1.2.3", false, "digit\"1\" punct\".\" digit\"2\" punct\".\" digit\"3\""},
        {"1.2.3.4.5", true,
         "ip.v4(ip.group\"1\" ip.group\"2\" ip.group\"3\" ip.group\"4\") punct\".\" digit\"5\""},
        {"fe80::1", true, "ip.v6(ip.group\"fe80\" ip.group ip.group\"1\")"},
        {"1::2::3", true, "ip.v6(ip.group\"1\" ip.group ip.group\"2\" ip.group ip.group\"3\")"},
        {":::", true, "ip.v6(ip.group)"},
        {"::ffff:10.0.0.1", true,
         "ip.v6(ip.group ip.group\"ffff\" ip.group\"10\") punct\".\" digit\"0\" punct\".\" "
         "digit\"0\" punct\".\" digit\"1\""},
        {"1::2abc", true, "ip.v6(ip.group\"1\" ip.group ip.group\"2abc\")"},
        {"a:b", false, "alpha\"a\" punct\":\" alpha\"b\""},
        {"12:30:45", true, "ip.v6(ip.group\"12\" ip.group\"30\" ip.group\"45\")"},
        {" 1.2.3.4", false,
         "blank\" \" digit\"1\" punct\".\" digit\"2\" punct\".\" digit\"3\" "
         "punct\".\" digit\"4\""},
        {"", false, ""},
    };
    for (const TextCase& row : rows)
        checkTextGrammar(structure::plain::ip_address::edit, row);
}

TEST(PlainGrammarTest, BracketedAddresses)
{
    const TextCase rows[] = {
        {"[10.0.0.1]", true, "ip.v4(ip.group\"10\" ip.group\"0\" ip.group\"0\" ip.group\"1\")"},
        {"[10.0.0.1", true, "ip.v4(ip.group\"10\" ip.group\"0\" ip.group\"0\" ip.group\"1\")"},
        {"[::1]", true, "ip.v6(ip.group ip.group\"1\")"},
        {"10.0.0.1]", false,
         "digit\"10\" punct\".\" digit\"0\" punct\".\" digit\"0\" punct\".\" "
         "digit\"1\" punct\"]\""},
        // No address inside: the brackets stay erased.
        {"[x]", false, "alpha\"x\""},
    };
    for (const TextCase& row : rows)
        checkTextGrammar(structure::plain::ip_address::edit_impl::Bracketed(), row);
}

TEST(PlainGrammarTest, DomainNames)
{
    const TextCase rows[] = {
        {"one.two.co.uk", true,
         "domain.domain(domain.label(alpha) domain.label(alpha) domain.label(alpha) "
         "domain.toplevel\"uk\")"},
        {"two.COM", true, "domain.domain(domain.label(alpha) domain.toplevel\"COM\")"},
        {"two.comx", true, "domain.domain(domain.label(alpha) domain.label(alpha))"},
        {"two.com2", true, "domain.domain(domain.label(alpha) domain.toplevel\"com\") digit\"2\""},
        {"two.co-op", true,
         "domain.domain(domain.label(alpha) domain.toplevel\"co\") punct\"-\" alpha\"op\""},
        {"two.xn--p1ai", true,
         "domain.domain(domain.label(alpha) domain.label(alpha punct\"-\"(repeat\"2\") alnum))"},
        {"localhost", true, "domain.domain(domain.local)"},
        {"local", true, "domain.domain(domain.label(alpha))"},
        {"server.local", true, "domain.domain(domain.label(alpha) domain.local)"},
        {"server.localhost", true, "domain.domain(domain.label(alpha) domain.local)"},
        {"server.LOCAL", true, "domain.domain(domain.label(alpha) domain.label(alpha))"},
        {"localhost-1", true, "domain.domain(domain.local) punct\"-\" digit\"1\""},
        {"com", true, "domain.domain(domain.label(alpha))"},
        {"1.2.3.4", true,
         "domain.domain(domain.label(digit) domain.label(digit) domain.label(digit) "
         "domain.label(digit))"},
        {"two.com.", true, "domain.domain(domain.label(alpha) domain.toplevel\"com\") punct\".\""},
        {"my_host-1.two", true,
         "domain.domain(domain.label(alpha punct\"_\" alpha punct\"-\" digit) "
         "domain.label(alpha))"},
        {".two", false, "punct\".\" alpha\"two\""},
        {" two", false, "blank\" \" alpha\"two\""},
    };
    for (const TextCase& row : rows)
        checkTextGrammar(structure::plain::domain::edit, row);
}

TEST(PlainGrammarTest, TopLevelDomainSet)
{
    const std::set<std::string>& domains = structure::plain::domain::top_level_domain::domains;
    EXPECT_EQ(domains.size(), 312u);
    EXPECT_EQ(domains.count("XN--P1AI"), 1u);
    EXPECT_EQ(domains.count("COM"), 1u);
    EXPECT_EQ(domains.count("com"), 0u);
}

TEST(PlainGrammarTest, EmailAddresses)
{
    const char* const abCom =
        "email.email(email.localpart(alpha) domain.domain(domain.label(alpha) "
        "domain.toplevel\"com\"))";
    const TextCase rows[] = {
        {"ab.cd@ef.com", true,
         "email.email(email.localpart(alpha punct\".\" alpha) domain.domain(domain.label(alpha) "
         "domain.toplevel\"com\"))"},
        {"ab12@host", true,
         "email.email(email.localpart(alnum) domain.domain(domain.label(alpha)))"},
        {"ab12@localhost", true, "email.email(email.localpart(alnum) domain.domain(domain.local))"},
        {"x+y=z@h.org", true,
         "email.email(email.localpart(alpha punct\"+\" alpha punct\"=\" alpha) "
         "domain.domain(domain.label(alpha) domain.toplevel\"org\"))"},
        {" .a@b.com", true,
         "blank\" \" email.email(email.localpart(punct\".\" alpha) "
         "domain.domain(domain.label(alpha) "
         "domain.toplevel\"com\"))"},
        {"a@[10.0.0.1]", true,
         "email.email(email.localpart(alpha) ip.v4(ip.group\"10\" ip.group\"0\" ip.group\"0\" "
         "ip.group\"1\"))"},
        {"a@[::1]", true, "email.email(email.localpart(alpha) ip.v6(ip.group ip.group\"1\"))"},
        {"a@[1.2.3]", true,
         "alpha\"a\" punct\"@\" punct\"[\" digit\"1\" punct\".\" digit\"2\" punct\".\" digit\"3\" "
         "punct\"]\""},
        {"a@[10.0.0.1", true,
         "alpha\"a\" punct\"@\" punct\"[\" digit\"10\" punct\".\" digit\"0\" punct\".\" digit\"0\" "
         "punct\".\" digit\"1\""},
        {"a @b.com", true, "alpha\"a\" blank\" \" punct\"@\" alpha\"b\" punct\".\" alpha\"com\""},
        {"a@ b.com", true, "alpha\"a\" punct\"@\" blank\" \" alpha\"b\" punct\".\" alpha\"com\""},
        {"@b.com", true, "punct\"@\" alpha\"b\" punct\".\" alpha\"com\""},
        {"a@", true, "alpha\"a\" punct\"@\""},
        {"a@@b.com", true, "alpha\"a\" punct\"@\" punct\"@\" alpha\"b\" punct\".\" alpha\"com\""},
        {"\"a b\"@c.com", true,
         "punct\"\\\"\" alpha\"a\" blank\" \" alpha\"b\" punct\"\\\"\" punct\"@\" alpha\"c\" "
         "punct\".\" alpha\"com\""},
        {"a@b@c.com", true,
         "email.email(email.localpart(alpha) domain.domain(domain.label(alpha))) punct\"@\" "
         "alpha\"c\" punct\".\" alpha\"com\""},
        // The second local part reads back over the first domain part.
        {"@a.b@c.d", true,
         "punct\"@\" email.email(email.localpart(alpha punct\".\" alpha) "
         "domain.domain(domain.label(alpha) domain.label(alpha)))"},
        {"a@b.com.", true, std::string(abCom) + " punct\".\""},
        {"a@b.com2", true,
         "email.email(email.localpart(alpha) domain.domain(domain.label(alpha) "
         "domain.toplevel\"com\")) digit\"2\""},
        {"x y", true, "alpha\"x\" blank\" \" alpha\"y\""},
        {"<a@b.com>", true, std::string("punct\"<\" ") + abCom + " punct\">\""},
        {"a@b.com, a@b.com", true, std::string(abCom) + " punct\",\" blank\" \" " + abCom},
    };
    for (const TextCase& row : rows)
        checkTextGrammar(structure::plain::email::filter, row);
}

TEST(PlainGrammarTest, UrlAuthorities)
{
    const std::string oneTwoCom =
        "domain.domain(domain.label(alpha) domain.label(alpha) domain.toplevel\"com\")";
    const TextCase rows[] = {
        {"one.two.com", true, oneTwoCom},
        {"user@one.two.com", true, "url.user(alpha) " + oneTwoCom},
        {"u:p@one.two.com:8080", true,
         "url.user(alpha punct\":\" alpha) " + oneTwoCom + " url.port\"8080\""},
        {"10.0.0.1:25", true,
         "ip.v4(ip.group\"10\" ip.group\"0\" ip.group\"0\" ip.group\"1\") url.port\"25\""},
        {"10.0.0.1.5", true,
         "ip.v4(ip.group\"10\" ip.group\"0\" ip.group\"0\" ip.group\"1\") punct\".\" digit\"5\""},
        {"host:8080", true, "domain.domain(domain.label(alpha)) url.port\"8080\""},
        // The IPv6 run takes the port with it.
        {"fe80::1:8080", true, "ip.v6(ip.group\"fe80\" ip.group ip.group\"1\" ip.group\"8080\")"},
        {"host:8080:9090", true, "ip.v6(ip.group\"host\" ip.group\"8080\" ip.group\"9090\")"},
        {"localhost:3000", true, "domain.domain(domain.local) url.port\"3000\""},
        {"one.two.com:99999", true, oneTwoCom + " url.port\"99999\""},
        {"one.two.com:abc", true, oneTwoCom + " punct\":\" alpha\"abc\""},
        {"one.two.com:80abc", true, oneTwoCom + " url.port\"80\" alpha\"abc\""},
        // The user part runs to the first "@", even one in the path.
        {"one.two.com/path@three.four.com", true,
         "url.user(alpha punct\".\" alpha punct\".\" alpha punct\"/\" alpha) "
         "domain.domain(domain.label(alpha) domain.label(alpha) domain.toplevel\"com\")"},
        {"@one.two.com", true, "url.user " + oneTwoCom},
        {"user@/", false, "alpha\"user\" punct\"@\" punct\"/\""},
        {"user@", false, "alpha\"user\" punct\"@\""},
        {"[::1]", false, "punct\"[\" punct\":\" punct\":\" digit\"1\" punct\"]\""},
        {"/x", false, "punct\"/\" alpha\"x\""},
    };
    for (const TextCase& row : rows)
        checkTextGrammar(structure::plain::url::edit_impl::Authority(), row);
}

TEST(PlainGrammarTest, Urls)
{
    const std::string xCom = "domain.domain(domain.label(alpha) domain.toplevel\"com\")";
    const TextCase rows[] = {
        {"ftp://host.example:21/pub/a.txt?id=7&flag#top ", true,
         "url.url(url.scheme\"ftp\" domain.domain(domain.label(alpha) domain.label(alpha)) "
         "url.port\"21\" url.path(url.segment(alpha) url.segment(alpha punct\".\" alpha)) "
         "url.query(url.variable\"id\"(digit) url.variable\"flag\") url.fragment(alpha)) "
         "blank\" \""},
        // A prefix followed by a blank: only bare names are found after it.
        {"ftp:// x.com", true,
         "alpha\"ftp\" punct\":\" punct\"/\" punct\"/\" blank\" \" url.url(" + xCom + ")"},
        {"ftp:// http://x.de", true,
         "alpha\"ftp\" punct\":\" punct\"/\" punct\"/\" blank\" \" alpha\"http\" punct\":\" "
         "punct\"/\" punct\"/\" alpha\"x\" punct\".\" alpha\"de\""},
        {"http://x.de", true,
         "url.url(url.scheme\"http\" domain.domain(domain.label(alpha) domain.toplevel\"de\"))"},
        // A bare name before a prefixed URL stays; one after it is found.
        {"a.com http://b.com c.com", true,
         "alpha\"a\" punct\".\" alpha\"com\" blank\" \" url.url(url.scheme\"http\" " + xCom +
             ") blank\" \" url.url(" + xCom + ")"},
        {"a@b.com x.com", true,
         "alpha\"a\" punct\"@\" alpha\"b\" punct\".\" alpha\"com\" blank\" \" url.url(" + xCom +
             ")"},
        {"(word.com)", true,
         "url.url(url.path(url.segment(punct\"(\" alpha punct\".\" alpha punct\")\")))"},
        {"svn+ssh://h.example", true,
         "alpha\"svn\" punct\"+\" url.url(url.scheme\"ssh\" domain.domain(domain.label(alpha) "
         "domain.label(alpha)))"},
        {"h2://x.com", true, "url.url(url.scheme\"h2\" " + xCom + ")"},
        {"mailto:a@b.com", true, "url.url(url.scheme\"mailto\" url.user(alpha) " + xCom + ")"},
        {"WWW.example", true, "alpha\"WWW\" punct\".\" alpha\"example\""},
        {"www.example", true, "url.url(domain.domain(domain.label(alpha) domain.label(alpha)))"},
        {"x.COM", true, "alpha\"x\" punct\".\" alpha\"COM\""},
        {"x.community", true, "alpha\"x\" punct\".\" alpha\"community\""},
        {"com.x", true, "alpha\"com\" punct\".\" alpha\"x\""},
        {".com", true, "punct\".\" alpha\"com\""},
        {"x.com?", true, "url.url(" + xCom + " url.query(url.variable))"},
        {"x.com?a=1&&b", true,
         "url.url(" + xCom +
             " url.query(url.variable\"a\"(digit) url.variable url.variable\"b\"))"},
        {"x.com?a=b=c", true,
         "url.url(" + xCom + " url.query(url.variable\"a\"(alpha punct\"=\" alpha)))"},
        {"x.com/", true, "url.url(" + xCom + " url.path)"},
        {"x.com//a//", true, "url.url(" + xCom + " url.path(url.segment(alpha)))"},
        {"x.com#a?b#c", true,
         "url.url(" + xCom + " url.fragment(alpha punct\"?\" alpha punct\"#\" alpha))"},
        {"see x.com/a, then", true,
         "alpha\"see\" blank\" \" url.url(" + xCom +
             " url.path(url.segment(alpha punct\",\"))) blank\" \" alpha\"then\""},
        {"x.org?q=a).", true,
         "url.url(domain.domain(domain.label(alpha) domain.toplevel\"org\") "
         "url.query(url.variable\"q\"(alpha punct\")\" punct\".\")))"},
    };
    for (const TextCase& row : rows) {
        checkTextGrammar(structure::plain::url::filter, row);
        const structure::tree::Transform<structure::plain::url::find_impl::Find,
                                         structure::plain::url::edit_impl::Edit>
            plainPass;
        checkTextGrammar(plainPass, row);
    }
}

TEST(PlainGrammarTest, AddressInsideAUrl)
{
    base::Tree<Node> tree;
    structure::plain::tokenize(tree, "x.com/a@/b@c.org");
    structure::plain::email::filter(structure::plain::url::filter(Range(tree)).value());
    EXPECT_EQ(dump(tree), "url.url(url.path(url.segment(alpha punct\".\" alpha) url.segment(alpha "
                          "punct\"@\") url.segment(email.email(email.localpart(alpha) "
                          "domain.domain(domain.label(alpha) domain.label(alpha))))))");
}
