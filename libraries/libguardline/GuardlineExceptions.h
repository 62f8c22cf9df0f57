// The failures of the guardline admission client, each with its fixed
// message. GuardlineUnavailable (no server could serve a request),
// RetriesExceeded (every attempt failed) and ProtocolIncompatible (a server
// refused the version handshake) are io::IoException, so callers treat them
// as a broken request that another server may serve. ProtocolOutOfSync (an
// idle connection held bytes nobody asked for), InvalidGuardlineSession (a
// session step without a session) and GuardlineSessionAborted (the server
// ended the session) are plain debug::Exception and are not retried. The
// abort reason is a server text: it is cleaned with toReplyText before it
// goes into the message.
#pragma once

#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libnet/SocketAddress.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace guardline {

class GuardlineUnavailable : public io::IoException {
public:
    // "<command>: No guardline server available."
    GuardlineUnavailable(const std::string& command, const char* file, unsigned int line);
    // "<command>: No guardline server available at <server>."
    GuardlineUnavailable(const std::string& command, const net::SocketAddress& server, const char* file,
                         unsigned int line);
    // "<command>: No guardline server available at <server>: <reason>."
    GuardlineUnavailable(const std::string& command, const net::SocketAddress& server, const std::string& reason,
                         const char* file, unsigned int line);
    ~GuardlineUnavailable() override;

    const std::string& command() const { return m_command; }

protected:
    // For subclasses, which set the message themselves.
    struct Bare {
    };
    GuardlineUnavailable(Bare, const std::string& command, const char* file, unsigned int line);

private:
    std::string m_command;
};

class RetriesExceeded : public GuardlineUnavailable {
public:
    // "<command>: Retries exceeded."
    RetriesExceeded(const std::string& command, const char* file, unsigned int line);
    // "<command>: Retries exceeded. No guardline server available at <server>."
    RetriesExceeded(const std::string& command, const net::SocketAddress& server, const char* file,
                    unsigned int line);
    // "<command>: Retries exceeded. No guardline server available at
    // <server>: <reason>."
    RetriesExceeded(const std::string& command, const net::SocketAddress& server, const std::string& reason,
                    const char* file, unsigned int line);
    ~RetriesExceeded() override;
};

class ProtocolOutOfSync : public debug::Exception {
public:
    // "Protocol out-of-sync for <server>: <text>."
    ProtocolOutOfSync(const net::SocketAddress& server, const std::string& text, const char* file,
                      unsigned int line);
    ~ProtocolOutOfSync() override;
};

class ProtocolIncompatible : public io::IoException {
public:
    // "Server at <server> uses an incompatible protocol."
    ProtocolIncompatible(const net::SocketAddress& server, const char* file, unsigned int line);
    ~ProtocolIncompatible() override;
};

class InvalidGuardlineSession : public debug::Exception {
public:
    // "Invalid session <id> at command '<command>'"
    InvalidGuardlineSession(std::uint64_t sessionId, const std::string& command, const char* file,
                            unsigned int line);
    ~InvalidGuardlineSession() override;
};

class GuardlineSessionAborted : public debug::Exception {
public:
    // "Aborted session <id> with reason '<reason>'", the reason cleaned.
    GuardlineSessionAborted(std::uint64_t sessionId, const std::string& reason, const char* file,
                            unsigned int line);
    ~GuardlineSessionAborted() override;

    std::uint64_t sessionId() const { return m_sessionId; }
    // The cleaned reason.
    const std::string& reason() const { return m_reason; }

private:
    std::uint64_t m_sessionId;
    std::string m_reason;
};

} // namespace guardline
} // namespace tamrix
