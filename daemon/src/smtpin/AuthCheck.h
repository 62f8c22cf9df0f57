// AUTH without a user database of its own: the client's credentials are
// relayed (AuthCommand) on a downstream connection of their own, and the
// AUTH succeeds exactly when the downstream server accepts them. A
// downstream refusal (any non-2xx) answers 501 "Authentication credentials
// invalid" and leaves the session open; a relay that cannot be reached or
// fails answers 451 and closes the connection. The password reaches no log
// line and no reply. Given the relay pool, which outlives the check.
#pragma once

#include "liblog/MessageInfo.h"
#include "smtpin/EventListener.h"

namespace tamrix {
namespace smtp {
class SmtpClientPool;
}

namespace sorvane {
namespace smtpin {

extern const log::MessageName WARNING_AUTH_ERROR;

class AuthCheck : public EventListener {
public:
    explicit AuthCheck(smtp::SmtpClientPool& pool);
    ~AuthCheck() override;

    // smtp::SmtpEventListener
    unsigned int auth(smtp::SmtpResponse& response, const smtp::Auth& auth) override;

private:
    unsigned int refuse(smtp::SmtpResponse& response, const std::string& reason);
    unsigned int fail(smtp::SmtpResponse& response, const std::string& error);

    smtp::SmtpClientPool& m_pool;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
