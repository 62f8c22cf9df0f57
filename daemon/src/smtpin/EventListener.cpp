/*
 * Holds the wiring each listener needs: two management records and a log copy, all set from
 * outside, plus a counter switch that starts off. logBindings and recordError are the shared
 * helpers the checks use for their log lines and refusal counts.
 */
#include "smtpin/EventListener.h"

#include "libdebug/Assert.h"
#include "libsmtp/SmtpEnvelope.h"
#include "mgmt/ServiceInfo.h"
#include "mgmt/SmtpConnectionInfo.h"
#include "mgmt/SmtpConnectionRecord.h"
#include "mgmt/SmtpErrorInfo.h"
#include "mgmt/SmtpServiceInRecord.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

// Counters stay off until enableCounters() is called, so recordError does nothing before that.
EventListener::EventListener() : m_countersEnabled(false) {}

EventListener::~EventListener() = default;

log::Log& EventListener::log()
{
    TAMRIX_ASSERT(!m_log.empty());
    return *m_log;
}

void EventListener::setServiceRecord(base::SharedPtr<mgmt::SmtpServiceInRecord> record)
{
    m_service = std::move(record);
}

void EventListener::setConnectionRecord(base::SharedPtr<mgmt::SmtpConnectionRecord> record)
{
    m_connection = std::move(record);
}

void EventListener::setLog(const log::Log& log)
{
    m_log = base::make_shared<log::Log>(log);
}

base::Bindings EventListener::logBindings(const base::Bindings& own) const
{
    base::Bindings bindings;
    if (envelope())
        bindings = envelope()->bindings();
    // Merged after the envelope's bindings, so the check's own values are laid on top.
    bindings.merge(own);
    return bindings;
}

void EventListener::recordError(mgmt::SmtpErrorReason reason, const std::string& text)
{
    // With counters off, the records may still be unset, since they are not touched.
    if (!m_countersEnabled)
        return;
    // Each handle locks its row: it lives for one statement only.
    m_service->info()->errors.increment(1);
    m_service->error(reason, text)->count.increment(1);
    m_connection->info()->errors.increment(1);
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
