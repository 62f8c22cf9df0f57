// Decides what becomes of one received mail and answers with one status
// for the whole transaction. Given the envelope and the spooled message,
// it parses the mail, delivers a local mail unscanned, has the engine scan
// the mail once for every recipient that wants it, settles each
// recipient's mail actions (the policy's, the header lines every scanned
// mail gets, the built-in defaults per mail type, or a freeze), runs the
// jobs and returns the worst of their statuses; every recipient gets a
// report entry, which is logged and supplies the reply text. A parse
// failure, a failed scan (with tempfailOnScanError) and a failing action
// query for one recipient become temporary failures ("<parse>", "<scan>",
// "<actions>" 451); anything else (a job's exception) leaves process().
// One worker thread owns one arbiter with its own scan adapter; the
// queries, the outbound and fridge proxies and the management module are
// shared. The clock is injected for the freezing decision's age and
// daytime tests.
#pragma once

#include "arbiter/ArbiterConfig.h"
#include "arbiter/ArbiterMonitor.h"
#include "arbiter/ArbiterStatus.h"
#include "arbiter/JobReport.h"
#include "arbiter/MailActionProcessor.h"
#include "libbase/MailType.h"
#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "liblog/Log.h"
#include "liblog/MessageInfo.h"
#include "libsdkbase/Types.h"
#include "libsdkpp/Nofilter.h"

#include <functional>
#include <set>
#include <string>

namespace tamrix {
namespace io {
class DiskFile;
class SpoolDevice;
} // namespace io
namespace mime {
class Email;
}
namespace net {
class IpAddress;
}
namespace smtp {
class SmtpEnvelope;
class SmtpResponse;
} // namespace smtp
namespace sorvane {
namespace fridge {
class FridgeProxy;
}
namespace mgmt {
class MgmtModule;
}
namespace policy {
class FeatureQuery;
class IpBlockQuery;
class MailActionQuery;
} // namespace policy
namespace sdk {
class SdkProxy;
}
namespace smtpout {
class SmtpOutProxy;
}
namespace arbiter {

// "[%(message-id)] Scan failed for mail from <%(mailfrom)> by %(peer) error
// "%(error)""
extern const log::MessageName WARNING_ARBITER_SCAN_ERROR;
// "[%(message-id)] Action query failed for mail from <%(mailfrom)> to
// <%(rcptto)> by %(peer) via
// %(query-source) error "%(error)""
extern const log::MessageName WARNING_ARBITER_ACTION_QUERY_ERROR;
// "[%(message-id)] Job report for mail  from <%(mailfrom)> to <%(rcptto)> by
// %(peer) response
// %(response-type) command %(command) message "%(error)"" (two blanks before
// "from")
extern const log::MessageName DEBUG_ARBITER_REPORT;
// "Ip block query failed for  mail %(message-id) from <%(mailfrom)> by %(peer)
// error "%(error)""
extern const log::MessageName WARNING_ARBITER_IP_BLOCK_ERROR;

// The advertisement line every scanned mail gets.
extern const char* const ARBITER_AD_TEXT;
// The reply text of a status no report entry explains.
extern const char* const ARBITER_ABORTED_TEXT;

class Arbiter {
public:
    typedef std::function<base::Timestamp()> Clock;
    typedef MailActionProcessor::MailActions MailActions;

    Arbiter(const ArbiterConfig& config, const log::Log& log,
            base::SharedPtr<policy::MailActionQuery> mailActionQuery,
            base::SharedPtr<policy::FeatureQuery> featureQuery,
            base::SharedPtr<policy::IpBlockQuery> ipBlockQuery, sdk::SdkProxy& sdk,
            smtpout::SmtpOutProxy& smtpOut, fridge::FridgeProxy& fridge, mgmt::MgmtModule& mgmt,
            Clock clock = &base::Timestamp::now);

    // Binds "sorvane-id", "type", "mailing-id" and "message" in the reply.
    ArbiterStatus process(const smtp::SmtpEnvelope& envelope, io::SpoolDevice& spool,
                          smtp::SmtpResponse& response);
    ArbiterStatus process(const smtp::SmtpEnvelope& envelope, base::SharedPtr<io::SpoolDevice> spool,
                          smtp::SmtpResponse& response);

    // One mail's road, for fresh and thawed mails: an empty freezeId marks
    // a fresh one and receives the id the scan assigns.
    std::int32_t processMail(const smtp::SmtpEnvelope& envelope, io::SpoolDevice& spool,
                             std::string& freezeId, JobReport& report);

    // Runs a thawed mail again and removes its finished recipients from the
    // envelope (every address equal to a finished one in any letter case).
    // True when none is left; otherwise the timeout becomes the freeze time
    // and a mail frozen again is reported to the classification service
    // anew. The fridge gauges are lowered when the fridge proxy counts.
    bool reprocess(const std::string& freezeId, smtp::SmtpEnvelope& envelope, io::DiskFile& file,
                   base::Timeout& timeout);

    MailActions getMailActions(const net::IpAddress& client, const net::EmailAddress& sender,
                               const net::EmailAddress& recipient, base::MailType type,
                               bool fromFridge) const;
    bool isFreezable(const net::EmailAddress& recipient, const smtp::SmtpEnvelope& envelope,
                     sdkbase::types::FreezingReason& reason, std::string& text) const;

private:
    typedef std::set<net::EmailAddress, AddressOrder> Recipients;

    std::int32_t parseMail(io::SpoolDevice& spool, base::SharedPtr<mime::Email>& mail, JobReport& report);
    void processLocalMail(Recipients& recipients);
    std::int32_t scan(const smtp::SmtpEnvelope& envelope, io::SpoolDevice& spool,
                      const Recipients& recipients, Recipients& noScan, std::string& freezeId,
                      JobReport& report);
    bool scanInner(const smtp::SmtpEnvelope& envelope, io::SpoolDevice& spool, const Recipients& recipients,
                   Recipients& noScan, std::string& freezeId);
    void processNoScan(Recipients& recipients, const Recipients& noScan);
    std::int32_t processScanned(const smtp::SmtpEnvelope& envelope, Recipients& recipients, bool fromFridge,
                                JobReport& report);
    std::int32_t processScanError(const smtp::SmtpEnvelope& envelope, Recipients& recipients, bool fromFridge,
                                  JobReport& report);
    void actionsFailed(const net::EmailAddress& recipient, JobReport& report);
    void logAction(const net::EmailAddress& recipient, const std::string& svid, const std::string& mailingId,
                   const std::string& type, const std::string& action);
    std::string mailingIdOrNone() const;
    base::Timestamp now() const { return m_clock(); }

    ArbiterConfig m_config;
    log::Log m_log;
    base::SharedPtr<policy::MailActionQuery> m_mailActionQuery;
    base::SharedPtr<policy::FeatureQuery> m_featureQuery;
    base::SharedPtr<policy::IpBlockQuery> m_ipBlockQuery;
    sdk::SdkProxy& m_sdk;
    fridge::FridgeProxy& m_fridge;
    MailActionProcessor m_processor;
    ArbiterMonitor m_monitor;
    sdkpp::Nofilter m_nofilter;
    Clock m_clock;
};

// Logs one DEBUG_ARBITER_REPORT line per entry, in recipient order.
void logReport(const log::Log& log, const JobReport& report);

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
