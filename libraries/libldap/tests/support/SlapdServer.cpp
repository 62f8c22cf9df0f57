/*
 * Builds, runs and tears down a throwaway slapd for the tests. The constructor makes certificates
 * with openssl and fills the LDIF templates below. It loads them with slapadd, starts slapd on two
 * freshly chosen loopback ports, polls until both accept connections, and then reads the server's
 * pid from its pid file. Every external tool runs through run(), which turns a nonzero exit into
 * std::runtime_error. stop() and resume() signal that pid, and the destructor continues it before
 * releasing the child and removing the directory.
 */
#include "libldap/tests/support/SlapdServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tamrix {
namespace test {

namespace {

// slapd needs a moment to open its database and listeners.
constexpr double SLAPD_START_SECONDS = 15.0;

bool acceptsConnections(unsigned port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// The constructor replaces the @DIR@ and @SIZELIMIT@ markers. The authz regexp maps a SASL
// identity uid=NAME,...,cn=auth to uid=NAME,dc=test. The config database refuses everyone, and
// userPassword can be used only to bind.
const char* const SLAPD_CONFIG = R"(dn: cn=config
objectClass: olcGlobal
cn: config
olcPidFile: @DIR@/slapd.pid
olcTLSCACertificateFile: @DIR@/ca.pem
olcTLSCertificateFile: @DIR@/server.pem
olcTLSCertificateKeyFile: @DIR@/server.key
olcSaslHost: localhost
olcAuthzRegexp: uid=([^,]*),.*cn=auth uid=$1,dc=test

dn: cn=module{0},cn=config
objectClass: olcModuleList
cn: module{0}
olcModulePath: /usr/lib/ldap
olcModuleLoad: back_mdb

dn: cn=schema,cn=config
objectClass: olcSchemaConfig
cn: schema

include: file:///etc/ldap/schema/core.ldif
include: file:///etc/ldap/schema/cosine.ldif
include: file:///etc/ldap/schema/inetorgperson.ldif

dn: olcDatabase={-1}frontend,cn=config
objectClass: olcDatabaseConfig
objectClass: olcFrontendConfig
olcDatabase: {-1}frontend
@SIZELIMIT@

dn: olcDatabase={0}config,cn=config
objectClass: olcDatabaseConfig
olcDatabase: {0}config
olcAccess: {0}to * by * none

dn: olcDatabase={1}mdb,cn=config
objectClass: olcDatabaseConfig
objectClass: olcMdbConfig
olcDatabase: {1}mdb
olcSuffix: dc=test
olcDbDirectory: @DIR@/db
olcDbMaxSize: 16777216
olcRootDN: cn=admin,dc=test
olcRootPW: secret
olcAccess: {0}to attrs=userPassword by anonymous auth by * none
olcAccess: {1}to * by * read
)";

// The suffix entry is written ahead of the referral and the users, because those entries are its
// children.
const char* const SLAPD_BASE = R"(dn: dc=test
objectClass: dcObject
objectClass: organization
dc: test
o: test

)";

// Never followed: the client does not chase referrals.
const char* const SLAPD_REFERRAL = R"(dn: ou=elsewhere,dc=test
objectClass: referral
objectClass: extensibleObject
ou: elsewhere
ref: ldap://127.0.0.1:1/ou=elsewhere,dc=test

)";

// alice and bob both match "(mail=*)"; bob's audio value holds a zero byte.
const char* const SLAPD_ENTRIES = R"(dn: uid=alice,dc=test
objectClass: inetOrgPerson
uid: alice
cn: Alice
sn: A
mail: alice@test
mail: alice2@test
userPassword: alicepw

dn: uid=bob,dc=test
objectClass: inetOrgPerson
uid: bob
cn: Bob
sn: B
mail: bob@test
audio:: YQBi
)";

// The state letter of /proc/<pid>/task/<tid>/stat, which follows the
// command name in parentheses, is "T" for a stopped thread.
bool allThreadsStopped(pid_t pid)
{
    // If the task directory can't be opened, for example because the process has gone, the pid
    // reads as not stopped, and stop() keeps polling until its deadline.
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return false;
    bool stopped = true;
    while (const dirent* task = readdir(dir)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + task->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // Uses rfind, not find, because the command name itself may contain ')'; the state letter
        // sits two characters further on, after the space. A missing or short stat line counts as
        // running.
        const std::string::size_type close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'T')
            stopped = false;
    }
    closedir(dir);
    return stopped;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // Searching resumes after the inserted text, so a replacement that contains the marker is not
    // expanded again; each @DIR@ in SLAPD_CONFIG is replaced exactly once by m_dir.
    for (std::string::size_type at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

// These must agree with olcRootDN and olcRootPW in SLAPD_CONFIG and with the alice entry in
// SLAPD_ENTRIES.
const char* const SlapdServer::ADMIN_DN = "cn=admin,dc=test";
const char* const SlapdServer::ADMIN_PASSWORD = "secret";
const char* const SlapdServer::USER_DN = "uid=alice,dc=test";
const char* const SlapdServer::USER_NAME = "alice";
const char* const SlapdServer::USER_PASSWORD = "alicepw";

// Binding to port 0 lets the kernel pick a free port, which getsockname reads back. The socket is
// closed before returning, so the port is only known to be free at that moment.
unsigned freeLocalPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("bind failed");
    }
    close(fd);
    return ntohs(address.sin_port);
}

