// Admission by the guardline service: the connection (with the load of the
// listening address against the connection limit, 0 without a limit), each
// MAIL and each RCPT are put to the service, whose verdict becomes a reply
// (throttled 450 naming the limit, blacklisted 550, invalid recipient 550,
// high load 421, greylisted 450, error 451; a refusal at connect closes),
// a log line and an error record. The end of each mail and the end of the
// connection are told to it. A call that fails refuses with 451 (closing
// at connect); the end of data fails the mail only when the call fails.
// Given the generation's pool (shared, locking itself), the session
// time-out and the connection limit.
#pragma once

#include "libbase/Timeout.h"
#include "libguardline/SessionTicket.h"
#include "liblog/MessageInfo.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "smtpin/EventListener.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace guardline {
class GuardlineClientPool;
class GuardlineResult;
} // namespace guardline

namespace sorvane {
namespace smtpin {

struct GuardlineEnvelope;

extern const log::MessageName WARNING_GUARDLINE_ERROR_CONNECT;
extern const log::MessageName WARNING_GUARDLINE_ERROR;
extern const std::string VAR_GUARDLINE_COMMAND;
extern const std::string VAR_GUARDLINE_VALUE;

class GuardlineCheck : public EventListener {
public:
    GuardlineCheck(guardline::GuardlineClientPool& pool, const base::Timeout& sessionTimeout,
                   unsigned long connectionLimit);
    ~GuardlineCheck() override;

    // The load in percent sent at connect: connections / limit * 100,
    // truncated and not clamped; 0 without a limit.
    static std::uint32_t load(std::uint64_t connections, std::uint64_t limit);

    // smtp::SmtpEventListener
    unsigned int connect(smtp::SmtpResponse& response, const net::SocketAddress& client) override;
    void disconnect() override;
    unsigned int endofdata(smtp::SmtpResponse& response) override;
    using smtp::SmtpEventListener::mailfrom;
    unsigned int mailfrom(smtp::SmtpResponse& response, const net::EmailAddress& sender,
                          const Parameters& parameters) override;
    using smtp::SmtpEventListener::recipient;
    unsigned int recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                           const Parameters& parameters) override;

private:
    bool reply(const guardline::GuardlineResult& result, const GuardlineEnvelope& sent,
               smtp::SmtpResponse& response);
    void failed(smtp::SmtpResponse* response, const log::MessageName& message, const std::string& command,
                const std::string& value, base::Bindings own);

    guardline::GuardlineClientPool& m_pool;
    const base::Timeout m_sessionTimeout;
    const std::uint64_t m_connectionLimit;
    guardline::GuardlineSessionTicket m_ticket;
    net::IpAddress m_client;
    net::EmailAddress m_sender;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
