// What the other modules of a generation use of the outbound side: one
// transaction on a named relay pool or on one single server, and a pool of
// their own over a socket factory of their choice (the inbound service's
// scheduler). Refusals by the relay land in the transaction's report;
// everything else (an unknown pool, no relay available, I/O failures)
// raises. Shared by every worker thread.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

#include <string>

namespace tamrix {
namespace net {
class HostPort;
class SocketFactory;
} // namespace net
namespace smtp {
class SmtpClientPool;
class SmtpTransaction;
} // namespace smtp
namespace sorvane {
namespace common {
struct SmtpOutPoolConfig;
}
namespace smtpout {

class SmtpOutProxy : public base::Virtual {
public:
    virtual void execute(smtp::SmtpTransaction& transaction, const std::string& pool) = 0;
    virtual void execute(smtp::SmtpTransaction& transaction, const net::HostPort& server) = 0;
    virtual base::SharedPtr<smtp::SmtpClientPool> create(const common::SmtpOutPoolConfig& settings,
                                                         net::SocketFactory& socketFactory) = 0;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
