/*
 * Tests the SPF grammar shims on whole records, single grammar elements, macro-bearing domain
 * specs, explanation strings and top labels. The describe helpers turn each parse result into
 * compact text, so every table row compares one string. A directive prints as
 * '+a(arg)/prefix//prefix', a modifier as 'redirect=' or 'exp=' plus its value, and a macro as
 * 'key=letter digits r [delimiters] U'. A failure becomes 'parse: ' or 'match: ' plus the
 * exception message, so a row checks both the outcome and the name of the grammar element that
 * failed.
 */
#include "libspf/SpfShims.h"

#include "libdns/Shims.h"
#include "libio/InputShim.h"
#include "libio/IoException.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace spf {
namespace {

std::string describe(const Directive& directive)
{
    // Both arrays are indexed directly by enum values, so their entries must keep the order of the
    // mechanism and qualifier enums.
    static const char* const NAMES[] = {"all", "include", "a", "mx", "ptr", "ip4", "ip6", "exists"};
    static const char QUALIFIERS[] = "+-~?";
    std::string text(1, QUALIFIERS[directive.qualifier]);
    text += NAMES[directive.mechanism];
    // Empty fields print nothing, so a bare 'a' shows as '+a' and a dual prefix as '/24//64'.
    if (!directive.argument.empty())
        text += "(" + directive.argument + ")";
    if (!directive.prefix.empty())
        text += "/" + directive.prefix;
    if (!directive.prefix6.empty())
        text += "//" + directive.prefix6;
    return text;
}

std::string describe(const TermList& terms)
{
    std::string text;
    for (const Term& term : terms) {
        if (!text.empty())
            text += " ";
        // A term is either a directive or a modifier; every modifier that is not a redirect prints
        // as exp.
        if (term.type == TERM_DIRECTIVE)
            text += describe(term.directive);
        else
            text += (term.modifier.type == MODIFIER_REDIRECT ? "redirect=" : "exp=") + term.modifier.value;
    }
    return text;
}

// The terms of a record, or the kind and text of the failure: "parse: …"
// for a ParseFailed that is no mismatch, "match: …" for a MatchFailed.
std::string record(const std::string& text)
{
    TermList terms;
    try {
        // Failures at record level come back as ParseFailed named after the grammar element, which
        // is why no row in the record table expects 'match:'.
        dns::parseText(text, shims::spf_record(terms));
    } catch (const io::MatchFailed& e) {
        return "match: " + e.message();
    } catch (const io::ParseFailed& e) {
        return "parse: " + e.message();
    }
    return describe(terms);
}

TEST(SpfRecordGrammar, RecordsParseToTheirTermsOrFailWithTheirTexts)
{
    // The rows pin down rules the output hides. ip4 and ip6 get default prefixes 32 and 128, and a
    // prefix that is not digits stays inside the argument. A tab separates 'a\tmx' but stays
    // inside the argument of 'a:mail.example\tmx'. exp moves to the front while redirect keeps its
    // place, and terms after an all are dropped, a redirect included.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"v=spf1", ""},
        {"v=spf1   ", ""},
        {"V=SPF1 -ALL", "-all"},
        {"v=spf1 a mx ?all", "+a +mx ?all"},
        {"v=spf1 a  mx", "+a +mx"},
        {"v=spf1 a\tmx", "+a +mx"},
        {"v=spf1 a:mail.example\tmx", "+a(mail.example\tmx)"},
        {"v=spf1 +a ~mx -ptr ?exists:%{ir}.bl.example", "+a ~mx -ptr ?exists(%{ir}.bl.example)"},
        {"v=spf1 ip4:192.0.2.1", "+ip4(192.0.2.1)/32"},
        {"v=spf1 ip4:192.0.2.0/24", "+ip4(192.0.2.0)/24"},
        {"v=spf1 ip6:2001:db8::1/64", "+ip6(2001:db8::1)/64"},
        {"v=spf1 ip6:2001:db8::1", "+ip6(2001:db8::1)/128"},
        {"v=spf1 ip4:192.0.2.0/", "parse: args_ip4"},
        {"v=spf1 ip4:192.0.2", "parse: args_ip4"},
        {"v=spf1 ip4:1.2.3.4//32", "parse: args_ip4"},
        {"v=spf1 ip6::CAFE::BABE", "parse: args_ip6"},
        {"v=spf1 ip4:1.2.3.4:8080", "parse: spf_record"},
        {"v=spf1 ip4", "parse: Premature EOF"},
        {"v=spf1 -", "parse: Premature EOF"},
        {"v=spf1 a:mail.example/24", "+a(mail.example)/24"},
        {"v=spf1 a/24", "+a/24"},
        {"v=spf1 mx:mail.example/x", "+mx(mail.example/x)"},
        {"v=spf1 a:foo:bar/baz.example.com", "+a(foo:bar/baz.example.com)"},
        // Dual prefix lengths, in both forms.
        {"v=spf1 a:mail.example/24//64", "+a(mail.example)/24//64"},
        {"v=spf1 a:mail.example//64", "+a(mail.example)//64"},
        {"v=spf1 a/24//64 -all", "+a/24//64 -all"},
        {"v=spf1 mx//64", "+mx//64"},
        {"v=spf1 a/24/64", "parse: spf_record"},
        {"v=spf1 a/", "parse: mechanism"},
        {"v=spf1 ptr a", "+ptr +a"},
        {"v=spf1 ptr:example.org", "+ptr(example.org)"},
        {"v=spf1 ptr: a", "parse: mechanism"},
        {"v=spf1 ptr/0", "parse: spf_record"},
        {"v=spf1 a:", "parse: mechanism"},
        {"v=spf1 include", "parse: Premature EOF"},
        {"v=spf1 include a", "parse: args_include_exists"},
        {"v=spf1 include: -all", "parse: args_include_exists"},
        {"v=spf1 exists", "parse: Premature EOF"},
        {"v=spf1 -all exp=explain.%{d} include:mail.example", "exp=explain.%{d} -all"},
        {"v=spf1 a redirect=a.example exp=e.example", "exp=e.example +a redirect=a.example"},
        // Only "all" ends the record: a redirect keeps what follows it.
        {"v=spf1 redirect=a.example ip4:192.0.2.1", "redirect=a.example +ip4(192.0.2.1)/32"},
        {"v=spf1 redirect=t5.example.com ~all", "redirect=t5.example.com ~all"},
        {"v=spf1 -all redirect=a.example", "-all"},
        {"v=spf1 all -all", "+all"},
        {"v=spf1 redirect=a.example redirect=b.example", "parse: term - multiple modifiers"},
        {"v=spf1 exp=a.example -all exp=b.example", "parse: term - multiple modifiers"},
        {"v=spf1 redirect=a.example -all redirect=b.example", "parse: term - multiple modifiers"},
        {"v=spf1 redirect:a.example", "parse: args_redirect_exp"},
        {"v=spf1 redirect", "parse: Premature EOF"},
        {"v=spf1 exp= -all", "parse: spf_record"},
        {"v=spf1 ?all redirect=", "parse: spf_record"},
        // Unknown modifiers are read and dropped; their names may hold
        // "-", "_" and ".".
        {"v=spf1 foo=bar -all", "-all"},
        {"v=spf1 default=+", ""},
        {"v=spf1 moo.cow-far_out=man:dog/cat ip4:1.2.3.4 -all", "+ip4(1.2.3.4)/32 -all"},
        {"v=spf1 exp.x=y", ""},
        {"v=spf1 a-b=c mx", "+mx"},
        {"v=spf1 foo -all", "parse: mechanism"},
        {"v=spf1 moo.cow/far_out=man", "parse: mechanism"},
        {"v=spf1 moo.cow:far_out=man", "parse: mechanism"},
        {"v=spf1 ip4:1.2.3.4 -all moo", "parse: mechanism"},
        {"v=spf1 -all.", "parse: mechanism"},
        {"v=spf1 \x80" "a:example.net -all", "parse: mechanism"},
        {"v=spf1 all:x", "parse: spf_record"},
        {"v=spf1 -all/8", "parse: spf_record"},
        {"v=spf1 a;", "parse: spf_record"},
        {"v=spf2 -all", "parse: spf_record"},
        {"v=spf10", "parse: spf_record"},
        {"", "parse: spf_record"},
    };
    // The record text is streamed with each failure so that a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, record(c.text)) << c.text;
}

