/*
 * Runs a Python script as a test peer in a scratch directory that starts with an empty log file.
 * The child is launched once by start, which waits for a ready line and keeps the rest of it, from
 * which port parses the port. command writes one JSON line and then waits for the numbered ACK of
 * that line. stop, kill and the destructor end the child, and log and lines read what the script
 * wrote to the log file.
 */
#include "libbase/tests/support/PythonPeer.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tamrix {
namespace test {

namespace {

// Time the script gets to print its last words after a failed start.
const double FAILED_START_SECONDS = 1.0;

// The port that the text is, or 0.
std::uint16_t parsePort(const std::string& text)
{
    // Accepts at most five decimal digits, so "70000" passes here but fails the range test below,
    // and "0" yields 0, which start treats as no port.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned long port = std::strtoul(text.c_str(), nullptr, 10);
    return port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
}

} // namespace

PythonPeer::PythonPeer(const std::string& dirPrefix) : m_dir(dirPrefix), m_started(false), m_commands(0)
{
    // The log file exists before the script starts, so the script can append to it.
    m_dir.write("log", "");
}

PythonPeer::~PythonPeer() = default;

std::string PythonPeer::besideSource(const std::string& sourceFile, const std::string& name)
{
    // With no slash, rfind gives npos and npos + 1 is 0, so only the name is returned; "t/a.cpp"
    // with "s.py" gives "t/s.py".
    return sourceFile.substr(0, sourceFile.rfind('/') + 1) + name;
}

bool PythonPeer::start(const std::string& script, const std::vector<std::string>& arguments, const Options& options)
{
    // A failed start sets m_failure, so a second try also throws.
    if (m_child || m_started || !m_failure.empty())
        throw std::logic_error("the python peer " + script + " was already started");
    m_options = options;
    if (::access(PYTHON, X_OK) != 0) {
        m_failure = std::string(PYTHON) + " is missing";
        return false;
    }
    if (::access(script.c_str(), R_OK) != 0) {
        m_failure = script + " is missing";
        return false;
    }
    std::vector<std::string> argv{PYTHON, script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The child is built in place from the argument vector.
    m_child.emplace(argv);
    m_ready = m_child->waitForLine(options.readyPrefix, options.startSeconds);
    // Without readyPort any non-empty ready text counts; with it the text must parse to a port
    // from 1 to 65535.
    if (!m_ready.empty() && (!options.readyPort || parsePort(m_ready) != 0)) {
        m_started = true;
        return true;
    }
    // The script gets a short grace period to print why it failed before its output is read.
    const int status = m_child->finish(FAILED_START_SECONDS);
    m_failure = status == MISSING_MODULE_STATUS ? options.modules + " is missing"
                                                : options.name + " did not start: " + m_child->output();
    return false;
}

bool PythonPeer::start(const std::string& script, const std::vector<std::string>& arguments)
{
    return start(script, arguments, Options());
}

std::uint16_t PythonPeer::port() const
{
    // After a failed start m_ready may hold text, so the port is reported only once started.
    return m_started ? parsePort(m_ready) : 0;
}

void PythonPeer::command(const std::string& json)
{
    if (!m_child)
        throw std::runtime_error(m_options.name + " is not running to take " + json);
    m_child->write(json + "\n");
    // The ready line comes first, so every ACK line follows a line end.
    const std::string ack = "\nACK " + std::to_string(++m_commands) + "\n";
    if (!m_child->waitFor(ack, m_options.commandSeconds))
        throw std::runtime_error(m_options.name + " did not take " + json);
}

void PythonPeer::stop(double seconds)
{
    // Does nothing if no child was ever made.
    if (m_child)
        m_child->finish(seconds);
}

void PythonPeer::kill()
{
    // Resetting the optional destroys the child process object.
    m_child.reset();
}

std::string PythonPeer::output() const
{
    return m_child ? m_child->output() : std::string();
}

std::vector<std::string> PythonPeer::log() const
{
    std::string text = m_dir.read("log");
    const std::string::size_type end = text.rfind('\n');
    // Cuts after the last line end, so "a\nb" keeps "a\n" and text without any line end becomes
    // empty.
    text.erase(end == std::string::npos ? 0 : end + 1);
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> PythonPeer::lines(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& line : log())
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}

bool PythonPeer::waitUntil(const std::function<bool()>& condition, double seconds, double pollSeconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // The condition is tested before the clock, so it is looked at at least once even when
        // seconds is 0.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::duration<double>(pollSeconds));
    }
}

} // namespace test
} // namespace tamrix
