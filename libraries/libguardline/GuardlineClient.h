// One TCP connection to one guardline server, carrying one request and then
// its one response at a time. Given a connected socket; send() writes a
// request frame (the request code as a 4-byte enumeration value with its
// size header, then the request's record), built whole in memory first so
// that a request that cannot be written leaves nothing half-sent; recv()
// reads one response frame: the code, then a body of at most
// MAX_BODY_LENGTH bytes taken whole into memory and parsed there, so no
// member is read past the body and no peer can make the client read or
// keep more. setTimeout() puts a deadline on every later read and write.
//
// Failures are io::IoException: write and read errors, a passed deadline
// (net::OperationTimedOut), a body above the limit or a member running
// past it ("Size limit exceeded", "Premature EOF") and undecodable members
// ("Wrong size header for this type"). After any of them the connection is
// out of step and must be closed. isAlive() throws ProtocolOutOfSync when
// bytes that nobody asked for wait in the input buffer. One thread or
// fiber at a time.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libguardline/Request.h"

#include <cstdint>

namespace tamrix {
namespace base {
class Timeout;
}
namespace io {
class InputStream;
}
namespace net {
class Socket;
}

namespace guardline {

class Response;

class GuardlineClient {
public:
    // The longest response body read. Real answers stay far below it.
    static constexpr std::uint32_t MAX_BODY_LENGTH = 65536;

    // The destroy policy of the pointers create() returns.
    struct Delete {
        void operator()(GuardlineClient* client) const;
    };

    static base::SharedPtr<GuardlineClient> create(base::SharedPtr<net::Socket> socket);

    GuardlineClient(const GuardlineClient&) = delete;
    GuardlineClient& operator=(const GuardlineClient&) = delete;

    base::SharedPtr<net::Socket> socket() const;

    // Writes and flushes one request frame.
    void send(RequestCode code, const Request& request);
    // Reads one response frame.
    void recv(Response& response);
    void query(RequestCode code, const Request& request, Response& response);
    // Deadline of every later read and write: now plus the time-out; 0
    // clears it.
    void setTimeout(const base::Timeout& timeout);
    // Throws ProtocolOutOfSync (with the buffered bytes in hexadecimal)
    // when unread bytes wait in the input buffer; otherwise true while
    // nothing has arrived and the server has not closed the connection.
    bool isAlive();

    // Reads one response frame from the stream, as recv() does.
    static void readResponse(io::InputStream& stream, Response& response);

private:
    class Implementation;

    explicit GuardlineClient(base::UniquePtr<Implementation> impl);
    ~GuardlineClient();

    base::UniquePtr<Implementation> m_impl;
};

} // namespace guardline
} // namespace tamrix