TEST(SpfRecordGrammar, ElementsFailWithTheirNames)
{
    // Parsed alone with io::parse, each element shim reports a non-match as MatchFailed instead of
    // a named ParseFailed.
    Directive target;
    bool unknown = false;
    Modifier modifier;
    EXPECT_THROW(io::parse("", shims::directive(target)), io::MatchFailed);
    // The lambda returns the caught message as the compared value, so the exact text is checked.
    EXPECT_EQ("mechanism expected", [&] {
        try {
            io::parse("foo", shims::mechanism(target));
        } catch (const io::MatchFailed& e) {
            return e.message();
        }
        return std::string("no mismatch");
    }());
    EXPECT_THROW(io::parse("", shims::modifier(modifier, unknown)), io::MatchFailed);
    EXPECT_THROW(io::parse("x", shims::ws), io::MatchFailed);

    // keyword returns how many characters it took and stores them in lower case: 'MiX-rest' takes
    // 3 and yields 'mix', while '-rest' takes 0 and clears the old word.
    std::string word = "old";
    EXPECT_EQ(3u, io::parse("MiX-rest", shims::keyword(word)));
    EXPECT_EQ("mix", word);
    EXPECT_EQ(0u, io::parse("-rest", shims::keyword(word)));
    EXPECT_EQ("", word);
}

