/*
 * Drives one SMTP client connection over SmtpClientBase and keeps the dialogue state, the server
 * profile and the envelope in step with the server's replies. Each send method issues its command
 * through m_client and checks the reply type. On refusal it calls fail, so the envelope, state and
 * events change only after a step is accepted, and then in the order envelope, state, specific
 * event, CommandEvent, StateEvent. Message data goes either as raw bytes or through a MIME tree,
 * which may first be converted to 7-bit. finishData closes every data phase. MessageDevice adapts
 * the client's data encoder into a device, so an Email can be dumped straight into the DATA
 * stream.
 */
#include "libsmtp/SmtpClient.h"

#include "libbase/StringTools.h"
#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libio/Device.h"
#include "libio/OutputStream.h"
#include "libio/SeekableDevice.h"
#include "libmime/DeviceStore.h"
#include "libmime/Email.h"
#include "libmime/ParserFlags.h"
#include "libnet/Socket.h"
#include "libssl/SecureSocket.h"
#include "libssl/SecureSocketManager.h"
#include "libsmtp/SmtpCommandFailed.h"

namespace tamrix {
namespace smtp {

namespace {

// The sink a mail is printed into: every block goes on as message data.
class MessageDevice : public io::Device {
public:
    // Write-only device whose every block passes through SmtpClientBase::dataBytes. The client
    // must outlive it, since only a reference is held.
    explicit MessageDevice(SmtpClientBase& client)
        : io::Device(io::OpenMode(io::OPEN_WRITE)), m_client(client), m_count(0)
    {
    }

    std::size_t read(void*, std::size_t) override { TAMRIX_FAIL("message device is write-only"); }
    std::size_t write(const void* data, std::size_t size) override
    {
        // The full size is reported as taken so the stream never retries. m_count adds the
        // encoder's own count instead.
        m_count += m_client.dataBytes(data, size);
        return size;
    }
    // The connection is flushed by the end of data.
    void flush() override {}
    std::size_t blockSize() const override { return SmtpClientBase::DATA_BLOCK_SIZE; }

