// Steps of an SMTP client dialogue as objects that are built in advance and
// run later on any SmtpClient: greeting, STARTTLS and the TLS upgrade,
// AUTH, XCLIENT, XFORWARD, MAIL, RCPT for a set of recipients, DATA, and
// SmtpCommands, which runs a list of commands in ascending priority (in the
// order added within one priority). Commands keep no state between runs
// and may run on several clients one after the other; those given
// pointers to the caller's objects (DSN parameters, result sets, a count)
// need them alive until they have run.
//
// A refused step reaches the caller as SmtpCommandFailed from the client,
// except in Rcptto, which records each refused recipient and throws only
// when every one was refused. Everything else (input/output failures,
// time-outs, assertion failures) passes through; the client must then be
// discarded. messageSize gives the size a transaction announces with SIZE.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libnet/EmailAddress.h"
#include "libsmtp/Auth.h"
#include "libsmtp/Dsn.h"
#include "libsmtp/SmtpResponse.h"
#include "libsmtp/Xclient.h"
#include "libsmtp/Xforward.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

namespace tamrix {
namespace io {
class SeekableDevice;
}
namespace mime {
class Email;
}
namespace ssl {
class SecureSocketManager;
}

namespace smtp {

class SmtpClient;

class SmtpCommand : public base::Virtual {
public:
    virtual void execute(SmtpClient& client) = 0;
};

enum HeloFlag {
    // Greet only when the client is not in PROTOCOL_HELO already.
    HELO_IF_NEEDED = 0
};

// EHLO (or HELO) with the name; an empty name is the client's configured
// one.
class Helo : public SmtpCommand {
public:
    explicit Helo(const base::BitFlags<HeloFlag, 32>& flags);
    explicit Helo(const std::string& name = std::string(),
                  const base::BitFlags<HeloFlag, 32>& flags = base::BitFlags<HeloFlag, 32>());
    void execute(SmtpClient& client) override;

private:
    std::string m_name;
    base::BitFlags<HeloFlag, 32> m_flags;
};

// STARTTLS without the upgrade.
class StartTls : public SmtpCommand {
public:
    void execute(SmtpClient& client) override;
};

class TlsUpgrade : public SmtpCommand {
public:
    explicit TlsUpgrade(base::SharedPtr<ssl::SecureSocketManager> manager);
    void execute(SmtpClient& client) override;

private:
    base::SharedPtr<ssl::SecureSocketManager> m_manager;
};

class AuthCommand : public SmtpCommand {
public:
    explicit AuthCommand(const Auth& auth);
    void execute(SmtpClient& client) override;

private:
    Auth m_auth;
};

// XCLIENT with the attributes that differ from those in force and that the
// server announced; nothing when none is left.
class XclientCommand : public SmtpCommand {
public:
    explicit XclientCommand(const Xclient& xclient);
    void execute(SmtpClient& client) override;

private:
    Xclient m_xclient;
};

class XforwardCommand : public SmtpCommand {
public:
    explicit XforwardCommand(const Xforward& xforward);
    void execute(SmtpClient& client) override;

private:
    Xforward m_xforward;
};

// MAIL; a size of 0 sends no SIZE, DSN parameters without any given are
// none.
class Mailfrom : public SmtpCommand {
public:
    explicit Mailfrom(const net::EmailAddress& address);
    Mailfrom(const net::EmailAddress& address, std::int64_t size);
    Mailfrom(const net::EmailAddress& address, const DsnMailfrom& dsn);
    Mailfrom(const net::EmailAddress& address, std::int64_t size, const DsnMailfrom& dsn);
    void execute(SmtpClient& client) override;

private:
    net::EmailAddress m_address;
    std::int64_t m_mailSize;
    const DsnMailfrom* m_dsn;
};

// One RCPT per address in set order; accepted ones go into `accepted`,
// refused ones with their reply into `rejected`. Throws SmtpCommandFailed
// "RCPT TO" with the last reply when every address was refused. The set
// must not be empty (assertion).
class Rcptto : public SmtpCommand {
public:
    typedef std::set<net::EmailAddress> Addresses;
    typedef std::map<net::EmailAddress, SmtpResponse> Rejected;
    typedef std::map<net::EmailAddress, DsnRcptto> DsnMap;

    explicit Rcptto(const Addresses& addresses);
    Rcptto(const Addresses& addresses, const DsnMap& dsn);
    Rcptto(const Addresses& addresses, Addresses& accepted, Rejected& rejected);
    Rcptto(const Addresses& addresses, Addresses& accepted, Rejected& rejected, const DsnMap& dsn);
    void execute(SmtpClient& client) override;

private:
    Addresses m_addresses;
    Addresses* m_accepted;
    Rejected* m_rejected;
    const DsnMap* m_dsn;
};

// DATA with the message; the bytes sent are stored where sentSize points.
class Data : public SmtpCommand {
public:
    explicit Data(base::SharedPtr<io::SeekableDevice> device);
    Data(base::SharedPtr<io::SeekableDevice> device, std::int64_t& sentSize);
    // The mail is not owned: the caller keeps it alive and unchanged.
    explicit Data(const mime::Email& email);
    Data(const mime::Email& email, std::int64_t& sentSize);
    void execute(SmtpClient& client) override;

private:
    base::SharedPtr<const mime::Email> m_email;
    base::SharedPtr<io::SeekableDevice> m_device;
    std::int64_t* m_sentSize;
};

class SmtpCommands : public SmtpCommand {
public:
    SmtpCommands();
    ~SmtpCommands() override;

    // The same command may be added more than once and then runs as often.
    void add(base::SharedPtr<SmtpCommand> command, int priority);
    // Stops at the first exception.
    void execute(SmtpClient& client) override;

private:
    std::map<int, std::list<base::SharedPtr<SmtpCommand>>> m_commands;
};

// The device's size plus a tenth; the device is left at its start.
std::int64_t messageSize(io::SeekableDevice& device);
// The mail's parsed size plus a tenth.
std::int64_t messageSize(const mime::Email& email);

} // namespace smtp
} // namespace tamrix