// The letters in the order of MacroType.
const char LETTERS[] = "slodipvchrt%_-";

// Entries print in map order, which the expectations show as byte order of their source texts, so
// '%{D}' comes before '%{d0}' and '%%' before '%-'.
std::string describe(const MacroMap& macros)
{
    std::string text;
    for (const auto& entry : macros) {
        const Macro& macro = entry.second;
        if (!text.empty())
            text += " ";
        // The type letter is followed by the digit count; 0 is shown both for '%{d}' and '%{d0}',
        // and '%{ir}' gives 'i0r'.
        text += entry.first + "=" + LETTERS[macro.type];
        text += std::to_string(macro.transformers.digits);
        if (macro.transformers.reverse)
            text += "r";
        // Delimiters are shown only when they differ from the default, so '%{l1r-}' prints '[-]'.
        if (macro.delimiters != Macro::DEFAULT_DELIMITER)
            text += "[" + macro.delimiters + "]";
        // An upper-case macro letter sets urlEscape, so '%{D}' prints as 'd0U'.
        if (macro.urlEscape)
            text += "U";
    }
    return text;
}

// Shim is the macro grammar under test; it is built around the map and fills it while parsing.
template <class Shim>
std::string macros(const std::string& text)
{
    MacroMap map;
    try {
        dns::parseText(text, Shim(map));
    } catch (const io::MatchFailed& e) {
        return "match: " + e.message();
    } catch (const io::ParseFailed& e) {
        return "parse: " + e.message();
    }
    return describe(map);
}

// Repeated macros collapse into one key. The digit count accepts 4294967295 but fails one above
// it. A domain spec refuses c, t and upper-case R, and the digits must come before r. A lone '%',
// an unknown letter or a missing brace fails under macro_expand, and the escapes %%, %_ and %-
// become keys too.
TEST(SpfMacroGrammar, DomainSpecsCollectTheirMacrosByText)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%{ir}.%{v}._spf.%{d2}", "%{d2}=d2 %{ir}=i0r %{v}=v0"},
        {"%{l1r-}", "%{l1r-}=l1r[-]"},
        {"%{d0}.%{D}", "%{D}=d0U %{d0}=d0"},
        {"%{l2r+-}.user.%{d2}", "%{d2}=d2 %{l2r+-}=l2r[+-]"},
        {"%{d}.%{d}.%{d}", "%{d}=d0"},
        {"%{d4294967295}", "%{d4294967295}=d4294967295"},
        {"%{d2r}", "%{d2r}=d2r"},
        {"%{p}.%{s}.%{o}.%{h}.%{H}", "%{H}=h0U %{h}=h0 %{o}=o0 %{p}=p0 %{s}=s0"},
        {"a%%b%_c%-d", "%%=%0 %-=-0 %_=_0"},
        {"localhost", ""},
        {"mail.example.com.", ""},
        {"", ""},
        {"%{c}", "parse: macro_letter"},
        {"%{R}", "parse: macro_letter"},
        {"x.%{t}", "parse: macro_letter"},
        {"%{d", "parse: macro_expand - missing '}'"},
        {"%{dr2}", "parse: macro_expand - missing '}'"},
        {"%{x}", "parse: macro_expand"},
        {"%{}", "parse: macro_expand"},
        {"%x", "parse: macro_expand"},
        {"abc%", "parse: macro_expand"},
        {"%(ir).sbl.example.com", "parse: macro_expand"},
        {"%{d4294967296}", "parse: macro_expand"},
        {"a b", "parse: domain_spec"},
        {"foo.example.com\x01", "parse: domain_spec"},
        {"\xEF\xBB\xBFgarbage.example.net", "parse: domain_spec"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, macros<shims::domain_spec>(c.text)) << c.text;
}

