/*
 * Tests fail(), the check macros and the conversions of libdebug by throwing known values and
 * checking message, class, file and line of what is caught.
 */
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <typeinfo>
#include <string>

using namespace tamrix::debug;

namespace {

// Runs f inside a handler for `thrown` and returns what escapes it.
template <class Thrown, class F>
void inHandler(const Thrown& thrown, F f)
{
    try {
        // Throws a copy, so f runs while that value is the exception being handled.
        throw thrown;
    } catch (...) {
        f();
    }
}

} // namespace

// 254 characters stay whole, while 300 are cut to the first 254.
TEST(FailTest, CutsLongMessagesTo254Characters)
{
    const std::string exact(254, 'x');
    const std::string longer(300, 'y');
    try {
        fail("f.cpp", 7, "%s", exact.c_str());
    } catch (const AssertionFailed& e) {
        EXPECT_EQ(e.message(), exact);
        EXPECT_STREQ(e.file(), "f.cpp");
        EXPECT_EQ(e.line(), 7u);
    }
    try {
        fail("f.cpp", 8, "%s", longer.c_str());
    } catch (const AssertionFailed& e) {
        EXPECT_EQ(e.message(), std::string(254, 'y'));
    }
}

TEST(FailTest, MacrosGiveTheirForms)
{
    int calls = 0;
    auto call = [&] { ++calls; return false; };
    EXPECT_THROW(TAMRIX_ASSERT(1 == 2), AssertionFailed);
    try {
        // calls is still 0 here, so the check fails and its source text shows in the message.
        TAMRIX_ASSERT(calls == 1);
    } catch (const AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion 'calls == 1' failed");
    }
    try {
        TAMRIX_EXPECT(call());
    } catch (const AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Expectation 'call()' failed");
    }
    // TAMRIX_EXPECT evaluates its call exactly once.
    EXPECT_EQ(calls, 1);
    try {
        TAMRIX_STATEMENT(throw std::runtime_error("boom"));
    } catch (const AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Statement 'throw std::runtime_error(\"boom\")' failed: boom");
    }
    try {
        TAMRIX_STATEMENT(throw 3);
    } catch (const AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Statement 'throw 3' failed");
    }
}

TEST(ExceptionTest, SetMessageJoinsWithColonAndBlank)
{
    Exception e("x.cpp", 1);
    e.setMessage("a", "");
    EXPECT_EQ(e.message(), "a: ");
    e.setMessage("a", "b", "c", "d");
    EXPECT_EQ(e.message(), "a: b: c: d");
    EXPECT_STREQ(e.what(), "a: b: c: d");
}

TEST(ExceptionTest, RethrowWithContextConvertsForeignExceptions)
{
    struct Case {
        std::function<void()> thrower;
        std::string message;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("disk full"); }, "ctx: disk full"},
        {[] { throw 42; }, "ctx: unknown error"},
    };
    for (const Case& c : cases) {
        try {
            try {
                c.thrower();
            } catch (...) {
                rethrow("ctx");
            }
        } catch (const Exception& e) {
            // Equal typeids show that the result is a plain Exception, not a subclass.
            EXPECT_EQ(typeid(e), typeid(Exception));
            EXPECT_EQ(e.message(), c.message);
            EXPECT_STREQ(e.file(), "none");
            EXPECT_EQ(e.line(), 0u);
        }
    }
}

TEST(ExceptionTest, RethrowWithContextKeepsClassFileAndLine)
{
    try {
        inHandler(OutOfRangeException("numeric overflow", "conv.cpp", 12),
                  [] { rethrow("reading port"); });
    } catch (const OutOfRangeException& e) {
        EXPECT_EQ(e.message(), "reading port: numeric overflow");
        EXPECT_STREQ(e.file(), "conv.cpp");
        EXPECT_EQ(e.line(), 12u);
        return;
    }
    // Reached only when rethrow lost the OutOfRangeException class.
    FAIL() << "the subclass was not kept";
}

TEST(ExceptionTest, RethrowAsOtherClass)
{
    try {
        inHandler(std::runtime_error("bad"), [] { rethrow<InvalidArgumentException>("parse"); });
    } catch (const InvalidArgumentException& e) {
        EXPECT_EQ(e.message(), "parse: bad");
        EXPECT_STREQ(e.file(), "none");
        return;
    }
    FAIL() << "not converted";
}

TEST(ExceptionTest, WhatAndActive)
{
    inHandler(Exception("msg", "a.cpp", 3), [] { EXPECT_EQ(what(), "msg"); });
    // A double is not a std::exception, so what() gives "unknown error".
    inHandler(1.5, [] { EXPECT_EQ(what(), "unknown error"); });
    inHandler(OutOfRangeException("out", "b.cpp", 9), [] {
        const Exception e = Exception::active();
        EXPECT_EQ(typeid(e), typeid(Exception));
        EXPECT_EQ(e.message(), "out");
        EXPECT_STREQ(e.what(), "out");
        EXPECT_STREQ(e.file(), "b.cpp");
        EXPECT_EQ(e.line(), 9u);
    });
}
