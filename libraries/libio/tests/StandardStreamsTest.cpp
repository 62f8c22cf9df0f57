/*
 * Checks that io::g_stdin and io::g_stdout reach descriptors 0 and 1. A child redirects them to
 * pipes and echoes what it reads with -pong appended, and the parent collects the output.
 */
#include "libbase/Task.h"
#include "libbase/posix/Process.h"
#include "libio/InputStream.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using namespace tamrix;

TEST(StandardStreamsTest, ReachTheProcessDescriptors)
{
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::write(in[1], "ping", 4), 4);
    ::close(in[1]);

    // In a child, so that the test's own descriptors stay untouched.
    static int s_in, s_out;
    // A local class cannot use the enclosing function's automatic variables, so the descriptors
    // pass through statics.
    s_in = in[0];
    s_out = out[1];
    struct Echo : base::Task {
        void run() override
        {
            ::dup2(s_in, STDIN_FILENO);
            ::dup2(s_out, STDOUT_FILENO);
            std::string text;
            // get returns -1 at end of input, which comes because the write end was closed before
            // the child started.
            for (int c; (c = io::g_stdin.get()) != -1;)
                text += static_cast<char>(c);
            io::g_stdout << text << "-pong";
            io::g_stdout.flush();
        }
    } echo;
    base::SharedPtr<base::Process> child = base::Process::create(echo);
    ::close(in[0]);
    ::close(out[1]);
    std::string answer;
    char buffer[64];
    // The parent closed its copies of the child's ends, so read returns 0 once the child exits.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof(buffer))) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    EXPECT_NO_THROW(child.reset());
    EXPECT_EQ(answer, "ping-pong");
}
