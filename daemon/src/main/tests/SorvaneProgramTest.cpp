// The program's entry: its exit statuses and error texts through the real
// executable, and a whole run over fake modules in a child process: the
// secrets gone from argv, a SIGHUP with a file that no longer parses, a
// valid SIGHUP, SIGTERM with the stops in order and the pid file removed,
// and a daemon left without any generation exiting with a failure.
#include "FakeModules.h"
#include "SignalReady.h"

#include "libbase/tests/support/ChildProcess.h"
#include "main/SorvaneMain.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace {

const std::string PROGRAM = TAMRIX_SORVANE_PROGRAM;
const char* const HINT = "Try `sorvane --help' for more information.";

int runProgram(const std::vector<std::string>& arguments, std::string& output)
{
    std::vector<std::string> argv{PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    tamrix::test::ChildProcess child(argv);
    const int status = child.finish(30.0);
    output = child.output();
    return status;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

bool exists(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest()
    {
        char pattern[] = "/tmp/sorvane-main-XXXXXX";
        directory = ::mkdtemp(pattern);
        configFile = directory + "/sorvane.conf";
        logFile = directory + "/sorvane.log";
        pidFile = directory + "/sorvane.pid";
        writeFile(configFile, "# nothing but the command line\n");
    }
    ~ProgramTest() override { (void)std::system(("rm -rf '" + directory + "'").c_str()); }

    std::vector<std::string> daemonArguments() const
    {
        return {"-c", configFile, "-w", directory, "-e", "127.0.0.1:55555", "--no-daemonize", "-P", pidFile,
                "--log-file", "DEBUG:" + logFile, "--snmp-community", "hush-community"};
    }

    // Waits up to ten seconds for the text in the log file.
    bool logged(const std::string& text) const
    {
        for (int i = 0; i < 1000; ++i) {
            if (readFile(logFile).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Runs the program over fake modules in a child process.
    pid_t startDaemon(const std::set<std::string>& bornDead = {}, unsigned int smtpInLimit = 100,
                      const std::map<std::string, std::string>& startFailures = {})
    {
        const std::vector<std::string> arguments = daemonArguments();
        const pid_t pid = ::fork();
        if (pid == 0) {
            test::FakeFactory factory;
            factory.realLogs = true;
            factory.bornDead = bornDead;
            factory.startFailures = startFailures;
            factory.createLimit["smtpin"] = smtpInLimit;
            std::vector<std::string> storage{"sorvane"};
            storage.insert(storage.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& argument : storage)
                argv.push_back(&argument[0]);
            argv.push_back(nullptr);
            ::_exit(sorvaneMain(static_cast<int>(storage.size()), argv.data(), factory));
        }
        return pid;
    }

    // The exit status, or -1 when the child had to be killed.
    int finish(pid_t pid)
    {
        for (int i = 0; i < 1500; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }

    std::string directory;
    std::string configFile;
    std::string logFile;
    std::string pidFile;
};

TEST_F(ProgramTest, HelpPrintsAndExitsZero)
{
    std::string output;
    EXPECT_EQ(runProgram({"--help"}, output), 0);
    EXPECT_NE(output.find("Informational options (program exits after output)"), std::string::npos) << output;
}

TEST_F(ProgramTest, UnknownOptionPrintsTheHintAndExitsOne)
{
    std::string output;
    EXPECT_EQ(runProgram({"--bogus"}, output), 1);
    EXPECT_EQ(output, std::string("Unknown option --bogus\n") + HINT + "\n");
}

TEST_F(ProgramTest, FileErrorExitsOneWithoutHint)
{
    writeFile(configFile, "nonsense here\n");
    std::string output;
    EXPECT_EQ(runProgram({"-c", configFile}, output), 1);
    EXPECT_EQ(output, "bad directive `nonsense', in '" + configFile + "' line 1\n");
}

// The check of a file names the block left open inside another, and the
// line that opened it.
TEST_F(ProgramTest, TestConfigNamesTheNestedBlockLeftOpen)
{
    writeFile(configFile, "<smtpserver>\n  <recipients>\n    domain example.test\n</smtpserver>\n");
    std::string output;
    EXPECT_EQ(runProgram({"--test-config", "-c", configFile, "-w", directory, "-e", "127.0.0.1:55555"}, output), 1);
    EXPECT_EQ(output, "closing tag `</smtpserver>' does not match <recipients> opened at line 2, in '" + configFile +
                          "' line 4\n");
}

// A port on 127.0.0.1 that refuses connections: bound but not listening,
// so that nobody else can take it meanwhile.
class RefusingPort {
public:
    RefusingPort() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_address = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~RefusingPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    // Empty when no port could be had.
    const std::string& address() const { return m_address; }

private:
    int m_fd;
    std::string m_address;
};

const std::string SVDB_REFUSED = " prio 0\tFailed: Svdb server query failed: No server available: connect: "
                                 "Connection refused\n";

// A script that runs a check relies on the exit status: a server the check
// found failing makes it 1, with the server's whole line on the output.
TEST_F(ProgramTest, CheckThatFindsAFailureExitsOne)
{
    const RefusingPort refusing;
    ASSERT_FALSE(refusing.address().empty());
    std::string output;
    EXPECT_EQ(runProgram({"--test-svdbs", "-c", configFile, "-w", directory, "-e", refusing.address()}, output), 1);
    EXPECT_EQ(output, refusing.address() + SVDB_REFUSED);
    EXPECT_EQ(runProgram({"--test-config", "-c", configFile, "-w", directory, "-e", refusing.address()}, output), 0);
    EXPECT_EQ(output, "The configuration is valid.\n");
}

// Every check given runs, in one fixed order whatever the order on the
// command line, each failure named on its line; the status is 1 when any
// failed. A check that cannot even start says why and the others still run.
TEST_F(ProgramTest, EveryCheckGivenRunsAndNamesWhyItFailed)
{
    const RefusingPort svdb;
    const RefusingPort relay;
    const RefusingPort guardline;
    ASSERT_FALSE(svdb.address().empty() || relay.address().empty() || guardline.address().empty());
    const std::string certificate = directory + "/server.pem";
    const std::string key = directory + "/server.key";
    const std::string foreign = directory + "/foreign.key";
    for (const std::vector<std::string>& step :
         {std::vector<std::string>{"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                   "ec_paramgen_curve:P-256", "-nodes", "-keyout", key, "-out", certificate,
                                   "-subj", "/CN=mx.test", "-days", "2"},
          std::vector<std::string>{"openssl", "genpkey", "-algorithm", "EC", "-pkeyopt",
                                   "ec_paramgen_curve:P-256", "-out", foreign}}) {
        tamrix::test::ChildProcess openssl(step);
        if (openssl.finish(60.0) != 0)
            GTEST_SKIP() << "openssl failed: " << openssl.output();
    }
    writeFile(configFile, "<guardline>\n  server " + guardline.address() + "\n  enable yes\n</guardline>\n");
    const std::vector<std::string> files{"-c", configFile, "-w", directory, "-e", svdb.address(), "-o",
                                         relay.address(), "-C", certificate};
    auto with = [&](std::vector<std::string> checks, const std::vector<std::string>& more) {
        checks.insert(checks.end(), files.begin(), files.end());
        checks.insert(checks.end(), more.begin(), more.end());
        return checks;
    };

    std::string output;
    EXPECT_EQ(runProgram(with({"--test-relays", "--test-svdbs"}, {}), output), 1);
    EXPECT_EQ(output, svdb.address() + SVDB_REFUSED + relay.address() +
                          " prio 0\tFailed: connect: Connection refused\n");

    EXPECT_EQ(runProgram(with({"--test-guardline", "--test-tls", "--test-config"}, {"-K", foreign}), output), 1);
    EXPECT_EQ(output, "Certificate: " + certificate + "\nPrivate Key: " + foreign +
                          "\nFailed: the private key does not match the certificate\nFailed to connect to " +
                          guardline.address() + ": query: No guardline server available at " +
                          guardline.address() + ": connect: Connection refused.\n");

    // All passing: status 0, and the configuration's line is left to
    // --test-config alone.
    EXPECT_EQ(runProgram(with({"--test-tls", "--test-config"}, {"-K", key}), output), 0);
    EXPECT_EQ(output, "Certificate: " + certificate + "\nPrivate Key: " + key + "\nOK\n");

    // A proxy that does not resolve stops the classification check before
    // any server; the TLS check after it still runs.
    const std::string unresolvable = std::string(70, 'x') + ".example";
    EXPECT_EQ(runProgram(with({"--test-tls", "--test-svdbs"}, {"-K", key, "--socks", unresolvable + ":1080"}),
                         output),
              1);
    const std::string tlsLines = "Certificate: " + certificate + "\nPrivate Key: " + key + "\nOK\n";
    ASSERT_GT(output.size(), tlsLines.size()) << output;
    EXPECT_EQ(output.substr(output.size() - tlsLines.size()), tlsLines);
    EXPECT_EQ(output.find('\n'), output.size() - tlsLines.size() - 1) << "one line for the proxy: " << output;
}

// What the configuration lacks is mended in the file: the error names it,
// an empty one too.
TEST_F(ProgramTest, InvalidConfigurationNamesTheFile)
{
    writeFile(configFile, "");
    std::string output;
    EXPECT_EQ(runProgram({"-c", configFile, "-w", directory}, output), 1);
    EXPECT_EQ(output, "Invalid configuration: missing Svdb server, in '" + configFile + "'\n");
}

TEST_F(ProgramTest, DaemonReloadsKeepsServingOnABadFileAndStopsOnTerm)
{
    const pid_t pid = startDaemon();
    ASSERT_TRUE(logged("Starting Sorvane module #")) << readFile(logFile);
    ASSERT_TRUE(exists(pidFile));
    ASSERT_TRUE(test::waitUntilCatching(pid, SIGHUP));

    const std::string commandLine = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    EXPECT_EQ(commandLine.find("hush-community"), std::string::npos);

    writeFile(configFile, "# fine\nnonsense here\n");
    ::kill(pid, SIGHUP);
    EXPECT_TRUE(logged("Invalid configuration: bad directive `nonsense', in '" + configFile + "' line 2"));
    EXPECT_EQ(readFile(logFile).find("Sorvane received reconfigure request"), std::string::npos);

    writeFile(configFile, "# fine again\n");
    ::kill(pid, SIGHUP);
    EXPECT_TRUE(logged("Sorvane received reconfigure request"));

    ::kill(pid, SIGTERM);
    EXPECT_EQ(finish(pid), 0);
    EXPECT_FALSE(exists(pidFile));
    const std::string log = readFile(logFile);
    const std::size_t shutdown = log.find("Sorvane received shutdown request");
    ASSERT_NE(shutdown, std::string::npos) << log;
    // Oldest first, each stopping completely before the next.
    std::vector<std::string> stops;
    std::istringstream lines(log.substr(shutdown));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("Sorvane module #");
        if (at != std::string::npos)
            stops.push_back(line.substr(line.rfind(' ', at - 2) + 1));
    }
    ASSERT_EQ(stops.size(), 4u) << log;
    const std::string old = stops[0].substr(stops[0].find('#'));
    const std::string now = stops[2].substr(stops[2].find('#'));
    EXPECT_EQ(stops, (std::vector<std::string>{"Stopping Sorvane module " + old, "Stopped Sorvane module " + old,
                                               "Stopping Sorvane module " + now, "Stopped Sorvane module " + now}));
    EXPECT_LT(std::stoul(old.substr(1)), std::stoul(now.substr(1)));
}

// Without a generation the daemon would live on with no listener and no
// supervision: it stops, removes its pid file and reports the failure.
TEST_F(ProgramTest, DaemonLeftWithoutGenerationExitsOne)
{
    const pid_t pid = startDaemon({"smtpin"}, 1);
    EXPECT_EQ(finish(pid), 1);
    EXPECT_FALSE(exists(pidFile));
    const std::string log = readFile(logFile);
    EXPECT_NE(log.find("Detected dead Sorvane module, trying to resuscitate"), std::string::npos) << log;
    EXPECT_NE(log.find("Fatal error: cannot build smtpin"), std::string::npos) << log;
}

// Once daemonised the standard streams lead nowhere: the log must tell
// why the start failed.
TEST_F(ProgramTest, FailedFirstStartIsLoggedAsFatal)
{
    const pid_t pid = startDaemon({}, 100, {{"arbiter", "no worker could start"}});
    EXPECT_EQ(finish(pid), 1);
    EXPECT_TRUE(logged("Fatal error: no worker could start")) << readFile(logFile);
}

} // namespace
} // namespace sorvane
} // namespace tamrix
