// The low-level SMTP client of one connection: given a connected socket
// (and, for TLS from the first byte, a TLS context) and a command time-out,
// it reads the server's greeting and offers one operation per SMTP verb.
// Each verb writes its command line, reads the reply into response() and
// returns it without judging it; only the greeting must be positive
// ("SMTP server not ready"), and AUTH, XCLIENT and XFORWARD look at each
// intermediate reply to decide whether to go on. Every command line and
// its whole reply must fit into the command time-out.
//
// Nothing from outside can change what a command says: an argument or path
// holding CR, LF or NUL is refused with debug::InvalidArgumentException
// before anything is written, XCLIENT and XFORWARD values go out as xtext,
// and message data is streamed in blocks through SmtpDataEncoder (CR LF
// line ends, dot-stuffing), so a message of any size and shape uses the
// memory of one block and cannot end the data early.
//
// Time-outs (net::OperationTimedOut), lost connections, unreadable replies
// and TLS failures pass through; the client then counts as failed(): its
// unsent bytes are dropped, isAlive() is false, and its owner closes it
// without a QUIT. Programming errors (STARTTLS twice, a RET value other
// than HDRS and FULL, a mechanism other than PLAIN and LOGIN, an attribute
// in an unknown state) are assertion failures raised before anything is
// written. Used by one thread or fiber at a time.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libbase/UniquePtr.h"
#include "libnet/EmailAddress.h"
#include "libnet/SocketAddress.h"
#include "libsmtp/SmtpDataEncoder.h"
#include "libsmtp/SmtpResponse.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

namespace tamrix {
namespace io {
class Device;
class InputStream;
class OutputStream;
} // namespace io
namespace net {
class Socket;
}
namespace ssl {
class SecureSocket;
class SecureSocketManager;
} // namespace ssl

namespace smtp {

struct Auth;
struct DsnMailfrom;
struct DsnRcptto;
class Xclient;
class Xforward;

class SmtpClientBase {
public:
    // The command time-out of users without a setting of their own.
    static const base::Timeout DEFAULT_TIMEOUT; // 5 s
    // Bytes of message text taken from a device at a time.
    static constexpr std::size_t DATA_BLOCK_SIZE = 16384;
    // Longest command line with its CR LF that XCLIENT and XFORWARD pack
    // attributes into.
    static constexpr std::size_t MAX_COMMAND_LINE = 512;

    // serverName: the name of the server connected to, given to every TLS
    // handshake (SNI, and the certificate's name when the TLS context
    // verifies); empty: none.
    SmtpClientBase(base::SharedPtr<net::Socket> socket, const base::Timeout& timeout,
                   const std::string& serverName = std::string());
    // TLS from the first byte: the handshake runs before the greeting.
    SmtpClientBase(base::SharedPtr<net::Socket> socket,
                   base::SharedPtr<ssl::SecureSocketManager> manager, const base::Timeout& timeout,
                   const std::string& serverName = std::string());
    ~SmtpClientBase();

    SmtpClientBase(const SmtpClientBase&) = delete;
    SmtpClientBase& operator=(const SmtpClientBase&) = delete;

    const std::string& banner() const { return m_banner; }
    const SmtpResponse& response() const { return m_response; }
    net::SocketAddress localAddress() const;
    net::SocketAddress serverAddress() const;
    // The TLS socket when there is one, else the plain one.
    base::SharedPtr<net::Socket> socket();
    // Assertion failure without TLS.
    base::SharedPtr<ssl::SecureSocket> secureSocket() const;
    io::InputStream& in() { return *m_in; }
    io::OutputStream& out() { return *m_out; }
    // False when the server sent something unasked or closed the
    // connection, or when the connection failed.
    bool isAlive();
    // An input/output failure, a time-out, an unreadable reply or a failed
    // TLS handshake has happened: the connection is in an unknown state.
    bool failed() const { return m_failed; }

    const SmtpResponse& ehlo(const std::string& name);
    const SmtpResponse& helo(const std::string& name);
    // SIZE when size > 0; RET and ENVID when given.
    const SmtpResponse& mailfrom(const net::EmailAddress& address, std::int64_t size,
                                 const DsnMailfrom& dsn);
    // NOTIFY and ORCPT when given.
    const SmtpResponse& rcptto(const net::EmailAddress& address, const DsnRcptto& dsn);
    const SmtpResponse& data();
    // Ends an open line, sends "." and reads the final reply.
    const SmtpResponse& dataend();
    const SmtpResponse& rset();
    const SmtpResponse& noop();
    const SmtpResponse& vrfy(const std::string& text);
    const SmtpResponse& expn(const std::string& text);
    const SmtpResponse& help(const std::string& text);
    // Drops the TLS layer after the reply.
    const SmtpResponse& quit();
    const SmtpResponse& starttls();
    // PLAIN (one line up to 512 characters, else the credentials after a
    // 3xx) or LOGIN; identities holding CR, LF or NUL are refused.
    const SmtpResponse& auth(const Auth& auth);
    // The attributes that are given, packed into lines of at most
    // MAX_COMMAND_LINE bytes; stops at the first reply that is not 2xx.
    // Nothing given: nothing is sent and the last reply is returned.
    const SmtpResponse& xclient(const Xclient& xclient);
    const SmtpResponse& xforward(const Xforward& xforward);

    // Message data after a 354 reply; nothing is flushed and no reply is
    // read. The counts are the bytes sent without the doubled dots.
    // One line: the text and a line end (text length + 2 for plain text).
    std::uint64_t dataLine(const std::string& text);
    // Bytes already in wire form, written unchanged.
    std::uint64_t dataChunk(const void* bytes, std::size_t length);
    // Message text in any line-end convention, encoded as it comes.
    std::uint64_t dataBytes(const void* bytes, std::size_t length);
    // The device's text up to its end, in blocks; a last line without a
    // line end gets one.
    std::uint64_t dataDevice(base::SharedPtr<io::Device> device);
    // Ends an open line of message text; 0 or 2.
    std::uint64_t dataEndLine();

    void tlsUpgrade(base::SharedPtr<ssl::SecureSocketManager> manager);
    void readBanner();
    // Reads and drops input up to and including the next LF; ParseFailed
    // "Premature EOF" at the end of the data, SizeExceeded after
    // SmtpResponse::MAX_LINE_LENGTH bytes without one.
    void skipLine();

private:
    void setStreams(base::SharedPtr<net::Socket> socket);
    void arm();
    void markFailed();
    // Writes the line and CR LF, flushes, reads the reply.
    const SmtpResponse& exchange(const std::string& line);
    // One or more lines, stopping after the first reply that is not 2xx.
    const SmtpResponse& exchangeAll(const std::list<std::string>& lines);
    void readReply();

    base::SharedPtr<net::Socket> m_socket;
    base::SharedPtr<ssl::SecureSocket> m_secureSocket;
    base::SharedPtr<io::InputStream> m_in;
    base::SharedPtr<io::OutputStream> m_out;
    base::Timeout m_timeout;
    std::string m_serverName;
    SmtpResponse m_response;
    std::string m_banner;
    base::UniquePtr<SmtpDataEncoder> m_encoder;
    bool m_failed;
};

} // namespace smtp
} // namespace tamrix
