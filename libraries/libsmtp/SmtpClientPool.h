// Greeted SMTP connections to one group of downstream servers, all made by
// one SmtpClientFactory, on which transactions run one at a time per
// connection; a connection serves many transactions. The pool's size
// follows a floating average of the requests in flight (at least 1, at
// most maxPoolSize); a caller that finds no usable idle connection and no
// room waits on a socket-pair event, so a fiber parks on its scheduler
// while a thread blocks. An idle connection is reused only after a
// successful RSET; a connection is closed after the transaction in which
// it sent its maxMailsPerConnection-th MAIL, in which its refused commands
// went above maxErrors, or which ended in an exception. A transaction
// whose XCLIENT attributes would leave one of those in force on the
// connection unreplaced gets a brand-new connection.
//
// execute(transaction) returns whether the final reply was 2xx (the
// transaction's report says why not); failures to connect ("No server
// available") and connection, time-out and protocol exceptions reach the
// caller. execute(command) runs one command on a connection of its own,
// outside the pool. Any number of threads and fibers may call execute at
// once; flush and destruction are for when no transaction runs.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"

#include <cstdint>

namespace tamrix {
namespace smtp {

class SmtpClientFactory;
class SmtpCommand;
class SmtpTransaction;
struct SmtpClientPoolConfig;

class SmtpClientPool {
public:
    SmtpClientPool(base::SharedPtr<SmtpClientFactory> factory, const SmtpClientPoolConfig& config);
    ~SmtpClientPool();

    SmtpClientPool(const SmtpClientPool&) = delete;
    SmtpClientPool& operator=(const SmtpClientPool&) = delete;

    bool execute(SmtpTransaction& transaction);
    bool execute(SmtpCommand& command);
    // Closes every idle connection; none may be in use (assertion).
    void flush();
    // Open connections: idle, in use and being opened.
    std::uint32_t connections() const;
    // Connections handed out and callers waiting for one.
    std::uint32_t requests() const;

private:
    class Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace smtp
} // namespace tamrix
