// The admission client of the inbound SMTP service and its verdicts.
//
// GuardlineResult: the verdict of one admission step: the verdict types,
// the table that turns a server's reply code into one (0 to 60 by the
// table, every other code VERDICT_ERROR), its text cleaned for a reply line
// (control bytes blanked, at most 256 octets) and its delay (never
// negative).
//
// GuardlineClientPool: asks the guardline servers at every SMTP stage of a
// session (connect, MAIL, RCPT, end of data, disconnect) and fills the
// verdict. A session stays on the server that opened it; when that server
// is gone or fails, the session moves to another one, which first gets the
// session's history in a resend request. A server may ask for the history
// (200) or end the session (100). Each request is tried resendRetries + 1
// times. Optional per-request-code statistics. The SMTP connection owns its
// ticket; the pool updates it. Built over a socket factory and a resolver
// that must outlive it; contacts no server before the first stage.
//
// Failures: GuardlineUnavailable (no server could be chosen: "get: No
// guardline server available.", or "refresh: ..." when none is known),
// RetriesExceeded ("<command>: Retries exceeded.") when every attempt
// failed, GuardlineSessionAborted (the server answered 100),
// InvalidGuardlineSession for a stage without a session, and other
// debug::Exception of the pools unretried. The pool stays usable after
// each of them. Its operations run on the caller's fiber or thread, only
// the statistics under a lock.
#pragma once

#include "libbase/MailType.h"
#include "libbase/Timediff.h"
#include "libbase/Timeout.h"
#include "libbase/UniquePtr.h"
#include "libguardline/Request.h"
#include "libguardline/SessionTicket.h"

#include <cstdint>
#include <map>
#include <string>

namespace tamrix {
namespace net {
class EmailAddress;
class Resolver;
class SocketAddress;
class SocketFactory;
} // namespace net

namespace guardline {

class Response;
struct GuardlineClientPoolConfig;

enum VerdictType : std::uint32_t {
    VERDICT_OK = 0,
    VERDICT_THROTTLED = 1,
    VERDICT_BLACKLISTED = 2,
    VERDICT_INVALID = 3,
    VERDICT_HIGHLOAD = 4,
    VERDICT_GREYLISTED = 5,
    // The verdict of reply code 50.
    VERDICT_OTHER = 6,
    // A reply code the client does not know.
    VERDICT_ERROR = 7
};

VerdictType toVerdictType(std::uint32_t replyCode);

class GuardlineResult {
public:
    GuardlineResult();

    // Type, text and delay from the response.
    void set(const Response& response);
    // Type and text only; the delay stays.
    void setVerdict(const Response& response);

    VerdictType type;
    // The server's text, cleaned by toReplyText.
    std::string text;
    // Seconds the caller should wait.
    base::Timeout delay;
};

class GuardlineClientPool {
public:
    // The exchanges of one request code.
    struct RequestStatistics {
        RequestStatistics();

        std::uint32_t count;
        // Response code 0.
        std::uint32_t ok;
        // Any response code but 0, 100 and 200.
        std::uint32_t other;
        // Aborts and failures (code 100).
        std::uint32_t failed;
        // History asked for (code 200).
        std::uint32_t resent;
        // Seconds; 0 until the first non-zero duration.
        double minimum;
        double average;
        double maximum;
    };

    typedef std::map<RequestCode, RequestStatistics> Statistics;

    GuardlineClientPool(net::SocketFactory& factory, net::Resolver& resolver,
                        const GuardlineClientPoolConfig& config);
    ~GuardlineClientPool();
    GuardlineClientPool(const GuardlineClientPool&) = delete;
    GuardlineClientPool& operator=(const GuardlineClientPool&) = delete;

    // Opens the session; load in percent.
    GuardlineSessionTicket onConnect(const net::SocketAddress& client, const base::Timeout& sessionTimeout,
                                     std::uint32_t load, GuardlineResult& result);
    void onMailFrom(GuardlineSessionTicket& ticket, const net::EmailAddress& sender, GuardlineResult& result);
    void onRcptTo(GuardlineSessionTicket& ticket, const net::EmailAddress& recipient, GuardlineResult& result);
    void onEndOfData(GuardlineSessionTicket& ticket, base::MailType type, GuardlineResult& result);
    // Ends the session; the ticket is empty afterwards.
    void onDisconnect(GuardlineSessionTicket& ticket);
    // Sends the text outside any session.
    void onCustomMessage(const std::string& message, GuardlineResult& result);

    // Closes the idle connections; no exchange may be under way.
    void flush();
    std::uint32_t connections() const;
    std::uint32_t requests() const;

    void enableStatistics(bool on);
    void resetStatistics();
    Statistics flushStatistics() const;

private:
    class Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace guardline
} // namespace tamrix