TEST(SpfMacroGrammar, ExplanationsTakeAllLettersAndStopAtControlCharacters)
{
    // Unlike domain specs, explanations accept c, r and t. Tab and newline pass, but a 0x01 byte
    // ends the text without error, so the later %{d} is never collected.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"See %{d} for details", "%{d}=d0"},
        {"%{c} from %{r} at %{t}", "%{c}=c0 %{r}=r0 %{t}=t0"},
        {"%{cr}", "%{cr}=c0r"},
        {"Fail%_for%_%{i}", "%_=_0 %{i}=i0"},
        {"stop\x01%{d} here", ""},
        {"tab\tand\nline %{o}", "%{o}=o0"},
        {"The %{x}-files.", "parse: macro_expand"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, macros<shims::explain_string>(c.text)) << c.text;
}

// The %{s} read before the failing %{x} must not reach the map: a failed parse changes nothing, so
// the map still holds only %{d}.
TEST(SpfMacroGrammar, AFailedParseLeavesTheTargetAlone)
{
    MacroMap map;
    dns::parseText("%{d}", shims::domain_spec(map));
    ASSERT_EQ(1u, map.size());
    EXPECT_THROW(dns::parseText("%{s}.%{x}", shims::domain_spec(map)), io::ParseFailed);
    ASSERT_EQ(1u, map.size());
    EXPECT_EQ("%{d}", map.begin()->first);
}

// Returns the number of characters the top label took, or the failure message.
std::string topLabel(const std::string& text)
{
    try {
        return std::to_string(io::parse(text, shims::toplabel()));
    } catch (const io::ParseFailed& e) {
        return e.message();
    }
}

TEST(SpfMacroGrammar, TopLabelsAndDomainEnds)
{
    // Alphanumeric labels with a letter are taken whole. An all-digit label fails alone, but
    // '123-abc' takes 7 and '1-2' takes 3. A leading '-' or a trailing '-' with nothing after it
    // fails with its own message.
    EXPECT_EQ("3", topLabel("com"));
    EXPECT_EQ("3", topLabel("c0m"));
    EXPECT_EQ("3", topLabel("com-x"));
    EXPECT_EQ("7", topLabel("123-abc"));
    EXPECT_EQ("3", topLabel("1-2"));
    EXPECT_EQ("toplabel - empty string", topLabel("-abc"));
    EXPECT_EQ("toplabel - missing '-'", topLabel("123"));
    EXPECT_EQ("toplabel - no value after '-'", topLabel("12-"));

    // domain_end is a dot and a top label with an optional trailing dot; without the leading dot
    // it does not match.
    EXPECT_EQ(4u, io::parse(".com", shims::domain_end()));
    EXPECT_EQ(5u, io::parse(".com.", shims::domain_end()));
    EXPECT_THROW(io::parse("com", shims::domain_end()), io::MatchFailed);
    // macro_literal matches nothing on empty input and refuses a lone '%'.
    EXPECT_THROW(io::parse("", shims::macro_literal()), io::MatchFailed);
    EXPECT_THROW(io::parse("%", shims::macro_literal()), io::MatchFailed);
}

} // namespace
} // namespace spf
} // namespace tamrix
