/*
 * Speaks SMTP line by line over one socket. Each command is built, written with its CR LF, and one
 * reply is read into m_response, which is returned whatever its code. Every operation that touches
 * the socket arms the command timeout first. On any exception it calls markFailed before
 * rethrowing, so isAlive reports the connection dead afterwards. Message data passes through an
 * SmtpDataEncoder on the current output stream, which data and dataend restart. A TLS upgrade
 * swaps in streams over the secure socket, and quit swaps back to the plain one. XCLIENT and
 * XFORWARD attributes are packed into as many lines as needed and sent one after another.
 */
#include "libsmtp/SmtpClientBase.h"

#include "libbase/StringTools.h"
#include "libcodec/Base64Encoder.h"
#include "libcodec/Codec.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libio/Device.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MailOutputShims.h"
#include "libio/OutputStream.h"
#include "libio/StringStream.h"
#include "libnet/Socket.h"
#include "libnet/SocketProbe.h"
#include "libssl/SecureSocket.h"
#include "libssl/SecureSocketManager.h"
#include "libsmtp/Auth.h"
#include "libsmtp/Dsn.h"
#include "libsmtp/Xclient.h"
#include "libsmtp/Xforward.h"
#include "libsmtp/posix/NoDelay.h"

#include <vector>

namespace tamrix {
namespace smtp {

const base::Timeout SmtpClientBase::DEFAULT_TIMEOUT(5.0);

namespace {

using io::output_shims::refuseLineBreaks;

// Closing handshake of a TLS connection that failed: one try, no waiting
// for a peer that has stopped reading.
const base::Timeout FAILED_SHUTDOWN_TIMEOUT(0.001);

// Encodes the value as RFC 3461 xtext through the output shim.
std::string xtext(const std::string& value)
{
    io::StringStream text;
    text.stream() << io::output_shims::rfc3461_xtext(value);
    return text.str();
}

std::string path(const net::EmailAddress& address)
{
    io::StringStream text;
    text.stream() << io::output_shims::rfc2821_path(address.localpart(), address.domain());
    return text.str();
}

// (n+2)/3*4 is the exact unwrapped base64 length, and 4 more is spare room. For 5 input bytes that
// is 8 characters, with room for 12.
std::string base64(const std::string& text)
{
    codec::Base64Encoder encoder{codec::Base64FlagSet(codec::NO_LINE_BREAKS)};
    return codec::convert(encoder, text, (text.size() + 2) / 3 * 4 + 4);
}

// The wire text of one attribute, "[UNAVAILABLE]" or the value as xtext;
// empty when the attribute is not given.
template <class T, class F>
std::string attribute(const char* name, const Xparameter<T>& parameter, F text)
{
    // The NONE state yields an empty string, which addAttribute then skips.
    switch (parameter.state()) {
    case XPARAMETER_NONE:
        return std::string();
    case XPARAMETER_UNAVAILABLE:
        return std::string(name) + "=[UNAVAILABLE]";
    case XPARAMETER_AVAILABLE:
        return std::string(name) + "=" + xtext(text(parameter));
    }
    TAMRIX_FAIL("unknown Xparameter state");
}

std::string portText(const Xparameter<unsigned short>& port)
{
    return std::to_string(port.value());
}

std::string addressText(const Xparameter<net::IpAddress>& addr)
{
    return addr.toString();
}

std::string plainText(const Xparameter<std::string>& value)
{
    return value.value();
}

void addAttribute(std::vector<std::string>& attributes, const std::string& text)
{
    if (!text.empty())
        attributes.push_back(text);
}

// Greedy packing: a new line when the attribute does not fit behind the
// ones before; an attribute longer than a line stands alone.
std::list<std::string> combine(const std::string& word, const std::vector<std::string>& attributes)
{
    const std::size_t limit = SmtpClientBase::MAX_COMMAND_LINE - 3;
    std::list<std::string> lines;
    for (const std::string& item : attributes) {
        if (lines.empty() || lines.back().size() + item.size() > limit)
            lines.push_back(word);
        lines.back() += " " + item;
    }
    return lines;
}

} // namespace

SmtpClientBase::SmtpClientBase(base::SharedPtr<net::Socket> socket, const base::Timeout& timeout,
                               const std::string& serverName)
    : m_socket(socket), m_timeout(timeout), m_serverName(serverName), m_failed(false)
{
    // The greeting is read in the constructor, so a server that is not ready or a time-out throws
    // from construction.
    setNoDelay(*m_socket);
    setStreams(m_socket);
    readBanner();
}

SmtpClientBase::SmtpClientBase(base::SharedPtr<net::Socket> socket,
                               base::SharedPtr<ssl::SecureSocketManager> manager,
                               const base::Timeout& timeout, const std::string& serverName)
    : m_socket(socket), m_timeout(timeout), m_serverName(serverName), m_failed(false)
{
    setNoDelay(*m_socket);
    setStreams(m_socket);
    // With TLS from the first byte, the handshake comes before the greeting, which then arrives
    // encrypted.
    tlsUpgrade(manager);
    readBanner();
}

SmtpClientBase::~SmtpClientBase() = default;

void SmtpClientBase::setStreams(base::SharedPtr<net::Socket> socket)
{
    // The encoder holds a reference to the current output stream, so it is dropped before that
    // stream is replaced and rebuilt on the new one.
    m_encoder.reset();
    m_out = base::make_shared<io::OutputStream>(base::SharedPtr<io::Device>(socket));
    m_in = base::make_shared<io::InputStream>(base::SharedPtr<io::Device>(socket));
    m_encoder = base::make_unique<SmtpDataEncoder>(*m_out);
}

net::SocketAddress SmtpClientBase::localAddress() const
{
    return m_socket->localAddress();
}

net::SocketAddress SmtpClientBase::serverAddress() const
{
    return m_socket->peerAddress();
}

base::SharedPtr<net::Socket> SmtpClientBase::socket()
{
    // After an upgrade, all I/O and timeouts go to the secure socket.
    if (!m_secureSocket.empty())
        return m_secureSocket;
    return m_socket;
}

base::SharedPtr<ssl::SecureSocket> SmtpClientBase::secureSocket() const
{
    TAMRIX_ASSERT(!m_secureSocket.empty());
    return m_secureSocket;
}

void SmtpClientBase::arm()
{
    socket()->setConnectionTimeout(m_timeout);
}

// Inside a handler: no I/O here, only bookkeeping.
void SmtpClientBase::markFailed()
{
    // Only flags and settings change here. The short shutdown timeout keeps a later TLS close from
    // waiting on a dead peer.
    m_failed = true;
    if (!m_out.empty())
        m_out->reset(m_out->tell());
    if (!m_secureSocket.empty())
        m_secureSocket->setShutdownTimeout(FAILED_SHUTDOWN_TIMEOUT);
}

void SmtpClientBase::readReply()
{
    *m_in >> m_response;
}

const SmtpResponse& SmtpClientBase::exchange(const std::string& line)
{
    try {
        // The timeout is armed before each write. Callers judge the reply type themselves.
        arm();
        *m_out << line << smtp_endl();
        readReply();
    } catch (...) {
        markFailed();
        throw;
    }
    return m_response;
}

const SmtpResponse& SmtpClientBase::exchangeAll(const std::list<std::string>& lines)
{
    // Sending stops at the first reply that is not 2xx. With three lines and the second refused,
    // the third is never sent and that refusal is returned. An empty list returns the previous
    // reply.
    for (const std::string& line : lines)
        if (exchange(line).type() != SmtpResponse::PositiveCompletion)
            break;
    return m_response;
}

bool SmtpClientBase::isAlive()
{
    if (m_failed)
        return false;
    // The probe gets the count of input bytes already buffered but not yet read.
    return net::isIdle(*socket(), m_in->unread());
}

void SmtpClientBase::readBanner()
{
    try {
        arm();
        readReply();
    } catch (...) {
        markFailed();
        throw;
    }
    // The banner keeps the first line of the greeting, or stays empty if the reply had no lines.
    if (m_response.type() != SmtpResponse::PositiveCompletion)
        throw io::IoException("SMTP server not ready", __FILE__, __LINE__);
    m_banner = m_response.lines().empty() ? std::string() : m_response.lines().front();
}

const SmtpResponse& SmtpClientBase::ehlo(const std::string& name)
{
    refuseLineBreaks(name, "EHLO name");
    return exchange("EHLO " + name);
}

const SmtpResponse& SmtpClientBase::helo(const std::string& name)
{
    refuseLineBreaks(name, "HELO name");
    return exchange("HELO " + name);
}

const SmtpResponse& SmtpClientBase::mailfrom(const net::EmailAddress& address, std::int64_t size,
                                             const DsnMailfrom& dsn)
{
    // The whole line is built first: nothing is written when a part of it
    // is refused.
    std::string line = "MAIL FROM:";
    // An empty sender is written as the null path "<>".
    line += address.empty() ? std::string("<>") : path(address);
    if (size > 0)
        line += " SIZE=" + std::to_string(size);
    if (dsn.given.isSet(DsnMailfrom::RET)) {
        if (dsn.ret == HDRS)
            line += " RET=HDRS";
        else if (dsn.ret == FULL)
            line += " RET=FULL";
        else
            TAMRIX_FAIL("unsupported DSN RET option");
    }
    if (dsn.given.isSet(DsnMailfrom::ENVID))
        line += " ENVID=" + xtext(dsn.envid);
    return exchange(line);
}

const SmtpResponse& SmtpClientBase::rcptto(const net::EmailAddress& address, const DsnRcptto& dsn)
{
    std::string line = "RCPT TO:";
    // Postmaster is written from its plain text form, not through the path shim.
    if (address.isPostmaster())
        line += "<" + address.toString() + ">";
    else
        line += path(address);
    if (dsn.given.isSet(DsnRcptto::NOTIFY)) {
        // NOTIFY given with an empty set means NEVER. The words otherwise follow a fixed order:
        // {DELAY, SUCCESS} gives "NOTIFY=SUCCESS,DELAY".
        if (dsn.notify.empty()) {
            line += " NOTIFY=NEVER";
        } else {
            std::vector<std::string> words;
            if (dsn.notify.isSet(DsnRcptto::SUCCESS))
                words.push_back("SUCCESS");
            if (dsn.notify.isSet(DsnRcptto::FAILURE))
                words.push_back("FAILURE");
            if (dsn.notify.isSet(DsnRcptto::DELAY))
                words.push_back("DELAY");
            line += " NOTIFY=" + base::join(words.begin(), words.end(), ",");
        }
    }
    if (dsn.given.isSet(DsnRcptto::ORCPT)) {
        // The type goes out raw, so line breaks are refused here. The address is xtext-encoded.
        refuseLineBreaks(dsn.orcpt.type, "ORCPT address type");
        line += " ORCPT=" + dsn.orcpt.type + ";" + xtext(dsn.orcpt.address);
    }
    return exchange(line);
}

const SmtpResponse& SmtpClientBase::data()
{
    exchange("DATA");
    // The encoder is restarted even when DATA was refused, so each data phase starts with fresh
    // line state.
    m_encoder->restart();
    return m_response;
}

const SmtpResponse& SmtpClientBase::dataend()
{
    try {
        // The encoder is restarted after the end so leftover line state does not reach the next
        // message.
        arm();
        // "." must stand on a line of its own.
        m_encoder->endLine();
        *m_out << "." << smtp_endl();
        readReply();
    } catch (...) {
        markFailed();
        throw;
    }
    m_encoder->restart();
    return m_response;
}

const SmtpResponse& SmtpClientBase::rset()
{
    return exchange("RSET");
}

const SmtpResponse& SmtpClientBase::noop()
{
    return exchange("NOOP");
}

const SmtpResponse& SmtpClientBase::vrfy(const std::string& text)
{
    refuseLineBreaks(text, "VRFY argument");
    return exchange("VRFY " + text);
}

const SmtpResponse& SmtpClientBase::expn(const std::string& text)
{
    refuseLineBreaks(text, "EXPN argument");
    return exchange("EXPN " + text);
}

const SmtpResponse& SmtpClientBase::help(const std::string& text)
{
    refuseLineBreaks(text, "HELP argument");
    return exchange(text.empty() ? std::string("HELP") : "HELP " + text);
}

const SmtpResponse& SmtpClientBase::quit()
{
    exchange("QUIT");
    // After QUIT, the streams go back to the plain socket first. The secure socket is then
    // released by swapping it into a local that ends here.
    if (!m_secureSocket.empty()) {
        setStreams(m_socket);
        base::SharedPtr<ssl::SecureSocket> secure;
        secure.swap(m_secureSocket);
    }
    return m_response;
}

const SmtpResponse& SmtpClientBase::starttls()
{
    // STARTTLS is allowed only while the connection is still plain.
    TAMRIX_ASSERT(m_secureSocket.empty());
    return exchange("STARTTLS");
}

const SmtpResponse& SmtpClientBase::auth(const Auth& auth)
{
    // Only PLAIN and LOGIN are carried out; any other mechanism stops the process.
    if (auth.mechanism != SASL_PLAIN && auth.mechanism != SASL_LOGIN)
        TAMRIX_FAIL("requested sasl mechanism not implemented");
    // The identities are taken apart again at NUL bytes by the server.
    if (!hasValidIdentities(auth))
        throw debug::InvalidArgumentException("CR, LF or NUL in AUTH identity", __FILE__, __LINE__);

    if (auth.mechanism == SASL_PLAIN) {
        // PLAIN sends authzid NUL authcid NUL password as one base64 string.
        std::string message = auth.authzid;
        message += '\0';
        message += auth.authcid;
        message += '\0';
        message += auth.password;
        const std::string encoded = base64(message);
        // "AUTH PLAIN ", the text and CR LF within one line of 512.
        if (11 + encoded.size() + 2 <= MAX_COMMAND_LINE)
            return exchange("AUTH PLAIN " + encoded);
        if (exchange("AUTH PLAIN").type() != SmtpResponse::PositiveIntermediate)
            return m_response;
        return exchange(encoded);
    }

    // LOGIN takes three exchanges, each requiring 334 to continue. An empty name or password is
    // sent as "=".
    if (exchange("AUTH LOGIN").type() != SmtpResponse::PositiveIntermediate)
        return m_response;
    if (exchange(auth.authcid.empty() ? std::string("=") : base64(auth.authcid)).type() !=
        SmtpResponse::PositiveIntermediate)
        return m_response;
    return exchange(auth.password.empty() ? std::string("=") : base64(auth.password));
}

const SmtpResponse& SmtpClientBase::xclient(const Xclient& xclient)
{
    std::vector<std::string> attributes;
    // Attributes go out in the fixed order NAME, ADDR, PORT, PROTO, HELO.
    addAttribute(attributes, attribute("NAME", xclient.name, [](const Xparameter<XclientHostName>& p) {
                     return toString(p.value());
                 }));
    addAttribute(attributes, attribute("ADDR", xclient.addr, addressText));
    addAttribute(attributes, attribute("PORT", xclient.port, portText));
    addAttribute(attributes, attribute("PROTO", xclient.proto, [](const Xparameter<XclientProtocol>& p) {
                     return toString(p.value());
                 }));
    addAttribute(attributes, attribute("HELO", xclient.helo, plainText));
    return exchangeAll(combine("XCLIENT", attributes));
}

const SmtpResponse& SmtpClientBase::xforward(const Xforward& xforward)
{
    std::vector<std::string> attributes;
    addAttribute(attributes, attribute("NAME", xforward.name, plainText));
    addAttribute(attributes, attribute("ADDR", xforward.addr, addressText));
    addAttribute(attributes, attribute("PORT", xforward.port, portText));
    addAttribute(attributes, attribute("PROTO", xforward.proto, plainText));
    addAttribute(attributes, attribute("HELO", xforward.helo, plainText));
    addAttribute(attributes, attribute("SOURCE", xforward.source, [](const Xparameter<XforwardSource>& p) {
                     return toString(p.value());
                 }));
    return exchangeAll(combine("XFORWARD", attributes));
}

std::uint64_t SmtpClientBase::dataBytes(const void* bytes, std::size_t length)
{
    try {
        arm();
        return m_encoder->write(bytes, length);
    } catch (...) {
        markFailed();
        throw;
    }
}

std::uint64_t SmtpClientBase::dataLine(const std::string& text)
{
    // The count includes the CR LF line ending passed through the encoder.
    std::uint64_t count = dataBytes(text.data(), text.size());
    count += dataBytes("\r\n", 2);
    return count;
}

std::uint64_t SmtpClientBase::dataChunk(const void* bytes, std::size_t length)
{
    try {
        arm();
        // The bytes bypass the encoder's escaping. The count is the length handed in.
        m_encoder->passThrough(bytes, length);
    } catch (...) {
        markFailed();
        throw;
    }
    return length;
}

std::uint64_t SmtpClientBase::dataEndLine()
{
    try {
        arm();
        return m_encoder->endLine();
    } catch (...) {
        markFailed();
        throw;
    }
}

std::uint64_t SmtpClientBase::dataDevice(base::SharedPtr<io::Device> device)
{
    std::vector<char> block(DATA_BLOCK_SIZE);
    std::uint64_t count = 0;
    // Blocks are read until read returns 0. A read failure marks the connection failed too, since
    // the data phase cannot be finished.
    for (;;) {
        std::size_t got = 0;
        try {
            got = device->read(block.data(), block.size());
        } catch (...) {
            markFailed();
            throw;
        }
        if (got == 0)
            break;
        count += dataBytes(block.data(), got);
    }
    return count + dataEndLine();
}

void SmtpClientBase::tlsUpgrade(base::SharedPtr<ssl::SecureSocketManager> manager)
{
    base::SharedPtr<ssl::SecureSocket> secure;
    try {
        // A failed handshake marks the client failed. On success, input buffered from the old
        // stream is dropped with it.
        secure = manager->open(m_socket, m_timeout, m_serverName);
    } catch (...) {
        markFailed();
        throw;
    }
    // What the server sent before the handshake goes with the old streams.
    m_secureSocket = secure;
    setStreams(m_secureSocket);
}

void SmtpClientBase::skipLine()
{
    try {
        // At most MAX_LINE_LENGTH + 1 bytes are read, counting the '\n'. EOF before the line ends
        // throws "Premature EOF".
        for (std::size_t n = 0;; ++n) {
            if (n > SmtpResponse::MAX_LINE_LENGTH) {
                io::SizeExceeded e(__FILE__, __LINE__);
                e.setMessage("Size limit exceeded", "SMTP reply line");
                throw e;
            }
            const int c = m_in->get();
            if (c < 0)
                throw io::ParseFailed("Premature EOF", __FILE__, __LINE__);
            if (c == '\n')
                return;
        }
    } catch (...) {
        markFailed();
        throw;
    }
}

} // namespace smtp
} // namespace tamrix
