// The SMTP server engine: conducts one session over one accepted
// connection, from the banner to the close, as a protocol of the connection
// servers (run on the connection's fiber). It owns the protocol: the order
// of commands, the ESMTP extensions offered, limits and time-outs, the
// message transfer (dot-unstuffed, in chunks of at most CHUNK_SIZE bytes),
// AUTH PLAIN and LOGIN, STARTTLS and TLS on connect, XCLIENT and XFORWARD.
// It decides nothing about policy: at every stage it prepares the standard
// reply from the reply catalogue and asks its listeners, in registration
// order, which may replace the reply and refuse. What was accepted is kept
// in the session's envelope, which the listeners read.
//
// The listeners' reject event never shows credentials: an AUTH command
// keeps its verb and mechanism, and a line of a SASL exchange is "***".
//
// Given the accepted socket, the configuration (kept by reference; it
// outlives the engine), optionally a TLS context and the listeners. run()
// never throws: protocol errors are answered, a client that disconnects,
// times out or fails its TLS handshake ends the session normally, and a
// listener's exception ends it with 451. Only a fiber abort passes.
// Building it with the STARTTLS extension and tlsOnConnect together is the
// assertion failure "!m_config.tlsOnConnect".
//
// Calling order: construct, add, enregister, run. shutdown() may come at
// any time from the server (another fiber of the same scheduler, or another
// thread): the session answers 421 within about a second and ends.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libserver/Protocol.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tamrix {
namespace net {
class Socket;
}
namespace ssl {
class SecureSocketManager;
}

namespace smtp {

class SmtpEventListener;
struct SmtpProtocolConfig;

class SmtpProtocol : public server::Protocol {
public:
    // The largest piece of the message handed to the listeners at once.
    static constexpr std::size_t CHUNK_SIZE = 4096;
    // The longest line of a message, without its line end and without a
    // dot doubled for transparency (RFC 5321 4.5.3.1.6), as the relay sends
    // it on: a message with a longer one is refused rather than passed to
    // servers that refuse or break it.
    static constexpr std::size_t MAX_DATA_LINE_LENGTH = 998;
    // Input bytes read from the connection at once.
    static constexpr std::size_t INPUT_BUFFER_SIZE = 8192;
    // Input kept behind the read position: more than the longest request
    // line the grammar accepts (a SASL response of 12,288 characters), so
    // a refused line can always be read again for the log.
    static constexpr std::size_t INPUT_REWIND_LIMIT = 16384;
    // The two challenges of AUTH LOGIN: "Username:" and "Password:" in Base64.
    static const char* const PROMPT_AUTH_USER;
    static const char* const PROMPT_AUTH_PASS;

    SmtpProtocol(base::SharedPtr<net::Socket> socket, const SmtpProtocolConfig& config);
    ~SmtpProtocol() override;

    // The TLS context of STARTTLS and TLS on connect; replaces an earlier one.
    void add(base::SharedPtr<ssl::SecureSocketManager> manager);
    // Binds the listener to this session's envelope and reply texts and
    // appends it.
    void enregister(base::SharedPtr<SmtpEventListener> listener);
    // The same for a listener the caller keeps alive longer than the engine.
    void enregister(SmtpEventListener& listener);
    // The listeners in the order they are asked (for inspecting a chain).
    const std::vector<base::SharedPtr<SmtpEventListener>>& listeners() const;

    const std::string& connectionId() const;

    void run() override;
    void shutdown() override;

    SmtpProtocol(const SmtpProtocol&) = delete;
    SmtpProtocol& operator=(const SmtpProtocol&) = delete;

private:
    class Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace smtp
} // namespace tamrix
