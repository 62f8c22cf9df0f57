/*
 * Turns the steps of one mail session (connect, sender, each recipient, end of data, disconnect),
 * plus session-free custom messages, into guardline requests sent through PriorityPools, and turns
 * the responses into verdicts. A GuardlineSessionTicket carries the session between calls: its id,
 * server and sequence, and the history that can be replayed (client, load, time-out, sender,
 * recipients). Implementation::sendRequest() chooses a pool and retries on I/O failures; when the
 * session must move to another server, resendData() replays it there first. Per-code statistics
 * are kept under a mutex, and only while enabled.
 */
#include "libguardline/GuardlineClientPool.h"

#include "libbase/Timestamp.h"
#include "libdebug/Exception.h"
#include "libguardline/GuardlineClientPoolConfig.h"
#include "libguardline/GuardlineCommon.h"
#include "libguardline/GuardlineExceptions.h"
#include "libguardline/PriorityPools.h"
#include "libguardline/Response.h"
#include "libio/IoException.h"
#include "libnet/EmailAddress.h"
#include "libnet/SocketAddress.h"
#include "libsvproto/MailType.h"
#include "libthread/Locked.h"
#include "libthread/Mutex.h"

namespace tamrix {
namespace guardline {

// Any code not listed, e.g. 15 or 99, becomes VERDICT_ERROR.
VerdictType toVerdictType(std::uint32_t replyCode)
{
    switch (replyCode) {
    case 0:
        return VERDICT_OK;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 60:
        return VERDICT_THROTTLED;
    case 20:
    case 21:
        return VERDICT_INVALID;
    case 30:
        return VERDICT_HIGHLOAD;
    case 31:
    case 32:
        return VERDICT_GREYLISTED;
    case 40:
    case 41:
        return VERDICT_BLACKLISTED;
    case 50:
        return VERDICT_OTHER;
    default:
        return VERDICT_ERROR;
    }
}

GuardlineResult::GuardlineResult() : type(VERDICT_OK), delay(0.0)
{
}

void GuardlineResult::set(const Response& response)
{
    setVerdict(response);
    const double seconds = response.delay.seconds();
    // A negative or zero delay becomes 0, e.g. -2.5 s gives no delay.
    delay = base::Timeout(seconds > 0.0 ? seconds : 0.0);
}

// onCustomMessage() calls this rather than set(), so its result's delay is left untouched.
void GuardlineResult::setVerdict(const Response& response)
{
    type = toVerdictType(static_cast<std::uint32_t>(response.code));
    text = toReplyText(response.text);
}

GuardlineClientPool::RequestStatistics::RequestStatistics()
    : count(0),
      ok(0),
      other(0),
      failed(0),
      resent(0),
      minimum(0.0),
      average(0.0),
      maximum(0.0)
{
}

class GuardlineClientPool::Implementation {
public:
    // m_pools is built from the member copy m_config, which is declared first and so is
    // initialized before it.
    Implementation(net::SocketFactory& factory, net::Resolver& resolver, const GuardlineClientPoolConfig& c)
        : m_config(c),
          m_pools(m_config, resolver, factory),
          m_enabled(false)
    {
    }

    // Sends the request on the session's server, or on another one that
    // first gets the session's history, and retries; fills the response.
    void sendRequest(GuardlineSessionTicket& ticket, RequestCode code, Request& request, Response& response,
                     const std::string& command);
    // Replays the session to the pool's server, which takes it over.
    void resendData(base::SharedPtr<ClientPool>& pool, GuardlineSessionTicket& ticket);
    void addStatistics(RequestCode code, std::uint32_t responseCode, const base::Timediff& elapsed);

    static base::Timediff since(const base::Timestamp& start)
    {
        return base::Timediff(base::Timestamp::now() - start);
    }

