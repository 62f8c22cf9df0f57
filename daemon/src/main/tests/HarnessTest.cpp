// The daemon with the real SNMP module and an SMTP server that takes the
// listening sockets over like the real one, on 127.0.0.1 at free ports,
// asked by Python's smtplib and net-snmp's snmpget: reloads never refuse
// or time out a client, a session opened before a reload finishes, a file
// that no longer parses leaves the old generation serving, clients that
// drop mid-command do not break the generation, and SIGTERM stops every
// module in order and removes the pid file. Over the production SMTP-in
// module with STARTTLS, clients that drop mid-command or fail their TLS
// handshake in any way count as no server error either.
#include "SignalReady.h"
#include "libbase/tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using tamrix::test::ChildProcess;

// TAMRIX_SORVANE_HARNESS and TAMRIX_MAIN_TEST_DIR are macros that give the harness executable and
// the directory holding harness_clients.py.
const std::string HARNESS = TAMRIX_SORVANE_HARNESS;
const std::string CLIENTS = std::string(TAMRIX_MAIN_TEST_DIR) + "/harness_clients.py";
const std::string PYTHON = "/usr/bin/python3";

// A port on 127.0.0.1 that nothing listens on right now.
unsigned short freePort(int type)
{
    const int fd = ::socket(AF_INET, type, 0);
    // Value-initialisation leaves sin_port at 0, so bind lets the kernel choose a port and
    // getsockname reads it back. Closing the socket frees the port for the daemon.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port");
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string readText(const std::string& path)
{
    // A file that cannot be opened yields an empty string.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text)
{
    // The temporary stream truncates the file and is flushed and closed at the end of the
    // statement.
    std::ofstream(path) << text;
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    // Each search starts one past the last hit, so overlapping hits count: "aa" occurs twice in
    // "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// The harness in a directory of its own, started by the fixture.
class HarnessRun : public ::testing::Test {
protected:
    HarnessRun() : smtpPort(freePort(SOCK_STREAM)), snmpPort(freePort(SOCK_DGRAM))
    {
        // mkdtemp replaces the X's in place; the path is copied into directory before the buffer
        // goes out of scope.
        char pattern[] = "/tmp/sorvane-harness-XXXXXX";
        directory = ::mkdtemp(pattern);
        configFile = directory + "/sorvane.conf";
        logFile = directory + "/sorvane.log";
        pidFile = directory + "/sorvane.pid";
    }

    // modes: the harness's own options, before the daemon's.
    void launch(const std::string& configText, const std::vector<std::string>& modes = {})
    {
        // The config file is written before the process starts. The argument order is the harness,
        // then modes, then the fixed daemon options.
        writeText(configFile, configText);
        const std::vector<std::string> options{
            "-c", configFile, "-w", directory, "-e", "127.0.0.1:55555", "--no-daemonize", "-P", pidFile,
            "--log-file", "DEBUG:" + logFile, "--listen", "127.0.0.1:" + std::to_string(smtpPort), "--snmp",
            "--snmp-address", "127.0.0.1:" + std::to_string(snmpPort), "--snmp-community", "public"};
        std::vector<std::string> argv{HARNESS};
        argv.insert(argv.end(), modes.begin(), modes.end());
        argv.insert(argv.end(), options.begin(), options.end());
        daemon.reset(new ChildProcess(argv));
    }

    ~HarnessRun() override
    {
        // Releases the ChildProcess before removing the directory with rm -rf; the command's
        // result is ignored.
        daemon.reset();
        (void)std::system(("rm -rf '" + directory + "'").c_str());
    }

    // The daemon runs and handles its signals.
    bool ready() const
    {
        // The pid file is read only after the start line has been logged; the short-circuit keeps
        // the pid from being read sooner.
        return logged("Starting Sorvane module #") &&
               tamrix::sorvane::test::waitUntilCatching(std::stoi(readText(pidFile)), SIGHUP);
    }

    bool logged(const std::string& text, std::size_t times = 1) const
    {
        // Polls up to 1000 times at 10 ms, about 10 seconds, rereading the whole log each time.
        // times counts occurrences, so 6 waits for the sixth copy of the text.
        for (int i = 0; i < 1000; ++i) {
            if (count(readText(logFile), text) >= times)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Rereads the pid on every call.
    void signal(int number) const { ::kill(std::stoi(readText(pidFile)), number); }

    unsigned short smtpPort;
    unsigned short snmpPort;
    std::string directory;
    std::string configFile;
    std::string logFile;
    std::string pidFile;
    std::unique_ptr<ChildProcess> daemon;
};

class HarnessTest : public HarnessRun {
protected:
    // The config file holds only a comment; the command-line options in launch carry every
    // setting.
    HarnessTest() { launch("# the command line says it all\n"); }
};

TEST_F(HarnessTest, ReloadsNeverRefuseOrTimeOutAClient)
{
    ASSERT_TRUE(ready()) << readText(logFile);
    std::vector<std::string> argv{PYTHON, CLIENTS, "loops", std::to_string(smtpPort), std::to_string(snmpPort), "4"};
    ChildProcess load(argv);
    // Six SIGHUPs 500 ms apart, so about 3 s of reloads fall inside the clients' run.
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        signal(SIGHUP);
    }
    const std::string result = load.waitForLine("smtp ", 30.0);
    EXPECT_EQ(load.finish(10.0), 0) << load.output();
    unsigned int smtp = 0, smtpFailed = 1, snmp = 0, snmpFailed = 1;
    // The line is parsed without its "smtp " prefix, so it must start with the SMTP count.
    ASSERT_EQ(std::sscanf(result.c_str(), "%u failed %u snmp %u failed %u", &smtp, &smtpFailed, &snmp, &snmpFailed), 4)
        << load.output();
    EXPECT_GT(smtp, 0u);
    EXPECT_GT(snmp, 0u);
    EXPECT_EQ(smtpFailed, 0u) << load.output();
    EXPECT_EQ(snmpFailed, 0u) << load.output();
    // The count of 6 ties each SIGHUP to one reload.
    EXPECT_TRUE(logged("Sorvane received reconfigure request", 6)) << readText(logFile);
}

TEST_F(HarnessTest, SessionOpenedBeforeReloadFinishesAndBadFileKeepsTheOldGeneration)
{
    ASSERT_TRUE(ready()) << readText(logFile);
    const std::string go = directory + "/go";
    std::vector<std::string> argv{PYTHON, CLIENTS, "held", std::to_string(smtpPort), go};
    ChildProcess held(argv);
    // The client has its session open before the reload starts.
    ASSERT_TRUE(held.waitFor("ready", 10.0)) << held.output();
    signal(SIGHUP);
    // The second start line shows the new generation is up; only then is the held session allowed
    // to continue.
    ASSERT_TRUE(logged("Starting Sorvane module #", 2));
    writeText(go, "");
    EXPECT_EQ(held.waitForLine("held ", 10.0), "250") << held.output();

    writeText(configFile, "# broken now\n\nnonsense here\n");
    signal(SIGHUP);
    EXPECT_TRUE(logged("Invalid configuration: bad directive `nonsense', in '" + configFile + "' line 3"))
        << readText(logFile);
    std::vector<std::string> more{PYTHON, CLIENTS, "loops", std::to_string(smtpPort), std::to_string(snmpPort), "1"};
    ChildProcess load(more);
    // One round after the failed reload still has no failures, so the old generation still serves.
    EXPECT_NE(load.waitForLine("smtp ", 20.0).find(" failed 0 snmp "), std::string::npos) << load.output();
    // Still one over two SIGHUPs, so the reload from the broken file did not log this line.
    EXPECT_EQ(count(readText(logFile), "Sorvane received reconfigure request"), 1u);
}

TEST_F(HarnessTest, DroppingClientsLeaveTheGenerationCurrentAndTermStopsInOrder)
{
    ASSERT_TRUE(ready()) << readText(logFile);
    std::vector<std::string> argv{PYTHON, CLIENTS, "drops", std::to_string(smtpPort), "1100"};
    ChildProcess drops(argv);
    EXPECT_EQ(drops.waitForLine("dropped ", 60.0), "1100") << drops.output();
    // Two monitor passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    std::string log = readText(logFile);
    // Neither message may appear after the clients dropped.
    EXPECT_EQ(log.find("Detected broken"), std::string::npos) << log;
    EXPECT_EQ(log.find("encountered"), std::string::npos) << log;

    signal(SIGTERM);
    EXPECT_EQ(daemon->finish(30.0), 0) << daemon->output();
    log = readText(logFile);
    const std::size_t shutdown = log.find("Sorvane received shutdown request");
    ASSERT_NE(shutdown, std::string::npos) << log;
    // Every search starts at the shutdown line, so module lines from earlier in the run cannot
    // match.
    const std::size_t stopping = log.find("Stopping Sorvane module #1", shutdown);
    const std::size_t snmp = log.find("Shut down SNMP server (module #1)", shutdown);
    const std::size_t stopped = log.find("Stopped Sorvane module #1", shutdown);
    // npos is the largest size_t, so a missing line fails one of these comparisons or the check
    // against npos below.
    EXPECT_LT(stopping, snmp) << log;
    EXPECT_LT(snmp, stopped) << log;
    EXPECT_NE(stopped, std::string::npos) << log;
    struct stat status;
    // stat fails once the daemon has removed its pid file.
    EXPECT_NE(::stat(pidFile.c_str(), &status), 0);
}

// The harness over the production SMTP-in module, offering STARTTLS with
// a certificate made for the test.
class RealSmtpInHarnessTest : public HarnessRun {
protected:
    RealSmtpInHarnessTest()
    {
        // Makes a self-signed P-256 certificate and key in the run's directory; the daemon is
        // launched only if openssl exits with 0.
        const tamrix::test::CommandResult made = tamrix::test::runCommand(
            {"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
             "-days", "30", "-subj", "/CN=mx.test.example", "-keyout", directory + "/key.pem", "-out",
             directory + "/cert.pem"});
        certificateMade = made.status == 0;
        if (certificateMade)
            launch("<tls>\n  certificate \"cert.pem\"\n  privatekey \"key.pem\"\n</tls>\n", {"--real-smtpin"});
    }

    bool certificateMade = false;
};

TEST_F(RealSmtpInHarnessTest, ClientsDroppingOrFailingTlsLeaveTheGenerationCurrent)
{
    if (!certificateMade)
        GTEST_SKIP() << "openssl could not make a certificate";
    ASSERT_TRUE(ready()) << readText(logFile);
    std::vector<std::string> argv{PYTHON, CLIENTS, "tls-drops", std::to_string(smtpPort), "1100"};
    ChildProcess crowd(argv);
    // "wrong 0" means no client saw an unexpected reply.
    EXPECT_EQ(crowd.waitForLine("dropped ", 120.0), "1100 wrong 0") << crowd.output();
    EXPECT_EQ(crowd.finish(10.0), 0) << crowd.output();
    // Two monitor passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const std::string log = readText(logFile);
    EXPECT_EQ(log.find("Detected broken"), std::string::npos) << log;
    EXPECT_EQ(log.find("encountered"), std::string::npos) << log;
    // A single start line means no new generation replaced the first.
    EXPECT_EQ(count(log, "Starting Sorvane module #"), 1u) << log;
    // Four clients in six fail their handshake (the crowd's kinds 1 to 4).
    EXPECT_EQ(count(log, "SMTP TLS upgrade failed"), 733u);

    std::vector<std::string> normal{PYTHON, CLIENTS, "tls-normal", std::to_string(smtpPort)};
    ChildProcess client(normal);
    // A normal STARTTLS client afterwards shows the same generation still serves.
    EXPECT_EQ(client.waitForLine("normal ", 20.0), "250 220 250 250") << client.output();
    EXPECT_EQ(client.finish(10.0), 0) << client.output();
}

} // namespace
