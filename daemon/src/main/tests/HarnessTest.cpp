// The daemon with the real SNMP module and an SMTP server that takes the
// listening sockets over like the real one, on 127.0.0.1 at free ports,
// asked by Python's smtplib and net-snmp's snmpget: reloads never refuse
// or time out a client, a session opened before a reload finishes, a file
// that no longer parses leaves the old generation serving, clients that
// drop mid-command do not break the generation, and SIGTERM stops every
// module in order and removes the pid file.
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

const std::string HARNESS = TAMRIX_SORVANE_HARNESS;
const std::string CLIENTS = std::string(TAMRIX_MAIN_TEST_DIR) + "/harness_clients.py";
const std::string PYTHON = "/usr/bin/python3";

// A port on 127.0.0.1 that nothing listens on right now.
unsigned short freePort(int type)
{
    const int fd = ::socket(AF_INET, type, 0);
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
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

class HarnessTest : public ::testing::Test {
protected:
    HarnessTest() : smtpPort(freePort(SOCK_STREAM)), snmpPort(freePort(SOCK_DGRAM))
    {
        char pattern[] = "/tmp/sorvane-harness-XXXXXX";
        directory = ::mkdtemp(pattern);
        configFile = directory + "/sorvane.conf";
        logFile = directory + "/sorvane.log";
        pidFile = directory + "/sorvane.pid";
        writeText(configFile, "# the command line says it all\n");
        daemon.reset(new ChildProcess(
            {HARNESS, "-c", configFile, "-w", directory, "-e", "127.0.0.1:55555", "--no-daemonize", "-P", pidFile,
             "--log-file", "DEBUG:" + logFile, "--listen", "127.0.0.1:" + std::to_string(smtpPort), "--snmp",
             "--snmp-address", "127.0.0.1:" + std::to_string(snmpPort), "--snmp-community", "public"}));
    }
    ~HarnessTest() override
    {
        daemon.reset();
        (void)std::system(("rm -rf '" + directory + "'").c_str());
    }

    // The daemon runs and handles its signals.
    bool ready() const
    {
        return logged("Starting Sorvane module #") &&
               tamrix::sorvane::test::waitUntilCatching(std::stoi(readText(pidFile)), SIGHUP);
    }

    bool logged(const std::string& text, std::size_t times = 1) const
    {
        for (int i = 0; i < 1000; ++i) {
            if (count(readText(logFile), text) >= times)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void signal(int number) const { ::kill(std::stoi(readText(pidFile)), number); }

    unsigned short smtpPort;
    unsigned short snmpPort;
    std::string directory;
    std::string configFile;
    std::string logFile;
    std::string pidFile;
    std::unique_ptr<ChildProcess> daemon;
};

TEST_F(HarnessTest, ReloadsNeverRefuseOrTimeOutAClient)
{
    ASSERT_TRUE(ready()) << readText(logFile);
    std::vector<std::string> argv{PYTHON, CLIENTS, "loops", std::to_string(smtpPort), std::to_string(snmpPort), "4"};
    ChildProcess load(argv);
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        signal(SIGHUP);
    }
    const std::string result = load.waitForLine("smtp ", 30.0);
    EXPECT_EQ(load.finish(10.0), 0) << load.output();
    unsigned int smtp = 0, smtpFailed = 1, snmp = 0, snmpFailed = 1;
    ASSERT_EQ(std::sscanf(result.c_str(), "%u failed %u snmp %u failed %u", &smtp, &smtpFailed, &snmp, &snmpFailed), 4)
        << load.output();
    EXPECT_GT(smtp, 0u);
    EXPECT_GT(snmp, 0u);
    EXPECT_EQ(smtpFailed, 0u) << load.output();
    EXPECT_EQ(snmpFailed, 0u) << load.output();
    EXPECT_TRUE(logged("Sorvane received reconfigure request", 6)) << readText(logFile);
}

TEST_F(HarnessTest, SessionOpenedBeforeReloadFinishesAndBadFileKeepsTheOldGeneration)
{
    ASSERT_TRUE(ready()) << readText(logFile);
    const std::string go = directory + "/go";
    std::vector<std::string> argv{PYTHON, CLIENTS, "held", std::to_string(smtpPort), go};
    ChildProcess held(argv);
    ASSERT_TRUE(held.waitFor("ready", 10.0)) << held.output();
    signal(SIGHUP);
    ASSERT_TRUE(logged("Starting Sorvane module #", 2));
    writeText(go, "");
    EXPECT_EQ(held.waitForLine("held ", 10.0), "250") << held.output();

    writeText(configFile, "# broken now\n\nnonsense here\n");
    signal(SIGHUP);
    EXPECT_TRUE(logged("Invalid configuration: bad directive `nonsense', in '" + configFile + "' line 3"))
        << readText(logFile);
    std::vector<std::string> more{PYTHON, CLIENTS, "loops", std::to_string(smtpPort), std::to_string(snmpPort), "1"};
    ChildProcess load(more);
    EXPECT_NE(load.waitForLine("smtp ", 20.0).find(" failed 0 snmp "), std::string::npos) << load.output();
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
    EXPECT_EQ(log.find("Detected broken"), std::string::npos) << log;
    EXPECT_EQ(log.find("encountered"), std::string::npos) << log;

    signal(SIGTERM);
    EXPECT_EQ(daemon->finish(30.0), 0) << daemon->output();
    log = readText(logFile);
    const std::size_t shutdown = log.find("Sorvane received shutdown request");
    ASSERT_NE(shutdown, std::string::npos) << log;
    const std::size_t stopping = log.find("Stopping Sorvane module #1", shutdown);
    const std::size_t snmp = log.find("Shut down SNMP server (module #1)", shutdown);
    const std::size_t stopped = log.find("Stopped Sorvane module #1", shutdown);
    EXPECT_LT(stopping, snmp) << log;
    EXPECT_LT(snmp, stopped) << log;
    EXPECT_NE(stopped, std::string::npos) << log;
    struct stat status;
    EXPECT_NE(::stat(pidFile.c_str(), &status), 0);
}

} // namespace
