// What the outbound tests share: pool settings for relays on 127.0.0.1,
// a parsed test mail, a transaction over it, and certificates made by the
// openssl tool at test time: two CAs and server certificates signed by the
// first (or self-signed) for a given common name.
#pragma once

#include "ClientPeers.h"
#include "libbase/SharedPtr.h"
#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libio/MemoryDevice.h"
#include "libmime/Email.h"
#include "libmime/ParserFlags.h"
#include "libnet/EmailAddress.h"
#include "libnet/HostPort.h"
#include "libnet/SocketAddress.h"
#include "libsmtp/SmtpTransaction.h"
#include "smtpout/SmtpOutPoolConfig.h"

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace smtpout {
namespace test {

const double WAIT = smtp::clienttest::WAIT;

inline SmtpOutPoolConfig poolFor(const std::vector<net::SocketAddress>& relays, std::uint32_t priority = 0)
{
    SmtpOutPoolConfig pool;
    for (const net::SocketAddress& relay : relays)
        pool.factory.servers[priority].push_back(net::HostPort(relay.ip().toString(), relay.port()));
    pool.factory.client.helo = "pool.example";
    pool.factory.client.commandTimeout = base::Timeout(WAIT);
    pool.factory.connectTimeout = base::Timeout(WAIT);
    // Long enough that a parked relay stays parked for the whole test.
    pool.factory.failTimeout = base::Timeout(600.0);
    return pool;
}

inline base::SharedPtr<mime::Email> testMail()
{
    static const std::string text = "From: s@example.org\r\nTo: a@example.net\r\nSubject: out\r\n\r\nHello\r\n";
    io::MemoryDevice device(text);
    base::SharedPtr<mime::Email> mail = base::make_shared<mime::Email>();
    mail->parse(device, mime::allParserFlags(), 1);
    return mail;
}

// Keeps its mail alive as long as the transaction.
struct TestTransaction {
    explicit TestTransaction(const std::vector<std::string>& recipients = {"a@example.net"})
        : mail(testMail()), transaction(net::EmailAddress("s@example.org"), set(recipients), *mail)
    {
    }

    static smtp::SmtpTransaction::Recipients set(const std::vector<std::string>& recipients)
    {
        smtp::SmtpTransaction::Recipients result;
        for (const std::string& r : recipients)
            result.insert(net::EmailAddress(r));
        return result;
    }

    base::SharedPtr<mime::Email> mail;
    smtp::SmtpTransaction transaction;
};

class Certificates {
public:
    Certificates() : m_dir("smtpout-tls") {}

    bool makeCa(const std::string& name)
    {
        return run({OPENSSL, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + name,
                    "-keyout", path(name + ".key"), "-out", path(name + ".pem")});
    }

    // Signed by the CA, or self-signed when ca is empty; "<name>.pem" and
    // "<name>.key".
    bool makeServer(const std::string& file, const std::string& commonName, const std::string& ca)
    {
        if (ca.empty())
            return run({OPENSSL, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                        "/CN=" + commonName, "-keyout", path(file + ".key"), "-out", path(file + ".pem")});
        return run({OPENSSL, "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + commonName, "-keyout",
                    path(file + ".key"), "-out", path(file + ".csr")}) &&
               run({OPENSSL, "x509", "-req", "-days", "2", "-in", path(file + ".csr"), "-CA", path(ca + ".pem"),
                    "-CAkey", path(ca + ".key"), "-CAcreateserial", "-out", path(file + ".pem")});
    }

    std::string path(const std::string& file) const { return m_dir.path() + "/" + file; }
    // The aiosmtpd option that offers STARTTLS with that certificate.
    std::string tlsOption(const std::string& file) const
    {
        return "'tls': ['" + path(file + ".pem") + "', '" + path(file + ".key") + "']";
    }

private:
    static constexpr const char* OPENSSL = "/usr/bin/openssl";

    static bool run(const std::vector<std::string>& argv)
    {
        return tamrix::test::runCommand(argv, std::string(), WAIT).status == 0;
    }

    base::test::TempDir m_dir;
};

#define REQUIRE_AIOSMTPD()                 \
    if (!smtp::clienttest::haveAiosmtpd()) \
    GTEST_SKIP() << "aiosmtpd is not installed (package python3-aiosmtpd)"

} // namespace test
} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