SlapdServer::SlapdServer(unsigned sizeLimit, bool referral) : m_ldapPort(0), m_ldapsPort(0), m_pid(0)
{
    // mkdtemp rewrites the X's in place. m_dir is set before the try block so that the catch can
    // remove the directory.
    char pattern[] = "/tmp/tamrix-slapd-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
    m_caFile = m_dir + "/ca.pem";
    m_otherCaFile = m_dir + "/other-ca.pem";
    try {
        run({"mkdir", m_dir + "/db", m_dir + "/config"});
        // Makes two self-signed CAs, but only ca signs the server certificate, so a client that
        // trusts only other-ca.pem must reject the server.
        for (const char* name : {"ca", "other-ca"}) {
            run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                 std::string("/CN=Tamrix test ") + name, "-keyout", m_dir + "/" + name + ".key", "-out",
                 m_dir + "/" + name + ".pem"});
        }
        write("server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
             m_dir + "/server.key", "-out", m_dir + "/server.csr"});
        run({"openssl", "x509", "-req", "-in", m_dir + "/server.csr", "-CA", m_caFile, "-CAkey",
             m_dir + "/ca.key", "-CAcreateserial", "-days", "2", "-extfile", m_dir + "/server.ext", "-out",
             m_dir + "/server.pem"});

        std::string config = replaceAll(SLAPD_CONFIG, "@DIR@", m_dir);
        // A sizeLimit of 0 replaces the marker with an empty line, so the frontend gets no
        // olcSizeLimit; a sizeLimit of 2 gives the line "olcSizeLimit: 2".
        config = replaceAll(config, "@SIZELIMIT@",
                            sizeLimit ? "olcSizeLimit: " + std::to_string(sizeLimit) : std::string());
        write("config.ldif", config);
        // With referral set, ou=elsewhere sits between the suffix and the users, so a subtree
        // search meets it before alice and bob.
        write("entries.ldif",
              std::string(SLAPD_BASE) + (referral ? SLAPD_REFERRAL : "") + SLAPD_ENTRIES);
        // -n0 first builds the cn=config directory from config.ldif; only after that can -n1,
        // reading that configuration, load the entries into the mdb database numbered 1.
        run({"slapadd", "-n0", "-F", m_dir + "/config", "-l", m_dir + "/config.ldif"});
        run({"slapadd", "-n1", "-F", m_dir + "/config", "-l", m_dir + "/entries.ldif"});

        // The ports are chosen as late as possible, just before slapd binds them.
        m_ldapPort = freeLocalPort();
        m_ldapsPort = freeLocalPort();
        // -h takes space-separated URLs, so slapd listens for plain LDAP on one port and for LDAPS
        // on the other.
        m_slapd.reset(new ChildProcess({"/usr/sbin/slapd", "-d", "0", "-F", m_dir + "/config", "-h",
                                        ldapUri() + "/ " + ldapsUri() + "/"}));
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(SLAPD_START_SECONDS);
        // Polls every 20 ms until both listeners accept, for at most SLAPD_START_SECONDS; on
        // timeout the error carries whatever slapd printed.
        while (!(acceptsConnections(m_ldapPort) && acceptsConnections(m_ldapsPort))) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("slapd did not start: " + m_slapd->output());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The pid comes from the olcPidFile that slapd writes, and stop(), resume() and the
        // destructor all signal that pid.
        std::ifstream pidFile(m_dir + "/slapd.pid");
        if (!(pidFile >> m_pid) || m_pid <= 0)
            throw std::runtime_error("slapd wrote no pid file");
    } catch (...) {
        // Releases the child before removing its directory, then rethrows the original exception.
        m_slapd.reset();
        runCommand({"rm", "-rf", m_dir});
        throw;
    }
}

SlapdServer::~SlapdServer()
{
    // A server frozen by stop() is continued before m_slapd is reset. The guard keeps kill() away
    // from pid 0, which would signal the whole process group.
    if (m_pid > 0)
        kill(m_pid, SIGCONT);
    m_slapd.reset();
    runCommand({"rm", "-rf", m_dir});
}

std::string SlapdServer::ldapUri() const
{
    return "ldap://127.0.0.1:" + std::to_string(m_ldapPort);
}

std::string SlapdServer::ldapsUri() const
{
    return "ldaps://127.0.0.1:" + std::to_string(m_ldapsPort);
}

void SlapdServer::stop()
{
    // The signal is delivered asynchronously: wait until every thread of
    // the server has stopped, so that a request sent next gets no answer.
    kill(m_pid, SIGSTOP);
    // Polls every millisecond, for at most five seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!allThreadsStopped(m_pid)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("slapd did not stop");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SlapdServer::resume()
{
    // Returns at once; the server answers again once the signal has been delivered.
    kill(m_pid, SIGCONT);
}

void SlapdServer::run(const std::vector<std::string>& argv, const std::string& input)
{
    // Throws with the tool's name and output when the exit status is not zero; argv must not be
    // empty.
    const CommandResult result = runCommand(argv, input, 30.0);
    if (result.status != 0)
        throw std::runtime_error(argv[0] + " failed: " + result.output);
}

void SlapdServer::write(const std::string& name, const std::string& text)
{
    // The name is relative to m_dir. Flushing and then testing the stream also catches a file that
    // could not be opened, because a failed open leaves the stream in a failed state.
    std::ofstream file(m_dir + "/" + name);
    file << text;
    if (!file.flush())
        throw std::runtime_error("cannot write " + name);
}

} // namespace test
} // namespace tamrix
