// A peer program of the tests run as a child process: its standard input
// and its merged standard output and error on pipes (close-on-exec, so that
// no other child inherits them), in a session of its own with no terminal,
// every wait bounded, and the child killed and reaped on every path.
// SIGPIPE is ignored in a test binary that uses it, so that writing to a
// child that has gone fails with an error instead of ending the test. A
// pipe or fork that fails throws std::runtime_error, as does a write the
// child does not take.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tamrix {
namespace test {

class ChildProcess {
public:
    // argv[0] is looked up in PATH.
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void write(const std::string& text);
    void closeInput();
    // Reads until the output holds the marker; false when the time runs
    // out or the output ends first.
    bool waitFor(const std::string& marker, double seconds);
    // The rest of the first output line that starts with the prefix;
    // empty when the time runs out or the output ends first.
    std::string waitForLine(const std::string& prefix, double seconds);
    // Reads to the end of the output and reaps the child; its exit status,
    // or -1 when it had to be killed.
    int finish(double seconds);
    const std::string& output() const { return m_output; }

private:
    // False at the end of the output or when the time is up.
    bool readSome(double seconds);
    void kill();

    pid_t m_pid;
    int m_input;
    int m_outputFd;
    std::string m_output;
};

struct CommandResult {
    int status;
    std::string output;
};

// Runs the program to its end with the input on its standard input; its
// exit status (-1 when it had to be killed after the time) and output.
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& input = std::string(),
                         double seconds = 20.0);

} // namespace test
} // namespace tamrix