    const GuardlineClientPoolConfig m_config;
    PriorityPools m_pools;
    Statistics m_statistics; // guarded by m_mutex
    bool m_enabled;          // guarded by m_mutex
    mutable thread::Mutex m_mutex;
};

void GuardlineClientPool::Implementation::sendRequest(GuardlineSessionTicket& ticket, RequestCode code,
                                                      Request& request, Response& response,
                                                      const std::string& command)
{
    // An opened session goes to its own server; if that server is unavailable, any pool is taken
    // and the session is marked for replay.
    base::SharedPtr<ClientPool> pool;
    bool resend = false;
    if (ticket.sessionId != 0) {
        try {
            pool = m_pools.get(ticket.server);
        } catch (const GuardlineUnavailable&) {
            pool = m_pools.get();
            resend = true;
        }
    } else {
        pool = m_pools.get();
    }
    // resendRetries + 1 attempts in all, e.g. 2 gives attempts 0, 1 and 2; the increment sets
    // resend, so every attempt after the first replays a session that has history.
    for (std::uint32_t attempt = 0; attempt <= m_config.resendRetries; ++attempt, resend = true) {
        const base::Timestamp start = base::Timestamp::now();
        try {
            // The sequence is raised only by a successful request below, so at 0 there is nothing
            // to replay.
            if (resend && ticket.sequence != 0) {
                // The replay is counted as a resent request of this code before it is made.
                addStatistics(code, RESPONSE_RESEND, since(start));
                resendData(pool, ticket);
            }
            // Set on every attempt, because a replay gives the ticket the session id the new
            // server returned.
            request.sessionId = ticket.sessionId;
            request.sequence = ticket.sequence;
            m_pools.query(pool, code, request, response);
            addStatistics(code, response.code, since(start));
            if (response.code == RESPONSE_ABORT)
                throw GuardlineSessionAborted(request.sessionId, response.text, __FILE__, __LINE__);
            // A resend answer goes on to the next attempt, which replays the session on the same
            // pool; any other code ends the request, and only here are the server and sequence
            // advanced.
            if (response.code != RESPONSE_RESEND) {
                ticket.server = pool->serverAddress();
                ++ticket.sequence;
                return;
            }
        } catch (const io::IoException&) {
            addStatistics(code, RESPONSE_ABORT, since(start));
            pool = m_pools.get();
        } catch (const debug::Exception&) {
            addStatistics(code, RESPONSE_ABORT, since(start));
            throw;
        }
    }
    // Reached when the last attempt failed or asked for a resend.
    throw RetriesExceeded(command, __FILE__, __LINE__);
}

void GuardlineClientPool::Implementation::resendData(base::SharedPtr<ClientPool>& pool,
                                                     GuardlineSessionTicket& ticket)
{
    ResendRequest request;
    request.sequence = ticket.sequence;
    request.clientAddress = ticket.client.ip();
    request.clientPort = ticket.client.port();
    request.load = ticket.load;
    // Time left in the session, e.g. a 300 s time-out opened 120 s ago gives 180 s.
    request.remainingTime =
        base::Timediff(ticket.sessionTimeout.seconds() - (base::Timestamp::now() - ticket.opened));
    request.sender = ticket.sender;
    request.recipients.assign(ticket.recipients.begin(), ticket.recipients.end());
    Response response;
    m_pools.query(pool, REQUEST_RESEND, request, response);
    // A refused replay throws; on success the ticket names the new server and the session id it
    // gave.
    if (response.code != RESPONSE_OK)
        throw GuardlineUnavailable("resend", pool->serverAddress(), __FILE__, __LINE__);
    ticket.sessionId = response.sessionId;
    ticket.server = pool->serverAddress();
}

void GuardlineClientPool::Implementation::addStatistics(RequestCode code, std::uint32_t responseCode,
                                                        const base::Timediff& elapsed)
{
    thread::Locked lock(m_mutex);
    // Nothing is counted while disabled, which is the starting state.
    if (!m_enabled)
        return;
    // operator[] makes a zeroed record on the first request of a code.
    RequestStatistics& record = m_statistics[code];
    switch (responseCode) {
    case RESPONSE_OK:
        ++record.ok;
        break;
    case RESPONSE_ABORT:
        ++record.failed;
        break;
    case RESPONSE_RESEND:
        ++record.resent;
        break;
    default:
        ++record.other;
    }
    const double seconds = elapsed.seconds();
    if (seconds > record.maximum)
        record.maximum = seconds;
    // 0.0 marks a record with no minimum yet, so the first sample always sets it.
    if (record.minimum > seconds || record.minimum == 0.0)
        record.minimum = seconds;
    // Running mean, e.g. count 2, average 0.3 and a new 0.6 s give (2 × 0.3 + 0.6) / 3 = 0.4.
    record.average = (record.count * record.average + seconds) / (record.count + 1.0);
    ++record.count;
}

GuardlineClientPool::GuardlineClientPool(net::SocketFactory& factory, net::Resolver& resolver,
                                         const GuardlineClientPoolConfig& config)
    : m_impl(new Implementation(factory, resolver, config))
{
}

GuardlineClientPool::~GuardlineClientPool() = default;

// The ticket takes its session id from the response only after sendRequest() returns; opened is
// stamped then, and resendData() measures the remaining time from it.
GuardlineSessionTicket GuardlineClientPool::onConnect(const net::SocketAddress& client,
                                                      const base::Timeout& sessionTimeout, std::uint32_t load,
                                                      GuardlineResult& result)
{
    GuardlineSessionTicket ticket;
    ticket.client = client;
    ConnectRequest request;
    request.clientAddress = client.ip();
    request.sessionTimeout = base::Timediff(sessionTimeout.seconds());
    request.load = load;
    request.clientPort = client.port();
    Response response;
    m_impl->sendRequest(ticket, REQUEST_CONNECT, request, response, "connect");
    result.set(response);
    ticket.sessionId = response.sessionId;
    ticket.load = load;
    ticket.sessionTimeout = sessionTimeout;
    ticket.opened = base::Timestamp::now();
    return ticket;
}

void GuardlineClientPool::onMailFrom(GuardlineSessionTicket& ticket, const net::EmailAddress& sender,
                                     GuardlineResult& result)
{
    if (!ticket.valid())
        throw InvalidGuardlineSession(ticket.sessionId, "MailFrom", __FILE__, __LINE__);
    // Cleared before the request, so a replay during it carries no envelope of an earlier mail;
    // the new sender is stored only after the request returns.
    ticket.sender = net::EmailAddress();
    ticket.recipients.clear();
    MailFromRequest request;
    request.sender = sender;
    Response response;
    m_impl->sendRequest(ticket, REQUEST_MAIL_FROM, request, response, "mailfrom");
    result.set(response);
    ticket.sender = sender;
}

void GuardlineClientPool::onRcptTo(GuardlineSessionTicket& ticket, const net::EmailAddress& recipient,
                                   GuardlineResult& result)
{
    if (!ticket.valid())
        throw InvalidGuardlineSession(ticket.sessionId, "RcptTo", __FILE__, __LINE__);
    RcptToRequest request;
    request.recipient = recipient;
    Response response;
    m_impl->sendRequest(ticket, REQUEST_RCPT_TO, request, response, "rcptto");
    result.set(response);
    // Stored once the server has answered, whatever the verdict, so a replay never carries a
    // recipient whose request threw.
    ticket.recipients.insert(recipient);
}

void GuardlineClientPool::onEndOfData(GuardlineSessionTicket& ticket, base::MailType type, GuardlineResult& result)
{
    if (!ticket.valid())
        throw InvalidGuardlineSession(ticket.sessionId, "EndOfData", __FILE__, __LINE__);
    EndOfDataRequest request;
    request.mailType = svproto::toSvproto(type);
    Response response;
    m_impl->sendRequest(ticket, REQUEST_END_OF_DATA, request, response, "eod");
    result.set(response);
}

void GuardlineClientPool::onDisconnect(GuardlineSessionTicket& ticket)
{
    if (!ticket.valid())
        throw InvalidGuardlineSession(ticket.sessionId, "Disconnect", __FILE__, __LINE__);
    DisconnectRequest request;
    Response response;
    m_impl->sendRequest(ticket, REQUEST_DISCONNECT, request, response, "disconnect");
    // Reset only after the request returns; a throw leaves the ticket as it was.
    ticket = GuardlineSessionTicket();
}

void GuardlineClientPool::onCustomMessage(const std::string& message, GuardlineResult& result)
{
    Implementation& impl = *m_impl;
    CustomRequest request;
    request.message = message;
    // Stamped once, so each recorded time includes the earlier failed attempts.
    const base::Timestamp start = base::Timestamp::now();
    base::SharedPtr<ClientPool> pool = impl.m_pools.get();
    Response response;
    // No replay here, since the request carries no session; at most resendRetries + 1 tries.
    for (std::uint32_t attempt = 0;; ++attempt) {
        try {
            impl.m_pools.query(pool, REQUEST_CUSTOM, request, response);
            impl.addStatistics(REQUEST_CUSTOM, response.code, Implementation::since(start));
            if (response.code == RESPONSE_ABORT)
                throw GuardlineSessionAborted(0, response.text, __FILE__, __LINE__);
            break;
        } catch (const io::IoException&) {
            impl.addStatistics(REQUEST_CUSTOM, RESPONSE_ABORT, Implementation::since(start));
            pool = impl.m_pools.get();
            // A response left empty would read as admitted.
            if (attempt >= impl.m_config.resendRetries)
                throw RetriesExceeded("custom", __FILE__, __LINE__);
        } catch (const debug::Exception&) {
            impl.addStatistics(REQUEST_CUSTOM, RESPONSE_ABORT, Implementation::since(start));
            throw;
        }
    }
    // Only verdict and text are taken; a custom response's delay is not applied.
    result.setVerdict(response);
}

void GuardlineClientPool::flush()
{
    m_impl->m_pools.flush();
}

std::uint32_t GuardlineClientPool::connections() const
{
    return m_impl->m_pools.connections();
}

std::uint32_t GuardlineClientPool::requests() const
{
    return m_impl->m_pools.requests();
}

void GuardlineClientPool::enableStatistics(bool on)
{
    thread::Locked lock(m_impl->m_mutex);
    m_impl->m_enabled = on;
}

void GuardlineClientPool::resetStatistics()
{
    thread::Locked lock(m_impl->m_mutex);
    m_impl->m_statistics.clear();
}

// Returns a copy made under the lock; the counters are not reset.
GuardlineClientPool::Statistics GuardlineClientPool::flushStatistics() const
{
    thread::Locked lock(m_impl->m_mutex);
    return m_impl->m_statistics;
}

} // namespace guardline
} // namespace tamrix
