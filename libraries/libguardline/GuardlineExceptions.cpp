/*
 * Builds the fixed messages of the guardline exceptions. GuardlineUnavailable stores the command
 * for command(). RetriesExceeded goes through the Bare base constructor, which sets no message,
 * and then writes its own, so each text comes from the most derived constructor. Addresses enter
 * through SocketAddress::toString. Only the abort reason is cleaned with toReplyText; the reasons
 * of the unavailable exceptions and the text of ProtocolOutOfSync go in as given.
 */
#include "libguardline/GuardlineExceptions.h"

#include "libguardline/GuardlineCommon.h"

namespace tamrix {
namespace guardline {

GuardlineUnavailable::GuardlineUnavailable(const std::string& command, const char* file, unsigned int line)
    : io::IoException(file, line), m_command(command)
{
    // The command names the failing step, such as "get" or "refresh", and leads the message.
    setMessage(command + ": No guardline server available.");
}

GuardlineUnavailable::GuardlineUnavailable(const std::string& command, const net::SocketAddress& server,
                                           const char* file, unsigned int line)
    : io::IoException(file, line), m_command(command)
{
    setMessage(command + ": No guardline server available at " + server.toString() + ".");
}

GuardlineUnavailable::GuardlineUnavailable(const std::string& command, const net::SocketAddress& server,
                                           const std::string& reason, const char* file, unsigned int line)
    : io::IoException(file, line), m_command(command)
{
    // The reason is a message of its own, often with its own full stop.
    const std::string cause = !reason.empty() && reason.back() == '.' ? reason.substr(0, reason.size() - 1) : reason;
    // For example, the reason "Connection refused." becomes "query: No guardline server available
    // at <server>: Connection refused.", with one full stop. Only one trailing stop is removed.
    setMessage(command + ": No guardline server available at " + server.toString() + ": " + cause + ".");
}

// Leaves the message empty; the calling subclass must set it.
GuardlineUnavailable::GuardlineUnavailable(Bare, const std::string& command, const char* file, unsigned int line)
    : io::IoException(file, line), m_command(command)
{
}

GuardlineUnavailable::~GuardlineUnavailable() = default;

RetriesExceeded::RetriesExceeded(const std::string& command, const char* file, unsigned int line)
    : GuardlineUnavailable(Bare(), command, file, line)
{
    // The message replaces the base's wording entirely, but command() still returns the command
    // stored by the base.
    setMessage(command + ": Retries exceeded.");
}

RetriesExceeded::RetriesExceeded(const std::string& command, const net::SocketAddress& server, const char* file,
                                 unsigned int line)
    : GuardlineUnavailable(Bare(), command, file, line)
{
    setMessage(command + ": Retries exceeded. No guardline server available at " + server.toString() + ".");
}

RetriesExceeded::RetriesExceeded(const std::string& command, const net::SocketAddress& server,
                                 const std::string& reason, const char* file, unsigned int line)
    : GuardlineUnavailable(Bare(), command, file, line)
{
    // Unlike GuardlineUnavailable, this constructor does not trim the reason's full stop before
    // the closing one is added.
    setMessage(command + ": Retries exceeded. No guardline server available at " + server.toString() + ": " +
               reason + ".");
}

RetriesExceeded::~RetriesExceeded() = default;

ProtocolOutOfSync::ProtocolOutOfSync(const net::SocketAddress& server, const std::string& text, const char* file,
                                     unsigned int line)
    : debug::Exception(file, line)
{
    // Neither the server nor the text is cleaned here.
    setMessage("Protocol out-of-sync for " + server.toString() + ": " + text + ".");
}

ProtocolOutOfSync::~ProtocolOutOfSync() = default;

ProtocolIncompatible::ProtocolIncompatible(const net::SocketAddress& server, const char* file, unsigned int line)
    : io::IoException(file, line)
{
    setMessage("Server at " + server.toString() + " uses an incompatible protocol.");
}

ProtocolIncompatible::~ProtocolIncompatible() = default;

InvalidGuardlineSession::InvalidGuardlineSession(std::uint64_t sessionId, const std::string& command,
                                                 const char* file, unsigned int line)
    : debug::Exception(file, line)
{
    // The id is printed in decimal, and this message has no closing full stop.
    setMessage("Invalid session " + std::to_string(sessionId) + " at command '" + command + "'");
}

InvalidGuardlineSession::~InvalidGuardlineSession() = default;

GuardlineSessionAborted::GuardlineSessionAborted(std::uint64_t sessionId, const std::string& reason,
                                                 const char* file, unsigned int line)
    : debug::Exception(file, line), m_sessionId(sessionId), m_reason(toReplyText(reason))
{
    // m_reason is declared after m_sessionId and initialised before this body runs, so the message
    // already uses the cleaned text of at most 256 octets.
    setMessage("Aborted session " + std::to_string(sessionId) + " with reason '" + m_reason + "'");
}

GuardlineSessionAborted::~GuardlineSessionAborted() = default;

} // namespace guardline
} // namespace tamrix
