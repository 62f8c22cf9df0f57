// The base of every inbound listener: the connection's two management
// records (its listening address and itself), a private copy of the log and
// the counting of refusals. It answers no event itself: every slot keeps the
// engine's default (0, no objection), and each check overrides only its own.
// A check that refuses sets its reply with setReply(), logs its message and
// calls recordError(); it returns 1 to refuse the command, 2 to refuse and
// close. A check that rewrites an address overrides the changeable
// mailfrom/recipient, one that only inspects overrides the constant form.
//
// log() without a log set fails an assertion; recordError() with counters
// enabled needs both records set. No management handle is held beyond the
// statement that uses it, so a check may park its fiber without holding a
// lock.
#pragma once

#include "libbase/Bindings.h"
#include "libbase/SharedPtr.h"
#include "liblog/Log.h"
#include "libsmtp/SmtpEventListener.h"
#include "mgmt/SmtpErrorReason.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace mgmt {
class SmtpConnectionRecord;
class SmtpServiceInRecord;
} // namespace mgmt

namespace smtpin {

class EventListener : public smtp::SmtpEventListener {
public:
    EventListener();
    ~EventListener() override;

    void enableCounters() { m_countersEnabled = true; }

    base::SharedPtr<mgmt::SmtpServiceInRecord> service() const { return m_service; }
    base::SharedPtr<mgmt::SmtpConnectionRecord> connection() const { return m_connection; }
    log::Log& log();

    void setServiceRecord(base::SharedPtr<mgmt::SmtpServiceInRecord> record);
    void setConnectionRecord(base::SharedPtr<mgmt::SmtpConnectionRecord> record);
    // A copy of its own: later changes to the given log do not reach it.
    void setLog(const log::Log& log);

    // One refusal on the listening address, under (reason, text) there, and
    // on the connection; nothing while counters are off.
    void recordError(mgmt::SmtpErrorReason reason, const std::string& text);

protected:
    // The envelope's bindings with the check's own values laid over them,
    // for its log lines; empty before the engine bound an envelope.
    base::Bindings logBindings(const base::Bindings& own = base::Bindings()) const;

private:
    base::SharedPtr<mgmt::SmtpServiceInRecord> m_service;
    base::SharedPtr<mgmt::SmtpConnectionRecord> m_connection;
    base::SharedPtr<log::Log> m_log;
    bool m_countersEnabled;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
