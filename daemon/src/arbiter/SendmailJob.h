// Delivers one mail to a set of target addresses in one outbound SMTP
// transaction, through a named relay pool or one single relay server, and
// turns the outcome into report entries for the envelope recipients it
// serves (a forwarded or copied recipient is served through its target),
// one log line per recipient and a status: 0 all accepted, 2 a temporary
// refusal or failure, 3 a permanent refusal of any target. Refusals come
// from the relay's replies; every other failure of the delivery (unknown
// pool, no relay, I/O) is caught here and becomes "<send>" 451 with the
// error's text for every recipient, and one WARNING_DELIVERY_ERROR line.
// Broken set-up calls are assertion failures. Executed once: the options
// are handed to the transaction.
#pragma once

#include "arbiter/Job.h"
#include "libbase/SharedPtr.h"
#include "liblog/MessageInfo.h"
#include "libnet/EmailAddress.h"
#include "libnet/HostPort.h"
#include "libnet/SocketAddress.h"
#include "libsmtp/SmtpTransactionOptions.h"

#include <set>
#include <string>

namespace tamrix {
namespace mime {
class Email;
}
namespace smtp {
class SmtpResponse;
struct SmtpDeliveryReport;
} // namespace smtp
namespace sorvane {
namespace smtpout {
class SmtpOutProxy;
}
namespace arbiter {

// "Delivery failed mail %(message-id) via %(pool) error "%(error)""
extern const log::MessageName WARNING_DELIVERY_ERROR;

class SendmailJob : public Job {
public:
    SendmailJob(smtpout::SmtpOutProxy& smtpOut, base::SharedPtr<mime::Email> mail);
    ~SendmailJob() override;

    void setPool(const std::string& pool);
    void setServer(const net::HostPort& server);
    void setMailfrom(const net::EmailAddress& mailfrom);
    void addRecipient(const net::EmailAddress& target, const net::EmailAddress& recipient);
    void setHelo(const std::string& helo);
    void setXclient(const smtp::Xclient& xclient);
    void setXforward(const smtp::Xforward& xforward);
    void setDsn(const smtp::Dsn& dsn);

    // Job
    std::int32_t execute(JobReport& report, log::Log& log) override;

private:
    void deliverMessage(JobReport& report, log::Log& log);
    void updateReport(JobReport& report, const smtp::SmtpDeliveryReport& delivery) const;
    void updateReport(JobReport& report, const std::string& error) const;
    void updateReportEntry(JobReport& report, const net::EmailAddress& target, const smtp::SmtpResponse& reply,
                           const net::SocketAddress& relay, const std::string& command) const;
    std::int32_t getFinalStatus(const JobReport& report) const;
    void logReport(const JobReport& report, const log::Log& log) const;

    smtpout::SmtpOutProxy& m_smtpOut;
    std::string m_pool;
    net::EmailAddress m_mailfrom;
    std::set<net::EmailAddress, AddressOrder> m_targets;
    base::SharedPtr<mime::Email> m_mail;
    net::HostPort m_server;
    TargetMap m_targetMap;
    smtp::SmtpTransactionOptions m_options;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
