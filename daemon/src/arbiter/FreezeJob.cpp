/*
 * Stores the mail in the freezing store for this job's recipients, or, for a thawed mail, only
 * marks them preliminary. A fresh freeze moves the recipients into the copied envelope. freeze()
 * then writes the store and reports to the classification service when every recipient has
 * FEATURE_NOC. A std::exception from either step is caught in execute and becomes a 451 temporary
 * failure for each recipient plus one warning line.
 */
#include "arbiter/FreezeJob.h"

#include "arbiter/ArbiterStatus.h"
#include "fridge/FridgeProxy.h"
#include "libbase/Bindings.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libfridge/Logging.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "liblog/Log.h"
#include "libmime/Email.h"
#include "policy/Feature.h"
#include "sdk/SdkProxy.h"

#include <exception>

namespace tamrix {
namespace sorvane {
namespace arbiter {

TAMRIX_LOG_MESSAGE(WARNING_FRIDGE_ERROR, ::tamrix::fridge::logging::LOG_SECTION_FRIDGE, log::levels::WARNING,
                   "Freezing failed with error \"%(" + log::VAR_ERROR + ")\"");

namespace {
// The code every recipient gets when storing or reporting throws.
const std::uint32_t FREEZE_FAILURE_CODE = 451;
}

FreezeJob::FreezeJob(sdk::SdkProxy& sdk, fridge::FridgeProxy& fridge, const std::string& messageId,
                     const smtp::SmtpEnvelope& envelope, base::SharedPtr<mime::Email> mail, bool thawed)
    : m_sdk(sdk),
      m_fridge(fridge),
      m_messageId(messageId),
      m_envelope(envelope),
      m_mail(mail),
      m_thawed(thawed),
      m_freezetime(0),
      m_freezingReason(sdkbase::types::FREEZING_REASON_UNKNOWN)
{
    // freeze() dereferences the mail, so an empty pointer is refused up front.
    TAMRIX_ASSERT(!m_mail.empty());
}

FreezeJob::~FreezeJob() = default;

void FreezeJob::addRecipient(const net::EmailAddress& recipient)
{
    m_recipients.insert(recipient);
}

void FreezeJob::setFreezetime(const base::Timeout& freezetime)
{
    m_freezetime = freezetime;
}

void FreezeJob::setFreezeReason(sdkbase::types::FreezingReason reason, const std::string& detail)
{
    m_freezingReason = reason;
    m_freezingDetail = detail;
}

std::int32_t FreezeJob::execute(JobReport& report, log::Log& log)
{
    // PRELIMINARY leaves the recipient without a final answer, and the store is not written a
    // second time.
    if (m_thawed) {
        for (const net::EmailAddress& recipient : m_recipients) {
            JobReportEntry& entry = report[recipient];
            entry.command = "<freeze>";
            entry.responseType = SmtpResponseType::PRELIMINARY;
        }
        return ACCEPT;
    }
    // The envelope given to the store must name only this job's recipients. Afterwards they live
    // only in m_envelope, which both the catch block and freeze() iterate.
    m_envelope.recipients.clear();
    m_envelope.recipients.insert(m_recipients.begin(), m_recipients.end());
    m_recipients.clear();
    try {
        freeze();
        return ACCEPT;
    } catch (const std::exception& e) {
        const std::string error = e.what();
        for (const net::EmailAddress& recipient : m_envelope.recipients) {
            JobReportEntry& entry = report[recipient];
            entry.command = "<freeze>";
            entry.responseType = SmtpResponseType::TEMPFAIL;
            entry.responseCode = FREEZE_FAILURE_CODE;
            entry.responseText = error;
        }
        base::Bindings bindings;
        bindings.set(log::VAR_ERROR, error);
        log.log(WARNING_FRIDGE_ERROR, bindings);
        return TEMPORARY_ERROR;
    }
}

void FreezeJob::freeze()
{
    // The store is written before the NOC check, so a throw from getFeatures or nocInsert still
    // reports 451 although the mail is already stored.
    m_fridge.freeze(m_messageId, m_envelope, *m_mail, m_freezetime);
    // One recipient without FEATURE_NOC ends the check: for recipients a (set) and b (unset),
    // nocInsert is not called.
    for (const net::EmailAddress& recipient : m_envelope.recipients) {
        if (!m_sdk.getFeatures(recipient).isSet(policy::FEATURE_NOC))
            return;
    }
    m_sdk.nocInsert(m_freezingReason, m_freezingDetail);
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
