/*
 * Builds each request's record: constructors zero the numeric members, and each class's
 * enregisterAll binds its members to the tags its header lists, so serialize and deserialize,
 * which only delegate to svproto::SerializableStruct, write and read exactly those members.
 */
#include "libguardline/Request.h"

namespace tamrix {
namespace guardline {

Request::Request() : sessionId(0), sequence(0)
{
}

Request::~Request() = default;

void Request::serialize(io::OutputStream& stream) const
{
    svproto::SerializableStruct::serialize(stream);
}

void Request::deserialize(io::InputStream& stream, std::uint64_t limit)
{
    svproto::SerializableStruct::deserialize(stream, limit);
}

// Writes the debug text of the registered members through the inherited dump.
void Request::dumpRequest(io::OutputStream& stream, unsigned int indent) const
{
    dump(stream, indent);
}

// Registers nothing, so a ping's record carries no members.
void PingRequest::enregisterAll()
{
}

ConnectRequest::ConnectRequest() : load(0), clientPort(0)
{
}

// sessionId and sequence are not registered here, so a connect request sends neither.
void ConnectRequest::enregisterAll()
{
    enregister(200, clientAddress);
    enregister(201, sessionTimeout);
    enregister(202, load);
    enregister(203, clientPort);
}

void MailFromRequest::enregisterAll()
{
    enregister(300, sessionId);
    enregister(301, sender);
    enregister(302, sequence);
}

void RcptToRequest::enregisterAll()
{
    enregister(400, sessionId);
    enregister(401, recipient);
    enregister(402, sequence);
}

EndOfDataRequest::EndOfDataRequest() : mailType(svproto::MAILTYPE_UNKNOWN)
{
}

void EndOfDataRequest::enregisterAll()
{
    enregister(500, sessionId);
    enregister(501, mailType);
    enregister(502, sequence);
}

void DisconnectRequest::enregisterAll()
{
    enregister(600, sessionId);
    enregister(601, sequence);
}

ResendRequest::ResendRequest() : clientPort(0), load(0)
{
}

// Tags belong to each class alone: here 300 carries sequence and 400 sessionId, whereas
// MailFromRequest uses 300 for sessionId.
void ResendRequest::enregisterAll()
{
    enregister(300, sequence);
    enregister(400, sessionId);
    enregister(700, clientAddress);
    enregister(701, remainingTime);
    enregister(702, sender);
    enregister(703, recipients);
    enregister(706, clientPort);
    enregister(707, load);
}

VersionRequest::VersionRequest() : protocolId(0), peerId(0)
{
}

// Like connect, a version request leaves sessionId and sequence unregistered.
void VersionRequest::enregisterAll()
{
    enregister(100, protocolId);
    enregister(101, peerId);
}

CheckRequest::CheckRequest() : number(0), id(0)
{
}

void CheckRequest::enregisterAll()
{
    enregister(900, number);
    enregister(901, id);
    enregister(902, sender);
    enregister(903, recipient);
    enregister(904, clientAddress);
}

void CustomRequest::enregisterAll()
{
    enregister(750, message);
}

} // namespace guardline
} // namespace tamrix