    std::uint64_t count() const { return m_count; }

private:
    SmtpClientBase& m_client;
    std::uint64_t m_count;
};

} // namespace

// The base constructor reads the greeting, so a server that is not ready throws before init runs
// and no SmtpClient exists.
SmtpClient::SmtpClient(base::SharedPtr<net::Socket> socket, const SmtpClientConfig& config,
                       const std::string& serverName)
    : m_config(config), m_client(socket, config.commandTimeout, serverName)
{
    init();
}

SmtpClient::SmtpClient(base::SharedPtr<net::Socket> socket,
                       base::SharedPtr<ssl::SecureSocketManager> manager, const SmtpClientConfig& config,
                       const std::string& serverName)
    : m_config(config), m_client(socket, manager, config.commandTimeout, serverName)
{
    init();
}

SmtpClient::~SmtpClient() = default;

void SmtpClient::init()
{
    m_state = PROTOCOL_CONNECT;
    m_errors = 0;
    m_mailfroms = 0;
    m_useHelo = false;
    const net::SocketAddress peer = m_client.serverAddress();
    const net::SocketAddress local = m_client.localAddress();
    // The connection id is derived from the hex-coded peer and local addresses joined by "-".
    m_envelope.connectionId = base::generateUniqueId(peer.hexCoded() + "-" + local.hexCoded());
    m_envelope.peer = peer;
    m_envelope.local = local;
}

base::SharedPtr<ssl::SecureSocket> SmtpClient::secureSocket() const
{
    return m_client.secureSocket();
}

// The error is counted and listeners are told before the throw. If an ErrorEvent listener throws,
// that exception reaches the caller instead of SmtpCommandFailed.
void SmtpClient::fail(const std::string& command)
{
    ++m_errors;
    m_dispatcher.raise<ErrorEvent>(command);
    throw SmtpCommandFailed(command, m_client.response(), __FILE__, __LINE__);
}

void SmtpClient::sendHelo(const std::string& name)
{
    // The announced name falls back from the argument to the configured name, then to
    // DEFAULT_HELO.
    std::string announced = name;
    if (announced.empty())
        announced = m_config.helo;
    if (announced.empty())
        announced = SmtpClientConfig::DEFAULT_HELO;

    // Once m_useHelo is set, EHLO is never tried again on this connection, including after
    // STARTTLS or AUTH.
    if (!m_useHelo) {
        const SmtpResponse& reply = m_client.ehlo(announced);
        if (reply.type() == SmtpResponse::PositiveCompletion) {
            m_profile = parseSmtpProfile(reply);
            m_envelope.helo = announced;
            m_envelope.protocol.set(VARIANT_ESMTP);
            setState(PROTOCOL_HELO);
            m_dispatcher.raise<HeloEvent>();
            m_dispatcher.raise<CommandEvent>("EHLO");
            m_dispatcher.raise<StateEvent>();
            return;
        }
        // Only a 5xx reply switches to HELO. For example, 502 leads to a HELO attempt, while 421
        // throws "EHLO".
        if (reply.type() != SmtpResponse::PermanentNegative)
            fail("EHLO");
        m_useHelo = true;
    }

    if (m_client.helo(announced).type() != SmtpResponse::PositiveCompletion)
        fail("HELO");
    // HELO announces no extensions, so the default profile turns off SIZE, DSN, 8BITMIME, XCLIENT
    // and XFORWARD for later steps.
    m_profile = SmtpProfile();
    m_envelope.helo = announced;
    m_envelope.protocol.reset(VARIANT_ESMTP);
    setState(PROTOCOL_HELO);
    m_dispatcher.raise<HeloEvent>();
    m_dispatcher.raise<CommandEvent>("HELO");
    m_dispatcher.raise<StateEvent>();
}

void SmtpClient::sendMailfrom(const net::EmailAddress& address, std::int64_t size, const DsnMailfrom& dsn)
{
    // Counted before the reply, so refused MAIL commands are included.
    ++m_mailfroms;
    // Zero tells mailfrom to leave SIZE out, since it appends SIZE only for a positive value.
    const std::int64_t announced = m_profile.extensions.isSet(EXTENSION_SIZE) ? size : 0;
    // Without DSN, default parameters with nothing marked given are sent. The envelope still
    // records the caller's dsn below.
    const DsnMailfrom parameters = m_profile.extensions.isSet(EXTENSION_DSN) ? dsn : DsnMailfrom();
    if (m_client.mailfrom(address, announced, parameters).type() != SmtpResponse::PositiveCompletion)
        fail("MAIL FROM");
    m_envelope.mailfrom = address;
    m_envelope.dsn.mailfrom = dsn;
    setState(PROTOCOL_MAILFROM);
    m_dispatcher.raise<MailfromEvent>();
    m_dispatcher.raise<CommandEvent>("MAIL FROM");
    m_dispatcher.raise<StateEvent>();
}

void SmtpClient::sendRcptto(const net::EmailAddress& address, const DsnRcptto& dsn)
{
    const DsnRcptto parameters = m_profile.extensions.isSet(EXTENSION_DSN) ? dsn : DsnRcptto();
    if (m_client.rcptto(address, parameters).type() != SmtpResponse::PositiveCompletion)
        fail("RCPT TO");
    // Recipients form a set. A second RCPT for the same address leaves one entry, and its DSN
    // record is overwritten.
    m_envelope.recipients.insert(address);
    m_envelope.dsn.rcptto[address] = dsn;
    setState(PROTOCOL_RCPTTO);
    m_dispatcher.raise<RcpttoEvent>(address);
    m_dispatcher.raise<CommandEvent>("RCPT TO");
    m_dispatcher.raise<StateEvent>();
}

std::int64_t SmtpClient::finishData(std::int64_t count)
{
    // Acceptance is a 250-class reply to the final ".". Size and time are stored before
    // MessageEvent so listeners can read them.
    const bool accepted = m_client.dataend().type() == SmtpResponse::PositiveCompletion;
    if (accepted) {
        m_envelope.messageSize = count;
        m_envelope.received = base::Timestamp::now();
        m_dispatcher.raise<MessageEvent>();
    }
    // Envelope and state return to HELO whether or not the message was taken, so the next
    // transaction can begin. The failure is thrown only after StateEvent.
    m_envelope.reset();
    setState(PROTOCOL_HELO);
    m_dispatcher.raise<StateEvent>();
    if (!accepted)
        fail("DATA END");
    return count;
}

std::int64_t SmtpClient::sendData(io::SeekableDevice& device)
{
    // DATA must be answered with 354 (positive intermediate) before any message bytes go out.
    if (m_client.data().type() != SmtpResponse::PositiveIntermediate)
        fail("DATA");
    setState(PROTOCOL_DATA);
    m_dispatcher.raise<CommandEvent>("DATA");
    m_dispatcher.raise<StateEvent>();

    std::int64_t count = 0;
    // The conversion path is taken when the server lacks 8BITMIME and MODE_7BIT is configured. The
    // device is parsed into a MIME tree with the configured recursion limit.
    if (!m_profile.extensions.isSet(EXTENSION_8BITMIME) && (m_config.mode & SmtpClientConfig::MODE_7BIT)) {
        mime::Email email;
        email.parse(base::SharedPtr<mime::Store>(base::make_shared<mime::DeviceStore>(device)),
                    mime::allParserFlags(), static_cast<unsigned int>(m_config.maxMimeRecursion));
        count = sendMessage7bit(email);
    } else {
        // Otherwise the device is copied block by block, and dataDevice adds the end-of-line bytes
        // to the count.
        count = static_cast<std::int64_t>(m_client.dataDevice(base::fake_shared<io::Device>(device)));
    }
    return finishData(count);
}

std::int64_t SmtpClient::sendData(const mime::Email& email)
{
    if (m_client.data().type() != SmtpResponse::PositiveIntermediate)
        fail("DATA");
    setState(PROTOCOL_DATA);
    m_dispatcher.raise<CommandEvent>("DATA");
    m_dispatcher.raise<StateEvent>();

    std::int64_t count = 0;
    if (!m_profile.extensions.isSet(EXTENSION_8BITMIME) && (m_config.mode & SmtpClientConfig::MODE_7BIT))
        count = sendMessage7bit(email);
    else
        count = sendMessage(email);
    return finishData(count);
}

std::int64_t SmtpClient::sendMessage(const mime::Email& email)
{
    // A mail as it was parsed goes out byte for byte (signatures over the
    // header stay valid); a changed one is printed from its tree.
    if (!email.isModified() && !email.store().empty())
        return static_cast<std::int64_t>(m_client.dataDevice(email.rawDevice()));
    // A changed mail is dumped through a MessageDevice into the data encoder.
    MessageDevice sink(m_client);
    {
        // The stream lives in its own scope so that it is flushed and destroyed before the final
        // line ending is written.
        io::OutputStream stream(sink, SmtpClientBase::DATA_BLOCK_SIZE);
        email.dump(stream);
        stream.flush();
    }
    // The count is the encoder's bytes plus what dataEndLine adds to close the last line.
    return static_cast<std::int64_t>(sink.count() + m_client.dataEndLine());
}

std::int64_t SmtpClient::sendMessage7bit(const mime::Email& email)
{
    // The ASCII report decides whether conversion is possible at all.
    const mime::AsciiResultSet report = email.isAscii();
    // Conversion cannot help a non-ASCII header value or damaged encoded
    // data; the mail goes as it is.
    if (report.isSet(mime::NON_ASCII_HEADER_VALUE) || report.isSet(mime::NON_ASCII_ENCODED_BODY))
        return sendMessage(email);
    // Conversion works on a copy, so the caller's email keeps its 8-bit form.
    mime::Email copy(email);
    copy.convertToAscii();
    return sendMessage(copy);
}

void SmtpClient::sendRset()
{
    if (m_client.rset().type() != SmtpResponse::PositiveCompletion)
        fail("RSET");
    // RSET drops the transaction, and the dialogue returns to the greeted state.
    m_envelope.reset();
    setState(PROTOCOL_HELO);
    m_dispatcher.raise<CommandEvent>("RSET");
    m_dispatcher.raise<StateEvent>();
}

void SmtpClient::sendQuit()
{
    // No state or envelope change, so the client should not be used for mail afterwards.
    m_client.quit();
    m_dispatcher.raise<CommandEvent>("QUIT");
}

void SmtpClient::sendAuth(const Auth& auth)
{
    if (m_client.auth(auth).type() != SmtpResponse::PositiveCompletion)
        fail("AUTH");
    // The credentials and AUTH bit are stored, and the envelope is reset. The state goes back to
    // CONNECT, so the next step is a fresh greeting.
    m_envelope.auth = auth;
    m_envelope.protocol.set(VARIANT_AUTH);
    m_envelope.reset();
    setState(PROTOCOL_CONNECT);
    m_dispatcher.raise<AuthEvent>();
    m_dispatcher.raise<CommandEvent>("AUTH");
    m_dispatcher.raise<StateEvent>();
}

void SmtpClient::sendStartTls()
{
    // Only the command is sent here. tlsUpgrade must follow for the handshake, and the state stays
    // unchanged until then.
    if (m_client.starttls().type() != SmtpResponse::PositiveCompletion)
        fail("STARTTLS");
    m_dispatcher.raise<CommandEvent>("STARTTLS");
}

void SmtpClient::tlsUpgrade(base::SharedPtr<ssl::SecureSocketManager> manager)
{
    // The handshake comes first. If it throws, neither the TLS bit nor the state changes. On
    // success a new greeting is required.
    m_client.tlsUpgrade(manager);
    m_envelope.protocol.set(VARIANT_TLS);
    m_envelope.reset();
    setState(PROTOCOL_CONNECT);
    m_dispatcher.raise<StateEvent>();
    m_dispatcher.raise<TlsEvent>();
}

void SmtpClient::tlsUpgrade()
{
    tlsUpgrade(ssl::SecureSocketManager::create());
}

bool SmtpClient::sendXclient(const Xclient& xclient)
{
    // Only attributes that differ from those already sent survive, and only those the server
    // announced. If ADDR is unchanged and PORT is new but not announced, the result is empty and
    // nothing is sent.
    Xclient d = xclient.difference(m_envelope.xclient);
    const int announced = m_profile.xclientAttributes;
    if (!(announced & Xclient::NAME))
        d.name.clear();
    if (!(announced & Xclient::ADDR))
        d.addr.clear();
    if (!(announced & Xclient::PORT))
        d.port.clear();
    if (!(announced & Xclient::PROTO))
        d.proto.clear();
    if (!(announced & Xclient::HELO))
        d.helo.clear();
    if (d.empty())
        return false;
    if (m_client.xclient(d).type() != SmtpResponse::PositiveCompletion)
        fail("XCLIENT");
    m_envelope.reset();
    // The whole request is recorded, not just what was sent, so the next difference compares
    // against it. XCLIENT requires a new greeting.
    m_envelope.xclient.update(xclient);
    setState(PROTOCOL_CONNECT);
    m_dispatcher.raise<CommandEvent>("XCLIENT");
    m_dispatcher.raise<StateEvent>();
    return true;
}

bool SmtpClient::sendXforward(const Xforward& xforward)
{
    // Same filtering as XCLIENT, with SOURCE as well.
    Xforward d = xforward.difference(m_envelope.xforward);
    const int announced = m_profile.xforwardAttributes;
    if (!(announced & Xforward::NAME))
        d.name.clear();
    if (!(announced & Xforward::ADDR))
        d.addr.clear();
    if (!(announced & Xforward::PORT))
        d.port.clear();
    if (!(announced & Xforward::PROTO))
        d.proto.clear();
    if (!(announced & Xforward::HELO))
        d.helo.clear();
    if (!(announced & Xforward::SOURCE))
        d.source.clear();
    if (d.empty())
        return false;
    if (m_client.xforward(d).type() != SmtpResponse::PositiveCompletion)
        fail("XFORWARD");
    // XFORWARD leaves the state and the open transaction untouched.
    m_envelope.xforward.update(xforward);
    m_dispatcher.raise<CommandEvent>("XFORWARD");
    return true;
}

} // namespace smtp
} // namespace tamrix
