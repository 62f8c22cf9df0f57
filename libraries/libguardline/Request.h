// The requests of the guardline admission protocol: the request codes, the
// abstract Request (session id and count of answered requests, registered
// under tags of each class's choosing) and one class per request, each a
// record of the tagged big-endian encoding of svproto whose members are
// plain data set by the builder before sending. Empty members (0, empty
// text, the unspecified address, an empty list) are not written. The
// request code is not part of the record: the connection writes it in
// front (GuardlineClient). Writing fails only for a time difference beyond
// +-2^31 seconds ("Size limit exceeded"); reading fails as the svproto
// readers do. A request object belongs to one thread or fiber.
#pragma once

#include "libbase/Timediff.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libsvproto/MailType.h"
#include "libsvproto/SerializableStruct.h"

#include <cstdint>
#include <list>
#include <string>

namespace tamrix {
namespace io {
class InputStream;
class OutputStream;
} // namespace io

namespace guardline {

enum RequestCode : std::uint32_t {
    REQUEST_PING = 10,
    REQUEST_CONNECT = 20,
    REQUEST_MAIL_FROM = 30,
    REQUEST_RCPT_TO = 40,
    REQUEST_END_OF_DATA = 50,
    REQUEST_DISCONNECT = 60,
    REQUEST_RESEND = 70,
    REQUEST_VERSION = 80,
    REQUEST_CUSTOM = 100
};

class Request : public virtual svproto::SerializableStruct {
public:
    Request();
    ~Request() override;

    // The record alone (size header and members), without the code.
    void serialize(io::OutputStream& stream) const override;
    // Limit 0: no limit on the body.
    void deserialize(io::InputStream& stream, std::uint64_t limit) override;
    // The record's debug text.
    virtual void dumpRequest(io::OutputStream& stream, unsigned int indent) const;

    // The session the server gave at connect; 0: none.
    std::uint64_t sessionId;
    // Requests of the session answered before this one.
    std::uint32_t sequence;

protected:
    void enregisterAll() override = 0;
};

// No members.
class PingRequest : public Request {
protected:
    void enregisterAll() override;
};

// 200 clientAddress, 201 sessionTimeout, 202 load, 203 clientPort.
class ConnectRequest : public Request {
public:
    ConnectRequest();

    net::IpAddress clientAddress;
    // Seconds granted to the SMTP session.
    base::Timediff sessionTimeout;
    // Percent of the service's connection limit.
    std::uint32_t load;
    std::uint32_t clientPort;

protected:
    void enregisterAll() override;
};

// 300 sessionId, 301 sender, 302 sequence.
class MailFromRequest : public Request {
public:
    // Empty for the null sender.
    net::EmailAddress sender;

protected:
    void enregisterAll() override;
};

// 400 sessionId, 401 recipient, 402 sequence.
class RcptToRequest : public Request {
public:
    net::EmailAddress recipient;

protected:
    void enregisterAll() override;
};

// 500 sessionId, 501 mailType, 502 sequence.
class EndOfDataRequest : public Request {
public:
    EndOfDataRequest();

    // svproto::toSvproto of the mail's classification.
    svproto::MailType mailType;

protected:
    void enregisterAll() override;
};

// 600 sessionId, 601 sequence.
class DisconnectRequest : public Request {
protected:
    void enregisterAll() override;
};

// The history of a session for a server that has not seen it: 300
// sequence, 400 sessionId, 700 clientAddress, 701 remainingTime, 702
// sender, 703 recipients, 706 clientPort, 707 load.
class ResendRequest : public Request {
public:
    ResendRequest();

    net::IpAddress clientAddress;
    // Negative once the session's time-out has passed.
    base::Timediff remainingTime;
    net::EmailAddress sender;
    // In the order of net::EmailAddress, each once.
    std::list<net::EmailAddress> recipients;
    std::uint32_t clientPort;
    std::uint32_t load;

protected:
    void enregisterAll() override;
};

// 100 protocolId, 101 peerId.
class VersionRequest : public Request {
public:
    VersionRequest();

    std::uint32_t protocolId;
    std::uint64_t peerId;

protected:
    void enregisterAll() override;
};

// Catalogued but never sent: 900 number, 901 id, 902 sender, 903
// recipient, 904 clientAddress.
class CheckRequest : public Request {
public:
    CheckRequest();

    std::uint32_t number;
    std::uint64_t id;
    net::EmailAddress sender;
    net::EmailAddress recipient;
    net::IpAddress clientAddress;

protected:
    void enregisterAll() override;
};

// 750 message; carries no session.
class CustomRequest : public Request {
public:
    std::string message;

protected:
    void enregisterAll() override;
};

} // namespace guardline
} // namespace tamrix
