// A slapd of the tests' own: a fresh directory under /tmp with a private CA
// and a server certificate for 127.0.0.1 (and a second CA that trusts
// nothing of it), cn=config loaded by slapadd -n0, the suffix dc=test with
// the entries the tests search, and slapd listening on 127.0.0.1 at free
// ports for ldap:// and ldaps://. Every wait is bounded; the server is
// killed and the directory removed when the object goes. A step that fails
// throws std::runtime_error with the tool's output.
#pragma once

#include "libbase/tests/support/ChildProcess.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tamrix {
namespace test {

class SlapdServer {
public:
    // The directory's administrator and a user with a password.
    static const char* const ADMIN_DN;
    static const char* const ADMIN_PASSWORD;
    static const char* const USER_DN;
    static const char* const USER_NAME;
    static const char* const USER_PASSWORD;

    // sizeLimit 0: the server's default limit. With referral, a referral
    // object ou=elsewhere,dc=test precedes the users, so a subtree search
    // of dc=test sends a search reference before any entry.
    explicit SlapdServer(unsigned sizeLimit = 0, bool referral = false);
    ~SlapdServer();
    SlapdServer(const SlapdServer&) = delete;
    SlapdServer& operator=(const SlapdServer&) = delete;

    std::string ldapUri() const;
    std::string ldapsUri() const;
    const std::string& caFile() const { return m_caFile; }
    const std::string& otherCaFile() const { return m_otherCaFile; }

    // Freezes and thaws the server (SIGSTOP, SIGCONT): it keeps accepting
    // connections in the kernel but answers nothing.
    void stop();
    void resume();

private:
    void run(const std::vector<std::string>& argv, const std::string& input = std::string());
    void write(const std::string& name, const std::string& text);

    std::string m_dir;
    std::string m_caFile;
    std::string m_otherCaFile;
    unsigned m_ldapPort;
    unsigned m_ldapsPort;
    std::unique_ptr<ChildProcess> m_slapd;
    pid_t m_pid;
};

// A TCP port on 127.0.0.1 that nobody listened on a moment ago.
unsigned freeLocalPort();

} // namespace test
} // namespace tamrix
