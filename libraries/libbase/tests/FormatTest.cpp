/*
 * Tests the %(name) template expander: %% gives a literal percent, %(name) is replaced by its
 * bound value, and unbound names stay as written. expand() and failure() wrap the format object,
 * and the Brackets policy shows which text the policy is applied to.
 */
#include "libbase/Format.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;

namespace {

// Copies the given bindings into a fresh format before expanding, so all cases share one Bindings
// set.
std::string expand(const std::string& text, const base::Bindings& bindings)
{
    auto f = base::format(text);
    f.bindings().merge(bindings);
    return f.expand();
}

// Returns the InvalidArgumentException message, or "no exception", so that a template which
// expands shows up as a visible mismatch.
std::string failure(const std::string& text)
{
    try {
        base::format(text).expand();
    } catch (const debug::InvalidArgumentException& e) {
        return e.message();
    }
    return "no exception";
}

// Marks every substituted value, to show which text went through the policy.
struct Brackets {
    std::string operator()(const std::string& value) const { return "[" + value + "]"; }
};

} // namespace

TEST(FormatTest, Expands)
{
    base::Bindings b;
    b.set("a", "1");
    b.set("name", "value");
    b.set("tricky", "%(a) and %");
    b.set("", "empty name");

    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"100%% sure", "100% sure"},
        {"%%%%", "%%"},
        {"%%(a)", "%(a)"},
        {"%(a)", "1"},
        {"<%(a)%(name)>", "<1value>"},
        {"%(a) %(unbound)", "1 %(unbound)"},
        // The name runs up to the first ")".
        {"%(x%(a)", "%(x%(a)"},
        {"%(a%b)", "%(a%b)"},
        // Values are not scanned again.
        {"%(tricky)", "%(a) and %"},
        {"%()", "empty name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand(c.text, b), c.expected) << c.text;
}

// A % followed by neither % nor ( reports the missing parenthesis, including the lone % left after
// %% in "%%%". A name without a closing parenthesis reports the other message.
TEST(FormatTest, MalformedTemplates)
{
    for (const char* text : {"%", "end %", "%a", "50% off", "%)", "%%%"})
        EXPECT_EQ(failure(text), "missing `('") << text;
    for (const char* text : {"%(", "%(name", "%(a) %(b"})
        EXPECT_EQ(failure(text), "missing `)'") << text;
}

// The policy also wraps an unbound placeholder, but not literal text or the % produced by %%.
TEST(FormatTest, PolicyAppliesToEveryValueAndNothingElse)
{
    base::basic_format<Brackets> f("%(a)-%(b)-%%");
    f.bindings().set("a", "1");
    EXPECT_EQ(f.expand(), "[1]-[%(b)]-%");
    // Expansion leaves the format unchanged.
    EXPECT_EQ(f.expand(), "[1]-[%(b)]-%");
    EXPECT_EQ(f.text(), "%(a)-%(b)-%%");
}
