// Where the Received template puts a value decides how it is written: only
// inside a comment are parentheses and backslashes escaped, and the
// template's own quoted strings and quoted-pairs open or close nothing.
#include "libbase/Bindings.h"
#include "libdebug/Exception.h"
#include "smtpin/ReceivedHeader.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using tamrix::sorvane::smtpin::ReceivedHeader;

TEST(ReceivedHeaderTest, ValuesInsideCommentsAreEscaped)
{
    base::Bindings bindings;
    bindings.set("v", "a(b)\\c");
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"%(v)", "a(b)\\c"},
        {"(%(v))", "(a\\(b\\)\\\\c)"},
        {"(x (y %(v)) %(v)) %(v)", "(x (y a\\(b\\)\\\\c) a\\(b\\)\\\\c) a(b)\\c"},
        {"\"(%(v)\"", "\"(a(b)\\c\""},
        {"(\\) %(v))", "(\\) a\\(b\\)\\\\c)"},
        {"\\(%(v)", "\\(a(b)\\c"},
        {"(100%% %(v))", "(100% a\\(b\\)\\\\c)"},
        {"(%(unbound)) %(v)", "(%(unbound)) a(b)\\c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expanded, ReceivedHeader(c.text).expand(bindings)) << c.text;
    EXPECT_THROW(ReceivedHeader("(%(v").expand(bindings), debug::InvalidArgumentException);
    EXPECT_THROW(ReceivedHeader("(%v)").expand(bindings), debug::InvalidArgumentException);
}
