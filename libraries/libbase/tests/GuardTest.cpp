/*
 * Checks that base::Guard runs its action on the held value when it leaves scope, skips it after
 * release(), runs it only once after a move, and swallows what the action throws.
 */
#include "libbase/Guard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

using namespace tamrix;

namespace {

// Only an EBADF failure from fcntl counts as closed; any other failure still counts as open.
bool isOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

} // namespace

TEST(GuardTest, ClosesTheDescriptorUnlessReleased)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
        base::Guard<int> guard(fds[0], ::close);
        EXPECT_EQ(guard.get(), fds[0]);
    }
    EXPECT_FALSE(isOpen(fds[0]));

    {
        base::Guard<int> guard(fds[1], ::close);
        EXPECT_EQ(guard.release(), fds[1]);
    }
    EXPECT_TRUE(isOpen(fds[1]));
    close(fds[1]);
}

TEST(GuardTest, RunsTheActionOnceAndDropsItsFailure)
{
    int calls = 0;
    int seen = 0;
    {
        base::Guard<int> guard(7, [&](int value) {
            ++calls;
            seen = value;
            throw std::runtime_error("close failed");
        });
        base::Guard<int> moved(std::move(guard));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 7);
}
