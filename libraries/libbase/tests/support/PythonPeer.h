// A peer of the tests written in Python: a script run by /usr/bin/python3
// (Debian's interpreter, under which its python3-* packages import) with a
// fresh scratch directory that holds an empty "log" file for the script to
// write to. The script says it is ready with one line on its standard
// output ("PORT <n>" unless told otherwise); it may take JSON commands on
// its standard input, one a line, and confirm each with "ACK <count>". A
// script that misses a module it imports exits with status 3.
//
// When python or the script is missing, a module is missing, or the script
// ends or times out before it is ready (or names no valid port where it
// should), started() is false and failure() says why (with the script's
// output), so that the test can skip. The script is ended when the object
// goes; the directory is removed after it.
#pragma once

#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/ChildProcess.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tamrix {
namespace test {

class PythonPeer {
public:
    static constexpr const char* PYTHON = "/usr/bin/python3";
    // The exit status of a script that cannot import a module.
    static constexpr int MISSING_MODULE_STATUS = 3;
    // Starting python and importing its modules on a loaded machine.
    static constexpr double DEFAULT_START_SECONDS = 30.0;
    static constexpr double DEFAULT_COMMAND_SECONDS = 20.0;
    static constexpr double DEFAULT_STOP_SECONDS = 5.0;
    static constexpr double DEFAULT_POLL_SECONDS = 0.02;

    struct Options {
        // Who did not start, in the failure: "<name> did not start: ...".
        std::string name = "the server";
        // The packages of the modules the script imports, named in the
        // failure when it exits with MISSING_MODULE_STATUS.
        std::string modules = "a python module";
        // The start of the line by which the script says it is ready, and
        // whether the rest of that line must be one port.
        std::string readyPrefix = "PORT ";
        bool readyPort = true;
        double startSeconds = DEFAULT_START_SECONDS;
        double commandSeconds = DEFAULT_COMMAND_SECONDS;
    };

    // dirPrefix names the scratch directory.
    explicit PythonPeer(const std::string& dirPrefix);
    ~PythonPeer();
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    // The file of that name in the directory of a source file, for a
    // script kept beside the test: besideSource(__FILE__, "server.py").
    static std::string besideSource(const std::string& sourceFile, const std::string& name);

    // Runs the script with the arguments and waits for its ready line;
    // false, with failure() set, when it did not get ready. Once only.
    bool start(const std::string& script, const std::vector<std::string>& arguments, const Options& options);
    // The same with the default options.
    bool start(const std::string& script, const std::vector<std::string>& arguments);

    bool started() const { return m_started; }
    const std::string& failure() const { return m_failure; }
    // The rest of the ready line ("<n>" of "PORT <n>").
    const std::string& ready() const { return m_ready; }
    // The port of a "PORT <n>" ready line; 0 before the start, after a
    // failed one, or when the line holds no port (readyPort false).
    std::uint16_t port() const;

    // Sends one JSON command and waits for its ACK; std::runtime_error
    // when the script is not running or did not confirm it in time.
    void command(const std::string& json);
    // Closes the script's input, on which it ends, and reaps it (killed
    // when the time runs out first).
    void stop(double seconds = DEFAULT_STOP_SECONDS);
    // Kills the script at once.
    void kill();
    // What the script printed so far (standard output and error).
    std::string output() const;

    const base::test::TempDir& dir() const { return m_dir; }
    std::string logPath() const { return m_dir.path("log"); }
    // The complete lines of the log so far; a line still being written is
    // left for a later look.
    std::vector<std::string> log() const;
    // The log lines that begin with the prefix.
    std::vector<std::string> lines(const std::string& prefix) const;

    // Looks at the condition every pollSeconds until it holds (true) or
    // the time runs out (false).
    static bool waitUntil(const std::function<bool()>& condition, double seconds,
                          double pollSeconds = DEFAULT_POLL_SECONDS);

private:
    base::test::TempDir m_dir;
    // Declared after the directory: the script ends before it goes.
    std::optional<ChildProcess> m_child;
    Options m_options;
    bool m_started;
    std::string m_ready;
    std::string m_failure;
    unsigned int m_commands;
};

} // namespace test
} // namespace tamrix
