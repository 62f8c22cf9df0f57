/*
 * Checks the IoException family. It covers message composition with and without a syscall name,
 * the defaults, how MatchFailed and SizeExceeded relate to ParseFailed, and the rethrow conversion
 * that commit points rely on. It also checks UnixIoException::fromErrno, which maps errno values
 * to IoErrorCode and builds the message from strerror.
 */
#include "libio/IoException.h"
#include "libio/posix/UnixIoException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace tamrix;
using namespace tamrix::io;

TEST(IoExceptionTest, DefaultsAndSyscallForm)
{
    // Without a syscall name the message is taken as given, with syscall "unknown" and
    // IO_ERROR_UNKNOWN.
    const IoException plain("broken", "f.cpp", 3);
    EXPECT_EQ(plain.message(), "broken");
    EXPECT_EQ(plain.syscall(), "unknown");
    EXPECT_EQ(plain.errorcode(), IO_ERROR_UNKNOWN);

    // With a syscall the message becomes "syscall: text", and what() returns the same string.
    const IoException call("unlink", "No such file", IO_ERROR_NOT_FOUND, "f.cpp", 4);
    EXPECT_EQ(call.message(), "unlink: No such file");
    EXPECT_STREQ(call.what(), "unlink: No such file");
    EXPECT_EQ(call.syscall(), "unlink");
    EXPECT_EQ(call.errorcode(), IO_ERROR_NOT_FOUND);
}

TEST(IoExceptionTest, ParseFamily)
{
    const MatchFailed eof("EOF", "f.cpp", 5);
    // MatchFailed appends " expected" to its argument, and expected() returns the argument alone.
    EXPECT_EQ(eof.message(), "EOF expected");
    EXPECT_EQ(eof.expected(), "EOF");

    SizeExceeded size("f.cpp", 6);
    size.setMessage("Size limit exceeded", "line");
    EXPECT_EQ(size.message(), "Size limit exceeded: line");
    // SizeExceeded is a ParseFailed but not a MatchFailed, so the inner catch misses it and the
    // flag stays false.
    bool caughtAsMatch = false;
    try {
        try {
            throw size;
        } catch (const MatchFailed&) {
            caughtAsMatch = true;
        }
    } catch (const ParseFailed& e) {
        EXPECT_EQ(e.message(), "Size limit exceeded: line");
    }
    EXPECT_FALSE(caughtAsMatch);

    // The conversion that commit points rely on: a new ParseFailed, no longer
    // a MatchFailed, with message, file and line kept.
    try {
        try {
            throw MatchFailed("x", "g.cpp", 9);
        } catch (...) {
            debug::rethrow<ParseFailed>();
        }
    } catch (const ParseFailed& e) {
        EXPECT_EQ(dynamic_cast<const MatchFailed*>(&e), nullptr);
        EXPECT_EQ(e.message(), "x expected");
        EXPECT_STREQ(e.file(), "g.cpp");
        EXPECT_EQ(e.line(), 9u);
    }
}

TEST(IoExceptionTest, FromErrnoMapsCodes)
{
    const struct {
        int error;
        IoErrorCode code;
    } cases[] = {
        {ENOENT, IO_ERROR_NOT_FOUND},       {EACCES, IO_ERROR_ACCESS_DENIED},
        {EEXIST, IO_ERROR_EXISTS},          {ENOTDIR, IO_ERROR_NOT_DIRECTORY},
        {EISDIR, IO_ERROR_IS_DIRECTORY},    {ECONNABORTED, IO_ERROR_CONNECTION_ABORTED},
        {ECONNRESET, IO_ERROR_CONNECTION_RESET}, {ENOTCONN, IO_ERROR_NOT_CONNECTED},
        {ECONNREFUSED, IO_ERROR_CONNECTION_REFUSED}, {EINVAL, IO_ERROR_UNKNOWN},
        {EMFILE, IO_ERROR_RESOURCE_SHORTAGE}, {ENFILE, IO_ERROR_RESOURCE_SHORTAGE},
        {ENOMEM, IO_ERROR_RESOURCE_SHORTAGE}, {ENOBUFS, IO_ERROR_RESOURCE_SHORTAGE},
    };
    // EINVAL has no code of its own and maps to IO_ERROR_UNKNOWN. Four resource errors share
    // IO_ERROR_RESOURCE_SHORTAGE. Each message is "open: " followed by strerror.
    for (const auto& c : cases) {
        const IoException e = UnixIoException::fromErrno("open", c.error, "f.cpp", 1);
        EXPECT_EQ(e.errorcode(), c.code) << c.error;
        EXPECT_EQ(e.syscall(), "open");
        EXPECT_EQ(e.message(), std::string("open: ") + std::strerror(c.error));
    }
}
